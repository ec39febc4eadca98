// The scans that go over a whole piece of a file at once: where its lines
// end, and where its bytes stop being Shift-JIS. Each is built several
// times, for the instructions of several kinds of processor, in sets that
// go together; one set serves the whole run, the best this processor can
// run unless select() names another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mondlst::kernels {

/// The bits set in `x`, one step for each: the line ends of a word of 64
/// bytes are few. (The baseline instruction set has no popcount, and
/// std::popcount is then a call.)
inline int bitCount(uint64_t x) {
  int count = 0;
  for (; x != 0; x &= x - 1) ++count;
  return count;
}

/// Marks the line ends of `words` words of 64 bytes, readable for two bytes
/// past them, one bit a byte (bit i of word i / 64): in `ends` the last
/// byte of each line end (an LF, or a CR that no LF follows), in `stops`
/// those two bytes before a "#"; and in `before` the line ends before each
/// word.
using MarkWords = void (*)(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
                           int32_t* before);

/// In the bytes from `from` to `to`, read as one run of characters from
/// `from`, the first byte that begins no character of code page 932 (a byte
/// that is no character, or a lead byte whose second byte makes none), or
/// `to` if there is none. A lead byte takes the byte after it, even at
/// `to`; 64 bytes must be readable past `to`.
using FindInvalid = size_t (*)(const char* bytes, size_t from, size_t to);

/// One implementation of every scan. All give the same results; they
/// differ in the instructions they need.
struct KernelSet {
  std::string_view name;  // "portable", "sse2" or "avx2"
  MarkWords markWords;
  FindInvalid firstInvalid;
};

/// The sets this processor can run, "portable" first and the best last.
std::vector<const KernelSet*> supported();

/// The set named `forced` among `sets` (the last, the best, when `forced`
/// is null or empty), or null with the reason in `*error` (if not null)
/// for a name that is no set or a set not among them.
const KernelSet* choose(const std::vector<const KernelSet*>& sets, const char* forced,
                        std::string* error);

/// Chooses the set that every scan uses from now on: the one named
/// `forced`, or the best supported one when `forced` is null or empty.
/// Returns false, with the reason in `*error` (if not null) and the choice
/// as it was, for a name that is no set or a set this processor cannot run.
bool select(const char* forced, std::string* error);

/// select() with the set that the environment variable MONDLST_KERNELS
/// names, if any. Returns false with `*error` as "MONDLST_KERNELS=NAME:
/// reason" when it names no set this processor can run.
bool selectFromEnvironment(std::string* error);

/// The set in use: the best supported one unless select() chose another.
const KernelSet& active();

/// The scans of the set in use.
inline void markWords(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
                      int32_t* before) {
  active().markWords(bytes, words, ends, stops, before);
}
inline size_t firstInvalid(const char* bytes, size_t from, size_t to) {
  return active().firstInvalid(bytes, from, to);
}

}  // namespace mondlst::kernels
