// Where bytes stop being UTF-8, for telling a file that an editor saved as
// UTF-8 from one in Shift-JIS.
#pragma once

#include <cstddef>

namespace mondlst::utf8 {

/// What the bytes at a place begin.
enum class Sequence {
  whole,    // a whole character
  cut,      // the start of one whose other bytes are past the end
  invalid,  // no character, or one with a wrong byte before the end
};

/// The character that the bytes at `p` begin, of which `count` (1 or more)
/// may be read, by RFC 3629: no overlong forms, no surrogates, nothing past
/// U+10FFFF. `*size` is set to its bytes when it is whole.
Sequence sequenceAt(const char* p, size_t count, size_t* size);

/// The first byte from `from` on that begins no whole character before
/// `to` (a start whose bytes go past `to` is none), or `to` if there is no
/// such byte.
size_t firstInvalid(const char* bytes, size_t from, size_t to);

}  // namespace mondlst::utf8
