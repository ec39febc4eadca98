#include "lists/index_reader.h"

#include <algorithm>

#include "files/line_reader.h"
#include "text/failure.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

const Text kComment = Text::constant(";");

// The next line that is not a comment. No end-of-data handler is armed, so
// a file that ends here is the failure "D".
Text nextHeaderLine(LineReader& reader, EndOfDataHandler& endOfData) {
  Text line;
  do {
    endOfData.disarm();
    reader.nextLine(&line);
  } while (textLeft(line, 1) == kComment);
  return line;
}

}  // namespace

int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData) {
  static const Text kIndexFile = Text::constant("index.dat");
  reader.open(kIndexFile);
  nextHeaderLine(reader, endOfData);
  Text second = nextHeaderLine(reader, endOfData);
  return parseInteger(textMid(second, 16, 2));
}

bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table) {
  static const Text kEntry = Text::constant("#");
  static const Text kListEntry = Text::constant("L");
  static const Text kListEntryLower = Text::constant("l");
  static const Text kLabelGap = Text::constant("      ");
  int count = 0;
  Text line;
  for (;;) {
    endOfData.arm();
    if (!reader.nextLine(&line)) break;
    Text kind = textLeft(line, 1);
    if (kind == kComment) continue;
    bool entry = kind == kEntry;
    bool listEntry = kind == kListEntry || kind == kListEntryLower;
    if (!entry && !listEntry) {
      endOfData.disarm();
      return false;
    }
    ++count;
    if (count > IndexTable::kCapacity) continue;
    IndexEntry& e = table->entry(count);
    if (entry) {
      e.code = textMid(line, 2, 4);
      e.label = textMid(line, 7, 72);
      e.fileField = textMid(line, 7, 48);
    } else {
      e.code = textMid(line, 8, 4);
      e.fileField = textMid(line, 13, 42);
      e.label = join(e.fileField, kLabelGap, textMid(line, 55, 24));
    }
  }
  table->entryCount = static_cast<int16_t>(std::min(count, IndexTable::kCapacity));
  return true;
}

}  // namespace mondlst
