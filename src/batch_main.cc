// mondlst-batch: the question lists of many DATA files at once, for scripts.
// Each list is the one the interactive program writes for the same name.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "lists/data_check.h"
#include "lists/question_list_builder.h"
#include "platform/platform.h"
#include "text/sjis_codec.h"
#include "text/text_ops.h"
#include "text/failure.h"
#include "text/kernels.h"
#include "text/limits.h"
#include "files/line_reader.h"
#include "files/list_writer.h"

namespace {

using namespace mondlst;

constexpr const char* kUsage =
    "usage: mondlst-batch FILE...\n"
    "Writes the question list of each DATA file to temp/<base name>.csv under the\n"
    "current directory, as mondlst does, and prints the name of each list written.\n"
    "\n"
    "  -0, --null  end each name printed with a NUL byte instead of a newline\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "  --check     write no list, but check each DATA file: one line for each thing\n"
    "              that its list would take otherwise than it looks, as\n"
    "              FILE:LINE: warning: MESSAGE [TAG], and exit status 1 for any\n"
    "              (e.g. mondlst-batch --check *.dat)\n"
    "\n"
    "Names are printed exactly, but on a terminal, where control characters in\n"
    "them are shown as symbols; messages on the error stream always show them so.\n"
    "\n"
    "Exit status: 0 when every list was written, 1 when any file failed, 2 for a\n"
    "usage error.\n";

// A usage error shows the help's first line, and where the rest is.
std::string usageLine() {
  std::string_view usage = kUsage;
  return std::string(usage.substr(0, usage.find('\n'))) + " (--help tells more)\n";
}

// The UTF-8 text with its control characters (C0, DEL, and C1 as UTF-8
// gives them) shown as symbols, so that a name can never drive a terminal:
// the control pictures U+2400 to U+241F and U+2421, and U+FFFD for C1.
std::string visible(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      sjis::appendUtf8(out, b == 0x7F ? char32_t{0x2421} : char32_t{0x2400} + b);
    } else if (b == 0xC2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
               static_cast<uint8_t>(text[i + 1]) <= 0x9F) {
      sjis::appendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The standard output, through the platform, which shows the text on a
// console as the console's own and passes it byte for byte elsewhere. It
// goes out in large writes, or line by line to a terminal. Its first
// failure is kept: a script that reads the names would miss lists.
class StandardOutput {
 public:
  void put(std::string_view bytes) {
    // A large block, such as a file's warnings, goes out as it is.
    if (pending_.empty() && bytes.size() >= kWrite / 2) {
      write(bytes);
      return;
    }
    pending_.append(bytes);
    if (pending_.size() >= kWrite) flush();
  }
  void endLine(char end) {
    pending_.push_back(end);
    if (terminal_) flush();
  }
  void flush() {
    write(pending_);
    pending_.clear();
  }
  /// Why some output was lost, or nothing.
  const std::string& failure() const { return failure_; }

 private:
  void write(std::string_view bytes) {
    FileError err;
    if (!bytes.empty() && failure_.empty() &&
        !Platform::writeStandard(Platform::StandardStream::output, bytes, &err)) {
      failure_ = sjis::toUtf8(err.text);
    }
  }

  static constexpr size_t kWrite = 256 * 1024;
  bool terminal_ = Platform::outputIsTerminal();
  std::string pending_;
  std::string failure_;
};

StandardOutput& output() {
  static StandardOutput standardOutput;
  return standardOutput;
}

// A message on the error stream, with its control characters shown.
void say(const std::string& line) {
  std::string shown = visible(line) + "\n";
  FileError ignored;
  Platform::writeStandard(Platform::StandardStream::errors, shown, &ignored);
}

// The reason of a failure as one line for the error stream.
std::string reasonOf(const Failure& failure, const std::string& listName) {
  const std::string& detail = failure.detail();
  if (failure.trouble() == FileTrouble::directoryMissing) {
    return "cannot write " + listName +
           ": there is no temp directory here (make it with: mkdir temp)";
  }
  if (!detail.empty()) return sjis::toUtf8(detail);
  return std::string(1, static_cast<char>(failure.code())) + " error";
}

// The warnings of one DATA file, each a line on the output as editors and
// CI tools read them, with the name and the message shown safely. A file
// may have as many as lines: each is put together by copies into a large
// buffer, which goes out in one write.
class PrintedWarnings : public CheckReport {
 public:
  explicit PrintedWarnings(const std::string& given) : name_(visible(given)), room_(kWrite) {
    for (size_t tag = 0; tag < std::size(ends_); ++tag) {
      std::string end = " [" + std::string(checkTagName(static_cast<CheckTag>(tag))) + "]\n";
      std::memcpy(ends_[tag].bytes, end.data(), end.size());
      ends_[tag].size = end.size();
    }
  }
  ~PrintedWarnings() override { flush(); }
  void warn(int32_t line, CheckTag tag, std::string_view message) override {
    // A message is ASCII but for a question number it quotes: it is tested
    // as it is copied.
    if (!put<true>(line, tag, message)) [[unlikely]] putShown(line, tag, message);
  }
  void flush() {
    output().put(std::string_view(room_.data(), used_));
    used_ = 0;
  }

 private:
  static constexpr size_t kWrite = 256 * 1024;
  static constexpr std::string_view kWarning = ": warning: ";

  // Whether every byte is printable ASCII, eight at a time.
  static bool printable(std::string_view bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    uint64_t unusual = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
      uint64_t x;
      std::memcpy(&x, bytes.data() + i, 8);
      uint64_t del = x ^ (0x7F * kOnes);
      unusual |= x | ((x - 0x20 * kOnes) & ~x) | ((del - kOnes) & ~del);
    }
    for (; i < bytes.size(); ++i) {
      auto b = static_cast<uint8_t>(bytes[i]);
      unusual |= b < 0x20 || b >= 0x7F ? kHighs : 0;
    }
    return (unusual & kHighs) == 0;
  }

  // Copies bytes and moves past them if every one is printable ASCII.
  static bool copyPrintable(char*& to, std::string_view bytes) {
    if (!printable(bytes)) return false;
    copy(to, bytes);
    return true;
  }

  [[gnu::noinline]] void putShown(int32_t line, CheckTag tag, std::string_view message) {
    put<false>(line, tag, visible(sjis::toUtf8(message)));
  }

  // Puts the warning's line, with its message tested as it is copied if
  // `kTest`; false, with nothing put, if the message is not printable.
  template <bool kTest>
  bool put(int32_t line, CheckTag tag, std::string_view message) {
    const End& end = ends_[static_cast<size_t>(tag)];
    size_t most = name_.size() + 12 + kWarning.size() + message.size() + sizeof end.bytes;
    if (used_ + most > room_.size()) [[unlikely]] {
      flush();
      if (most > room_.size()) room_.resize(most);
    }
    char* p = room_.data() + used_;
    copy(p, name_);
    // The number as the list's are made, whose sign position (a line's is
    // positive) takes the colon.
    char* sign = p;
    p += formatIntegerTo(p, line);
    *sign = ':';
    std::memcpy(p, kWarning.data(), kWarning.size());
    p += kWarning.size();
    if constexpr (kTest) {
      if (!copyPrintable(p, message)) return false;
    } else {
      copy(p, message);
    }
    std::memcpy(p, end.bytes, sizeof end.bytes);
    p += end.size;
    used_ = static_cast<size_t>(p - room_.data());
    return true;
  }

  // Copies bytes and moves past them: those of most warnings in two copies
  // of fixed size that overlap, with no call.
  static void copy(char*& to, std::string_view bytes) {
    size_t n = bytes.size();
    const char* from = bytes.data();
    if (n >= 32 && n <= 64) {
      std::memcpy(to, from, 32);
      std::memcpy(to + n - 32, from + n - 32, 32);
    } else if (n >= 8 && n < 32) {
      if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
      } else {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
      }
    } else {
      std::memcpy(to, from, n);
    }
    to += n;
  }

  // What ends a warning of each tag, copied whole.
  struct End {
    char bytes[32];
    size_t size;
  };

  std::string name_;
  End ends_[9] = {};
  std::vector<char> room_;
  size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (const char* forced = std::getenv("MONDLST_KERNELS"); !kernels::select(forced, &error)) {
    say("mondlst-batch: MONDLST_KERNELS=" + std::string(forced) + ": " + error);
    return 2;
  }
  // The names as the system holds them, in UTF-8.
  std::vector<std::string> arguments = Platform::arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
  int first = 1;
  bool nulls = false;
  bool check = false;
  for (; first < argc; ++first) {
    std::string_view arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (arg == "-0" || arg == "--null") {
      nulls = true;
      continue;
    }
    if (arg == "--check") {
      check = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs("mondlst-batch " MONDLST_VERSION "\n", stdout);
      std::printf("kernels: %s\n", std::string(kernels::active().name).c_str());
      return 0;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      say("mondlst-batch: unknown option " + std::string(arg));
      std::fputs(usageLine().c_str(), stderr);
      return 2;
    }
    break;
  }
  if (first >= argc) {
    std::fputs(usageLine().c_str(), stderr);
    return 2;
  }

  std::unique_ptr<Platform> platform;
  try {
    platform = Platform::create(Platform::Terminal::leave);
  } catch (const std::exception& e) {
    say(std::string("mondlst-batch: ") + e.what());
    return 1;
  }
  EndOfDataHandler endOfData;
  ListWriter writer(*platform);
  LineReader reader(*platform, endOfData);
  Console console(*platform, writer);
  console.setLineWidth(OutputChannel::listChannel, 200);

  int status = 0;
  for (int i = first; i < argc; ++i) {
    std::string given = argv[i];
    auto fail = [&](const std::string& reason) {
      say("mondlst-batch: " + given + ": " + reason);
      status = 1;
    };
    // Names come as the shell gives them; the list shows them in Shift-JIS.
    std::string name = sjis::fromUtf8(given);
    if (sjis::toUtf8(name) != given) {
      fail("the name has characters that Shift-JIS cannot hold");
      continue;
    }
    if (name.empty() || name.size() > kLongestTypedLine || name.find('\0') != std::string::npos) {
      fail("a DATA file's name takes 1 to 127 bytes");
      continue;
    }
    textSpace().releaseAll();
    ListNames names = listNamesFor(Text::make(name));
    std::string listName = "temp/" + sjis::toUtf8(names.baseName.view());
    try {
      try {
        if (check) {
          PrintedWarnings warnings(given);
          reader.open(names.dataFileName);
          int32_t count = checkDataFile(reader, warnings).warnings;
          warnings.flush();
          output().flush();
          say(given + ": " + (count == 0   ? std::string("no problems")
                                      : count == 1 ? std::string("1 warning")
                                                   : std::to_string(count) + " warnings"));
          if (count > 0) status = 1;
          continue;
        }
        writeQuestionList(reader, writer, console, endOfData, names.dataFileName,
                          names.listFileName);
      } catch (const std::bad_alloc&) {
        // Memory that runs out fails this list like any other failure.
        raiseFailure(FailureCode::M, "out of memory");
      }
      // The list as it is in the file tree (it replaced one of its name in
      // any case); exact for a script, and harmless on a terminal.
      std::string written = writer.writtenName().empty() ? listName : writer.writtenName();
      std::string shown = Platform::outputIsTerminal() ? visible(written) : written;
      output().put(shown);
      output().endLine(nulls ? '\0' : '\n');
    } catch (const Failure& failure) {
      std::string reason = reasonOf(failure, listName);
      if (names.dataFileName.size() != name.size()) {
        reason += " (a name is taken up to its first space)";
      }
      fail(reason);
      // A list that failed is never closed, so its earlier file stays; it
      // gives up at once what it held, so that the next lists have it.
      writer.discard();
      reader.close();
      endOfData.disarm();
    }
  }
  // Names that never reached the output are a failure of the run: a script
  // that reads them would miss lists.
  output().flush();
  if (!output().failure().empty()) {
    say("mondlst-batch: cannot write the names of the lists: " + output().failure());
    status = 1;
  }
  platform->terminate(status, {});
}
