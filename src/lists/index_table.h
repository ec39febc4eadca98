#pragma once

#include <array>
#include <cstdint>

#include "text/text.h"

namespace mondlst {

/// One DATA file of "index.dat".
struct IndexEntry {
  Text code;       ///< 0-4 bytes, shown before the label
  Text label;      ///< 0-72 bytes, shown on the selection screen
  Text fileField;  ///< the DATA file's name, up to its first space
};

/// The entries of the last read of "index.dat" that reached its end.
struct IndexTable {
  static constexpr int kCapacity = 299;
  /// Entries 1 to kCapacity; element 0 is unused.
  std::array<IndexEntry, kCapacity + 1> entries;
  int16_t entryCount = 0;

  IndexEntry& entry(int number) { return entries[static_cast<size_t>(number)]; }
  const IndexEntry& entry(int number) const { return entries[static_cast<size_t>(number)]; }
};

}  // namespace mondlst
