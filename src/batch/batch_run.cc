#include "batch/batch_run.h"

#include <map>
#include <new>

#include "batch/batch_options.h"
#include "batch/check_summary.h"
#include "batch/printed_warnings.h"
#include "batch/standard_output.h"
#include "console/console.h"
#include "files/file_names.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "files/standard_streams.h"
#include "lists/data_check.h"
#include "lists/failure_reason.h"
#include "lists/index_check.h"
#include "lists/question_list_builder.h"
#include "text/control_bytes.h"
#include "text/failure.h"
#include "text/limits.h"
#include "text/sjis_codec.h"

namespace mondlst {

namespace {

// The reason of a failure as one line for the error stream.
std::string reasonOf(const Failure& failure, const ListNames& names) {
  std::string reason = failureReason(failure, shownFileName(names.listFileName.view()));
  if (!reason.empty()) return sjis::toUtf8(reason);
  return std::string(1, static_cast<char>(failure.code())) + " error";
}

// The files of one run, each on its own: a file that fails is reported
// and the run goes on with the next.
class BatchRun {
 public:
  BatchRun(Platform& platform, const BatchOptions& options)
      : platform_(platform),
        options_(options),
        output_(platform),
        writer_(platform),
        reader_(platform, endOfData_),
        console_(platform, writer_) {
    console_.setLineWidth(OutputChannel::listChannel, 200);
  }

  void file(const std::string& given);
  int finish();

 private:
  void fail(const std::string& given, const std::string& reason) {
    printError(platform_, "mondlst-batch: " + given + ": " + reason);
    status_ = 1;
    if (options_.check) summary_.unreadable();
  }
  void noteCut(const std::string& given, const ListNames& names);
  void check(const std::string& given, const ListNames& names);
  void checkIndex(const std::string& given, const ListNames& names);
  void printListName(const std::string& listName);
  void noteMade(const std::string& given, const ListNames& names, const std::string& listName);

  Platform& platform_;
  const BatchOptions& options_;
  StandardOutput output_;
  EndOfDataHandler endOfData_;
  ListWriter writer_;
  LineReader reader_;
  Console console_;
  // The lists written so far, by their names as the file system matches
  // them, each with the DATA file it was last made from, as given.
  std::map<std::string, std::string> made_;
  CheckSummary summary_;
  // The DATA files of an index are being checked: none is read as an index.
  bool checkingEntries_ = false;
  // The DATA files checked so far, by their names as the file system
  // matches them, each with whether an index named it.
  std::map<std::string, bool> checkedFiles_;
  int status_ = 0;
};

void BatchRun::file(const std::string& given) {
  // Names come as the shell gives them; the list shows them in Shift-JIS.
  std::string name = sjis::fromUtf8(given);
  if (sjis::toUtf8(name) != given) {
    fail(given, "the name has characters that Shift-JIS cannot hold");
    return;
  }
  if (name.empty() || name.size() > kLongestTypedLine || name.find('\0') != std::string::npos) {
    fail(given, "a DATA file's name takes 1 to " + std::to_string(kLongestTypedLine) + " bytes");
    return;
  }
  textSpace().releaseAll();
  ListNames names = listNamesFor(Text::make(name));
  if (names.dataFileName.size() != name.size()) noteCut(given, names);
  // The list's header row holds the name: a line break there would split
  // the row. A check writes no list, so it reads such a file all the same.
  if (!options_.check && hasControlByte(names.dataFileName.view())) {
    fail(given, "the name has control characters that a list cannot hold");
    return;
  }
  std::string listName = sjis::toUtf8(shownFileName(names.listFileName.view()));
  try {
    try {
      if (options_.check) {
        check(given, names);
        return;
      }
      writeQuestionList(reader_, writer_, console_, endOfData_, names.dataFileName,
                        names.listFileName);
    } catch (const std::bad_alloc&) {
      // Memory that runs out fails this list like any other failure.
      raiseFailure(FailureCode::M, "out of memory");
    }
    if (!writer_.writtenName().empty()) listName = writer_.writtenName();
    printListName(listName);
    noteMade(given, names, listName);
  } catch (const Failure& failure) {
    fail(given, reasonOf(failure, names));
    // A list that failed is never closed, so its earlier file stays; what
    // was kept for it is given up at once, so that the next lists have it.
    writer_.discard();
    reader_.close();
    endOfData_.disarm();
  }
}

void BatchRun::noteCut(const std::string& given, const ListNames& names) {
  // The builder takes a name up to its first space, as index entries need;
  // without a word, the file read would pass for the one given.
  std::string read = sjis::toUtf8(names.dataFileName.view());
  printError(platform_, "mondlst-batch: " + given + ": reads " + (read.empty() ? "nothing" : read) +
                            " instead (a name is taken up to its first space)");
}

void BatchRun::check(const std::string& given, const ListNames& names) {
  if (!checkingEntries_ && isIndexName(names.dataFileName.view())) {
    checkIndex(given, names);
    return;
  }
  // A DATA file that an index names is checked once in the run, whatever
  // else names it; names given twice are still checked twice.
  auto [seen, first] =
      checkedFiles_.try_emplace(normaliseFileName(names.dataFileName), checkingEntries_);
  if (!first && (checkingEntries_ || seen->second)) return;
  PrintedWarnings warnings(output_, given);
  reader_.open(names.dataFileName);
  summary_.checked(checkDataFile(reader_, warnings).warnings);
}

// An index, then each DATA file that its entries name, as if each were
// named after it on the command line; those that could not be opened are
// among the index's warnings instead.
void BatchRun::checkIndex(const std::string& given, const ListNames& names) {
  PrintedWarnings warnings(output_, given);
  IndexCheck index = checkIndexFile(reader_, endOfData_, names.dataFileName, warnings);
  summary_.checked(index.warnings);
  checkingEntries_ = true;
  for (const std::string& dataFile : index.dataFiles) file(sjis::toUtf8(dataFile));
  checkingEntries_ = false;
}

void BatchRun::printListName(const std::string& listName) {
  // The list as it is in the file tree (it replaced one of its name in any
  // case): exact for a script, and shown safely on a terminal.
  output_.put(output_.terminal() ? withControlPictures(listName) : listName);
  output_.endLine(options_.nulls ? '\0' : '\n');
}

void BatchRun::noteMade(const std::string& given, const ListNames& names,
                        const std::string& listName) {
  // Two DATA files of one base name, in two folders say, make one list: the
  // second replaces the first, and a script would miss a list.
  auto [made, first] = made_.try_emplace(normaliseFileName(names.listFileName), given);
  if (first) return;
  printError(platform_, listName + ": made again from " + given + "; the list of " + made->second +
                            " is replaced");
  made->second = given;
  status_ = 1;
}

int BatchRun::finish() {
  // Names that never reached the output are a failure of the run: a script
  // that reads them would miss lists. Warnings that never did leave the
  // check undone, as a file that could not be read does.
  output_.flush();
  const bool lost = !output_.failure().empty();
  if (lost) {
    printError(platform_, std::string("mondlst-batch: cannot write the ") +
                              (options_.check ? "warnings: " : "names of the lists: ") +
                              output_.failure());
  }
  if (!options_.check) return lost ? 1 : status_;
  // The warnings go out before the summary that follows them.
  if (!options_.quiet) printError(platform_, summary_.line());
  return lost ? 2 : summary_.status();
}

}  // namespace

int runBatch(Platform& platform, const std::vector<std::string>& arguments,
             std::string_view version) {
  BatchOptions options = parseBatchOptions(arguments);
  switch (options.action) {
    case BatchOptions::Action::help:
      return answerOnOutput(platform, "mondlst-batch", batchHelp(), "help");
    case BatchOptions::Action::version:
      return answerOnOutput(platform, "mondlst-batch", version, "version");
    case BatchOptions::Action::usageError:
      if (!options.unknownOption.empty()) {
        printError(platform, "mondlst-batch: unknown option " + options.unknownOption);
      }
      writeStandardText(platform, Platform::StandardStream::errors, batchUsageLine());
      return 2;
    case BatchOptions::Action::run: break;
  }
  BatchRun run(platform, options);
  for (const std::string& given : options.files) run.file(given);
  return run.finish();
}

}  // namespace mondlst
