// The slips of single lines that the check of a DATA file names: markers
// written otherwise than the builder reads them, and where a character
// stands in a line. Each takes a line as the builder reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/byte_order.h"

namespace mondlst {

/// The column of the byte at `at` of a Shift-JIS line whose bytes before it
/// are whole characters, in characters: 1 for the first, and a double-byte
/// character counts once.
int32_t columnOf(std::string_view line, size_t at);

/// Whether a line that starts with a byte may be a marker written
/// otherwise, by that byte: a quick test that passes nearly every line,
/// before mayBeMarkerLike(). 0x82 begins "Ｑ" and "Ａ" (and the hiragana).
inline constexpr auto kMayStartMarkerLike = [] {
  std::array<bool, 256> may{};
  may[' '] = may['\t'] = may[0x82] = true;
  return may;
}();

/// Whether the line that starts at `p` (four bytes readable) may be a
/// marker written otherwise than the builder reads one: one that starts
/// with a space, a tab, or a full-width "Ｑ＃" or "Ａ＃". Quick, as it is
/// asked of every line; markerLikeMessage() then reads such a line.
inline bool mayBeMarkerLike(const char* p) {
  auto head = loadLittle<uint32_t>(p);  // the first byte in the low byte
  auto first = static_cast<uint8_t>(head);
  // "Ｑ＃" is 0x82 0x70 0x81 0x94 and "Ａ＃" 0x82 0x60 0x81 0x94: they differ
  // in one bit. The tests are made together, without a branch between them.
  return (first == ' ') | (first == '\t') | ((head | 0x1000) == 0x94817082);
}

/// For a line that the builder takes as text: why it looks like a marker
/// that the author meant ("q#" or "a#" in lower case, a marker after
/// spaces or tabs, a full-width "Ｑ＃" or "Ａ＃"), or empty when it does not.
/// The message quotes the line's bytes as they are.
std::string markerLikeMessage(std::string_view line);

/// For a line that starts with "Q#" or "A#" and does not end with "#": why
/// it is not a marker, naming what follows its last "#" as it is, and in
/// `*column` where that starts (0 when no "#" follows "Q#" or "A#").
std::string notAMarkerMessage(std::string_view line, int32_t* column);

/// A UTF-8 byte-order mark, and what the check says of a file that starts
/// with one, and of a file whose lines are UTF-8 and not all Shift-JIS.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::string_view kByteOrderMarkMessage =
    "starts with a UTF-8 byte-order mark: the notebook reads Shift-JIS, and shows other "
    "characters for the file's Japanese text; convert it without the mark with: "
    "tail -c +4 OLD | iconv -f UTF-8 -t CP932 >NEW";
inline constexpr std::string_view kUtf8FileMessage =
    "the file is UTF-8, not Shift-JIS: the notebook reads Shift-JIS, and shows other "
    "characters for its Japanese text; convert it with: iconv -f UTF-8 -t CP932 OLD >NEW";

/// The bytes of a line that are no Shift-JIS character, as the check names
/// them: the first that begins none, at byte `at` of its line (from 0), the
/// byte after it, and whether the two are taken as a pair.
struct InvalidBytes {
  char first;
  char second;
  uint8_t at;
  bool pair;
};

/// Appends why those bytes are no character to `to`.
void appendInvalidBytesMessage(std::string& to, const InvalidBytes& bytes);

}  // namespace mondlst
