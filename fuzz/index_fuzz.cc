// Arbitrary bytes as index.dat, read and drawn on the selection screen, and
// checked as mondlst-batch --check does: the check must find a format error
// exactly where the reader does not read the file to its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"
#include "files/line_reader.h"
#include "lists/index_check.h"
#include "lists/index_reader.h"
#include "lists/question_list_builder.h"
#include "platform/scripted_platform.h"
#include "screens/program.h"
#include "screens/screens.h"

namespace {

using namespace mondlst;

// How many warnings of each tag the check gives. The report aborts when
// they do not come in the order of lines.
struct Tally {
  int64_t formatErrors = 0, screenLines = 0, tooMany = 0, missing = 0;
};

class TallyReport : public CheckReport {
 public:
  void warn(int64_t line, int32_t column, CheckTag tag, std::string_view) override {
    if (line < last_ || line < 1 || column < 0) std::abort();
    last_ = line;
    if (tag == CheckTag::indexFormatError) ++tally.formatErrors;
    if (tag == CheckTag::screenLines) ++tally.screenLines;
    if (tag == CheckTag::tooManyEntries) ++tally.tooMany;
    if (tag == CheckTag::missingDataFile) ++tally.missing;
  }
  Tally tally;

 private:
  int64_t last_ = 0;
};

Tally checkIndex(ScriptedPlatform& platform) {
  EndOfDataHandler endOfData;
  LineReader reader(platform, endOfData);
  TallyReport report;
  IndexCheck check = checkIndexFile(reader, endOfData, Text::constant("index.dat"), report, 128);
  if (reader.isOpen() || endOfData.armed()) std::abort();
  // The only file there is the index, named by an entry at most once.
  if (check.dataFiles.size() > 1) std::abort();
  return report.tally;
}

// The entries of the table that name a file the platform does not have.
int64_t missingEntries(const IndexTable& table) {
  int64_t missing = 0;
  for (int k = 1; k <= table.entryCount; ++k) {
    Text name = dataFileNameFor(table.entry(k).fileField);
    if (name.empty() || ScriptedPlatform::keyOf(normaliseFileName(name)) != "INDEX.DAT") {
      ++missing;
    }
  }
  return missing;
}

// The entries of an index read to its end, counted plainly: its lines
// before a 0x00 byte, each ended by CR LF, CR or LF, but the first two that
// are no comment.
int64_t entryLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  int64_t entries = 0, header = 0;
  for (size_t at = 0;;) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) break;
    char first = end > at ? bytes[at] : '\n';
    if (first != ';' && header++ >= 2) ++entries;
    at = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["INDEX.DAT"] = std::string(reinterpret_cast<const char*>(data), size);
  Tally tally = checkIndex(platform);
  if (tally.formatErrors > 1) std::abort();
  textSpace().releaseAll();
  Program program(platform);
  ScreenId next;
  try {
    next = program.enter(ScreenId::IndexReader);
  } catch (const Failure& failure) {
    // Trouble with the file or its header: the not-found screen's road.
    if (failure.code() != FailureCode::D && failure.code() != FailureCode::F) std::abort();
    if (tally.formatErrors != 1 || tally.screenLines != 0) std::abort();
    return 0;
  }
  const RunState& s = program.state;
  if ((tally.screenLines == 1) != (s.screenLines < 5)) std::abort();
  if (next == ScreenId::IndexFormatError) {
    if (tally.formatErrors != 1 || tally.tooMany != 0) std::abort();
    return 0;
  }
  if (next != ScreenId::FileSelection) std::abort();
  if (tally.formatErrors != 0) std::abort();
  if (tally.missing != missingEntries(s.indexTable)) std::abort();
  int64_t entries = entryLines(platform.files["INDEX.DAT"]);
  if (tally.tooMany != (entries > IndexTable::kCapacity ? 1 : 0)) std::abort();
  if (s.indexTable.entryCount != std::min<int64_t>(entries, IndexTable::kCapacity)) std::abort();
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
