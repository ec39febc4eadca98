/*
 * Fills the index table in two steps on one reader: the header read opens the file and takes two
 * lines that are not comments, and the entry read must follow, since it goes on from that place.
 * The end-of-data handler sets what the end of the file means: disarmed for the header, where it
 * is a failure, and armed for each entry line, where it ends the loop. The observer gets each line
 * before its finding, so it can tie the two together.
 */
#include "lists/index_reader.h"

#include <algorithm>

#include "files/line_reader.h"
#include "text/failure.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

const Text kComment = Text::constant(";");

// The fields of the two kinds of entry; the label of an "L" entry is its
// file field, six spaces and its second column.
constexpr EntryLayout kEntryLayout = {{2, 4}, {7, 48}, {7, 72}, {0, 0}};
// The second column starts right after the file field (13 + 42 = 55). With the six spaces put
// between them, a full label is 42 + 6 + 24 = 72 bytes, as wide as that of a "#" entry.
constexpr EntryLayout kListEntryLayout = {{8, 4}, {13, 42}, {13, 42}, {55, 24}};

Text fieldOf(const Text& line, IndexField field) { return textMid(line, field.first, field.bytes); }

// The next line that is not a comment. No end-of-data handler is armed, so
// a file that ends here is the failure "D".
Text nextHeaderLine(LineReader& reader, EndOfDataHandler& endOfData, IndexObserver& observer) {
  Text line;
  do {
    endOfData.disarm();
    reader.nextLine(&line);
    observer.line(line.view());
  } while (textLeft(line, 1) == kComment);
  return line;
}

// For the screens, which watch nothing.
IndexObserver& noObserver() {
  // The base class's methods do nothing and it has no fields, so one instance can serve every
  // call.
  static IndexObserver none;
  return none;
}

}  // namespace

int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData) {
  static const Text kIndexFile = Text::constant("index.dat");
  return readIndexHeader(reader, endOfData, kIndexFile, noObserver());
}

int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData, const Text& name,
                        IndexObserver& observer) {
  reader.open(name);
  nextHeaderLine(reader, endOfData, observer);
  Text second = nextHeaderLine(reader, endOfData, observer);
  int16_t screenLines = parseInteger(textMid(second, 16, 2));
  observer.secondHeaderLine(screenLines);
  return screenLines;
}

bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table) {
  return readIndexEntries(reader, endOfData, table, noObserver());
}

bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table,
                      IndexObserver& observer) {
  static const Text kEntry = Text::constant("#");
  static const Text kListEntry = Text::constant("L");
  static const Text kListEntryLower = Text::constant("l");
  static const Text kLabelGap = Text::constant("      ");
  int count = 0;
  Text line;
  for (;;) {
    endOfData.arm();
    if (!reader.nextLine(&line)) break;
    observer.line(line.view());
    Text kind = textLeft(line, 1);
    if (kind == kComment) continue;
    bool entry = kind == kEntry;
    bool listEntry = kind == kListEntry || kind == kListEntryLower;
    if (!entry && !listEntry) {
      // This way out leaves the table's entryCount as it was, though the entries before this line
      // are already filled in.
      endOfData.disarm();
      observer.formatError();
      return false;
    }
    ++count;
    const EntryLayout& f = entry ? kEntryLayout : kListEntryLayout;
    // Counting goes on past the capacity, so the observer gets true entry numbers and a later line
    // of unknown kind still fails the read.
    if (count > IndexTable::kCapacity) {
      observer.entry(count, f, nullptr);
      continue;
    }
    IndexEntry& e = table->entry(count);
    if (entry) {
      e.code = fieldOf(line, f.code);
      e.label = fieldOf(line, f.label);
      e.fileField = fieldOf(line, f.file);
    } else {
      e.code = fieldOf(line, f.code);
      e.fileField = fieldOf(line, f.file);
      e.label = join(e.fileField, kLabelGap, fieldOf(line, f.second));
    }
    observer.entry(count, f, &e);
  }
  // Brings the count back to the entries kept.
  table->entryCount = static_cast<int16_t>(std::min(count, IndexTable::kCapacity));
  return true;
}

}  // namespace mondlst
