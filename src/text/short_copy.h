// A copy for the short pieces that lines and rows are made of.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace mondlst {

/// Copies `count` bytes between ranges that do not overlap, touching no byte
/// outside either. Two pieces of fixed size from the two ends, overlapping in
/// the middle, which the compiler turns into a few moves; a call, or a loop
/// whose length follows the count, would cost more than the copy.
inline void copyShort(char* to, const char* from, size_t count) {
  auto ends = [&](auto size) {
    std::memcpy(to, from, size);
    std::memcpy(to + count - size, from + count - size, size);
  };
  if (count >= 64) {
    if (count > 128) {
      std::memcpy(to, from, count);
      return;
    }
    ends(std::integral_constant<size_t, 64>{});
  } else if (count >= 16) {
    if (count >= 32) {
      ends(std::integral_constant<size_t, 32>{});
    } else {
      ends(std::integral_constant<size_t, 16>{});
    }
  } else if (count >= 4) {
    if (count >= 8) {
      ends(std::integral_constant<size_t, 8>{});
    } else {
      ends(std::integral_constant<size_t, 4>{});
    }
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

}  // namespace mondlst
