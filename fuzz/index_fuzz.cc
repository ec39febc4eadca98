// Arbitrary bytes as index.dat, read and drawn on the selection screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lists/index_reader.h"
#include "platform/scripted_platform.h"
#include "screens/program.h"
#include "screens/screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mondlst;
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["INDEX.DAT"] = std::string(reinterpret_cast<const char*>(data), size);
  Program program(platform);
  ScreenId next;
  try {
    next = program.enter(ScreenId::IndexReader);
  } catch (const Failure& failure) {
    // Trouble with the file or its header: the not-found screen's road.
    if (failure.code() != FailureCode::D && failure.code() != FailureCode::F) std::abort();
    return 0;
  }
  const RunState& s = program.state;
  if (next == ScreenId::IndexFormatError) return 0;
  if (next != ScreenId::FileSelection) std::abort();
  if (s.indexTable.entryCount < 0 || s.indexTable.entryCount > IndexTable::kCapacity) std::abort();
  if (s.visibleRows > 9 || s.visibleRows > s.indexTable.entryCount) std::abort();
  // Every paging key and a few numbers, then a choice or the exit prompt.
  platform.type("MNBV123456789\r \x1b");
  for (int i = 0; i < 14; ++i) {
    next = program.enter(ScreenId::FileSelection);
    if (next != ScreenId::FileSelection) break;
    if (s.topEntry < 1) std::abort();
  }
  return 0;
}
