#include "lists/index_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "files/file_names.h"
#include "files/line_reader.h"
#include "lists/index_reader.h"
#include "lists/question_list_builder.h"
#include "terminal/path_names.h"
#include "text/failure.h"
#include "text/sjis_codec.h"

namespace mondlst {

bool isIndexName(std::string_view name) {
  static constexpr std::string_view kIndexName = "index.dat";
  std::string_view last = paths::lastComponent(name);
  return last.size() == kIndexName.size() &&
         std::equal(last.begin(), last.end(), kIndexName.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
         });
}

namespace {

// A warning found, kept until all are known: those of the bytes and those
// of the entries come from two reads, and go out in the order of lines.
struct Found {
  int64_t line;
  int32_t column;
  CheckTag tag;
  std::string message;
};

// "1 entry", "2 entries".
std::string entriesCounted(int64_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The warnings of a DATA file that any text file of the program can have:
// the others are about markers, which an index has none of.
class TextWarnings : public CheckReport {
 public:
  explicit TextWarnings(std::vector<Found>& found) : found_(found) {}
  void warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) override {
    switch (tag) {
      case CheckTag::notShiftJisFile:
      case CheckTag::longLine:
      case CheckTag::nulByte:
      case CheckTag::unendedLastLine:
      case CheckTag::invalidShiftJis:
        found_.push_back({line, column, tag, std::string(message)});
        break;
      default: break;
    }
  }

 private:
  std::vector<Found>& found_;
};

// An entry's file field, for its DATA file to be looked for once the
// index is read.
struct Named {
  int64_t line;
  std::string fileField;
};

// The index reader's findings as warnings, each on the line that the
// reader took last when it found it.
class IndexWarnings : public IndexObserver {
 public:
  explicit IndexWarnings(std::vector<Found>& found) : found_(found) {}

  void line(std::string_view bytes) override {
    ++lines_;
    last_.assign(bytes);
  }

  void secondHeaderLine(int16_t screenLines) override {
    // The selection screen shows the count less 4 rows.
    if (screenLines > 4) return;
    std::string field = last_.size() > 15 ? last_.substr(15, 2) : std::string();
    bool number = screenLines != 0 || field.find('0') != std::string::npos;
    std::string count = number ? "the screen line count in bytes 16 and 17 of this line is " +
                                     std::to_string(screenLines)
                               : "bytes 16 and 17 of this line (\"" + field +
                                     "\") hold no number, so the screen line count is 0";
    add(0, CheckTag::screenLines,
        count +
            ": the selection screen shows its frame and no entry, and a DATA file can only "
            "be typed (0 or F)");
  }

  void entry(int64_t number, const EntryLayout& layout, const IndexEntry* kept) override {
    entries_ = number;
    if (kept == nullptr) {
      if (firstPastLine_ == 0) firstPastLine_ = lines_;
      return;
    }
    named.push_back({lines_, std::string(kept->fileField.view())});
    splitCharacters(layout, *kept);
  }

  void formatError() override {
    formatError_ = true;
    std::string kind = last_.empty() ? "empty line after the header"
                                     : "line of no known kind (an entry starts with \"#\", \"L\" "
                                       "or \"l\", a comment with \";\")";
    std::string lost;
    if (entries_ > 0) {
      lost = " (the " + entriesCounted(entries_) +
             (entries_ == 1 ? " before it is lost)" : " before it are lost)");
    }
    add(0, CheckTag::indexFormatError,
        kind + ": the program shows the format error screen here and offers no entry" + lost);
  }

  // The file ended before its header did.
  void headerCut() {
    ++lines_;
    add(0, CheckTag::indexFormatError,
        "the file ends before its second header line: the program shows the not-found screen "
        "and offers no entry");
  }

  // The read reached the end of the file.
  void end() {
    if (firstPastLine_ == 0 || formatError_) return;
    int64_t past = entries_ - IndexTable::kCapacity;
    std::string rest = past == 1 ? "" : " and the " + entriesCounted(past - 1) + " after it";
    found_.push_back({firstPastLine_, 0, CheckTag::tooManyEntries,
                      "entry " + std::to_string(IndexTable::kCapacity + 1) + " of " +
                          std::to_string(entries_) + ": the program offers only the first " +
                          std::to_string(IndexTable::kCapacity) + ", so this one" + rest +
                          (past == 1 ? " is" : " are") + " never shown"});
  }

  std::vector<Named> named;

 private:
  void add(int32_t column, CheckTag tag, std::string message) {
    found_.push_back({lines_, column, tag, std::move(message)});
  }

  void splitCharacters(const EntryLayout& layout, const IndexEntry& kept);
  void splitAt(int first, int bytes, std::string_view field, std::string_view shows);

  std::vector<Found>& found_;
  int64_t lines_ = 0;
  std::string last_;  // the line taken last
  int64_t entries_ = 0;
  int64_t firstPastLine_ = 0;  // of the first entry past the table's capacity
  bool formatError_ = false;
  std::vector<size_t> cuts_;  // of the last entry: the edges reported
};

// The edges of the fields that the selection screen shows, and of the
// file field where the name reaches it, that fall inside a double-byte
// character.
void IndexWarnings::splitCharacters(const EntryLayout& layout, const IndexEntry& kept) {
  static const std::string kShown = "the selection screen shows half a character";
  cuts_.clear();
  bool listEntry = layout.second.bytes > 0;
  splitAt(layout.code.first, layout.code.bytes, "code", kShown);
  splitAt(layout.label.first, layout.label.bytes, listEntry ? "file field" : "label", kShown);
  if (listEntry) {
    splitAt(layout.second.first, layout.second.bytes, "second column", kShown);
    return;
  }
  // The name is the file field up to its first space.
  std::string_view name = kept.fileField.view();
  if (name.size() == static_cast<size_t>(layout.file.bytes) &&
      name.find(' ') == std::string_view::npos) {
    splitAt(layout.file.first, layout.file.bytes, "file field",
            "the DATA file's name has half a character");
  }
}

void IndexWarnings::splitAt(int first, int bytes, std::string_view field, std::string_view shows) {
  const size_t edges[] = {static_cast<size_t>(first - 1), static_cast<size_t>(first - 1 + bytes)};
  for (size_t edge : edges) {
    if (edge == 0 || edge >= last_.size()) continue;
    if (std::find(cuts_.begin(), cuts_.end(), edge) != cuts_.end()) continue;
    // The characters up to the edge, from the start of the line: the last
    // of them is cut when its second byte is past the edge.
    size_t at = 0;
    int32_t column = 0;
    while (at < edge) {
      at += sjis::isLeadByte(static_cast<uint8_t>(last_[at])) ? 2 : 1;
      ++column;
    }
    if (at == edge) continue;
    cuts_.push_back(edge);
    // Made only for a cut: every entry's fields are looked at.
    std::string message = "double-byte character cut by the ";
    message += edge == edges[0] ? "start" : "end";
    message += " of the ";
    message += field;
    message += " (bytes " + std::to_string(first) + " to " + std::to_string(first + bytes - 1);
    message += "): ";
    message += shows;
    add(column, CheckTag::splitCharacter, std::move(message));
  }
}

// Looks for the DATA file of each entry, as the program does when the
// entry is chosen, and keeps those it finds, once each. Each name as
// written is looked up once: an index often names one file in many
// entries.
void findDataFiles(LineReader& reader, const std::vector<Named>& named, std::vector<Found>& found,
                   IndexCheck& check) {
  static const std::string kEmpty =
      "the file field names no DATA file (it is empty or starts with a space)";
  std::map<std::string, std::string> whyNot;  // "" for a file found
  std::set<std::string> seen;
  for (const Named& entry : named) {
    Text dataFileName = dataFileNameFor(Text::make(entry.fileField));
    std::string name(dataFileName.view());
    auto known = whyNot.find(name);
    if (known == whyNot.end()) {
      std::string why;
      if (name.empty()) {
        why = kEmpty;
      } else {
        FileError error;
        if (reader.tryOpen(dataFileName, &error)) {
          reader.close();
        } else {
          why = "cannot open the DATA file \"" + name + "\": " + error.text;
        }
      }
      known = whyNot.emplace(name, std::move(why)).first;
    }
    if (!known->second.empty()) {
      found.push_back(
          {entry.line, 0, CheckTag::missingDataFile,
           known->second + "; choosing this entry ends the program on the error screen"});
      continue;
    }
    if (seen.insert(normaliseFileName(dataFileName)).second) {
      check.dataFiles.push_back(name);
    }
  }
}

}  // namespace

IndexCheck checkIndexFile(LineReader& reader, EndOfDataHandler& endOfData, const Text& name,
                          CheckReport& report, size_t pieceBytes) {
  std::vector<Found> found;
  TextWarnings text(found);
  reader.open(name);
  checkDataFile(reader, text, pieceBytes);
  IndexWarnings index(found);
  {
    // The table's texts are given up before the DATA files' names are made.
    auto table = std::make_unique<IndexTable>();
    try {
      readIndexHeader(reader, endOfData, name, index);
      if (readIndexEntries(reader, endOfData, table.get(), index)) index.end();
    } catch (const Failure& failure) {
      if (failure.code() != FailureCode::D) throw;
      index.headerCut();
    }
    reader.close();
    endOfData.disarm();
  }
  IndexCheck check;
  findDataFiles(reader, index.named, found, check);
  // By line, and on a line in the order of the tags.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.line != b.line ? a.line < b.line : a.tag < b.tag;
  });
  for (const Found& f : found) report.warn(f.line, f.column, f.tag, f.message);
  check.warnings = static_cast<int64_t>(found.size());
  return check;
}

}  // namespace mondlst
