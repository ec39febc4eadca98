// The operating-system services that the program uses, and nothing more.
//
// Everything above this layer is platform-independent: it prints Shift-JIS
// bytes and escape sequences, reads key bytes and typed lines, and moves files
// in blocks. Three implementations exist: one over POSIX (the posix_* files),
// one over Windows (the windows_* files) and a scripted one for tests
// (scripted_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mondlst {

/// An open file of the platform.
using FileHandle = int;

/// Why a file service failed: what the program tells apart, and the
/// system's own words for it.
struct FileError {
  enum class Kind {
    none,
    notFound,  ///< the name, or a directory on its way, does not exist
    other,
  };
  Kind kind = Kind::none;
  std::string text;
};

class Platform {
 public:
  virtual ~Platform() = default;

  /// Console output is shown on the terminal by the time the program waits
  /// for a key or opens, creates or reads a file. A platform on a terminal
  /// keeps the 80x25 screen that the output makes and shows it again whole
  /// when the program resumes after a stop and when the window changes its
  /// size; in a window smaller than 80x25 it shows a notice instead and
  /// the screen once the window is large enough (terminal/display.h).

  /// Fast console output: the bytes are shown at the cursor; CR, LF and BS
  /// act on the cursor. The bytes are Shift-JIS.
  virtual void fastConsoleOutput(std::string_view bytes) = 0;

  /// Direct console output: the bytes reach the console unfiltered, so that
  /// the escape sequences of clearing and cursor placement take effect.
  virtual void directConsoleOutput(std::string_view bytes) = 0;

  /// Keyboard status: true when a key byte is waiting; the key stays waiting.
  /// With `wait`, blocks until one is. False from a wait means that the input
  /// has ended and no key will ever come.
  ///
  /// Keys from a pipe or a file rather than a terminal are a script: its
  /// next key is waiting only once a wait (this with `wait`, or buffered
  /// input) has come to it, and none behind it is, so that the keys of a
  /// script are not typed ahead and the discarding of waiting keys does not
  /// eat them. The bytes of one key stay waiting until all are taken.
  virtual bool keyboardStatus(bool wait) = 0;

  /// Direct console input: returns at once with the next waiting key byte
  /// (consumed, not echoed), or nothing when no key is waiting.
  virtual std::optional<uint8_t> directConsoleInput() = 0;

  /// Buffered keyboard input: waits for a line, echoes it and lets the user
  /// edit it, ends it on Enter (echoing CR). Stores at most `capacity` bytes
  /// in `buffer` and returns their count, or -1 when the input has ended.
  virtual long bufferedKeyboardInput(char* buffer, size_t capacity) = 0;

  /// Opens a file for reading. On failure returns false and sets `*err`.
  virtual bool openFile(std::string_view name, FileHandle* handle,
                        FileError* err) = 0;

  /// Creates a file, or replaces one of that name. What is written becomes
  /// visible under `name` only when the file is closed without failure; until
  /// then an earlier file of that name stays as it was.
  virtual bool createFile(std::string_view name, FileHandle* handle,
                          FileError* err) = 0;

  /// Reads up to `count` bytes. Returns the number read (0 at end of file),
  /// or -1 with `*err` set.
  virtual long readFile(FileHandle handle, char* buffer, size_t count,
                        FileError* err) = 0;

  /// Reading in bulk, for a reader that takes a file in large spans: puts
  /// in `into` the bytes that the next reads would give, as many whole
  /// blocks of kFileBlock bytes as the platform has at hand and `count` at
  /// most (fewer than a block only where the file ends). Returns their
  /// count, 0 at the end of the file (which counts as the read that found
  /// it), or -1 with `*err` set. Nothing else counts as read until
  /// takeFile(); what it does not take is given again.
  virtual long peekFile(FileHandle handle, char* into, size_t count, FileError* err) = 0;

  /// Counts the first `count` bytes of the last peekFile() as read, as if by
  /// one read of kFileBlock bytes for each block they touch. Comes before
  /// the file is used again, with `into` as the peek left it.
  virtual void takeFile(FileHandle handle, size_t count) = 0;

  /// The system's block: the size of every read of a text file.
  static constexpr size_t kFileBlock = 128;

  /// Writes `count` bytes, all of them, or returns false with `*err` set.
  /// More than kFileBlock bytes are as many writes of a block, one after the
  /// other, the last perhaps of fewer bytes.
  virtual bool writeFile(FileHandle handle, const char* buffer, size_t count,
                         FileError* err) = 0;

  /// The name a created file gets in the file tree when it is closed, as
  /// the system spells it: that of the earlier file it replaces (found
  /// whatever its case), or the name as given.
  virtual std::string createdName(FileHandle handle) const = 0;

  /// Gives up a created file that is not to be closed (its making failed):
  /// what was written goes, with everything the platform held for it, and
  /// an earlier file of its name stays as it was. The handle is no more.
  virtual void discardFile(FileHandle handle) = 0;

  /// Closes a file. For a created file this is the moment it replaces the
  /// earlier file of its name.
  virtual bool closeFile(FileHandle handle, FileError* err) = 0;

  /// Ends the program with `status`. `diagnostic`, if not empty, is one line
  /// of Shift-JIS text shown on the error stream once the terminal is
  /// restored. Files still open are closed; created files that were never
  /// closed are discarded.
  [[noreturn]] virtual void terminate(int status,
                                      std::string_view diagnostic) = 0;

  /// Whether the platform takes the terminal over.
  enum class Terminal { take, leave };

  /// The platform of this machine. With Terminal::take, the terminal is
  /// taken over when stdin is one (a process whose stdin is not a terminal
  /// changes no terminal settings); Terminal::leave never touches it, for
  /// programs that only use the files. One at a time; the terminal is given
  /// back by terminate() or by destroying it. Throws std::runtime_error when
  /// the terminal cannot be set up. Defined in the implementation file that
  /// the build picks.
  static std::unique_ptr<Platform> create(Terminal terminal = Terminal::take);

  /// Whether the standard output is a terminal, for programs that write
  /// their own lines there. Defined beside create().
  static bool outputIsTerminal();

  /// The standard streams, for programs that write their own lines there.
  enum class StandardStream { output, errors };

  /// Writes UTF-8 text to a standard stream, all of it, or returns false
  /// with `*err` set. A console shows it as its own text; anywhere else it
  /// goes byte for byte. Defined beside create().
  static bool writeStandard(StandardStream stream, std::string_view utf8, FileError* err);

  /// Whether an argument asks a program for its help: "--help" or "-h",
  /// and on Windows "/?" too, as the system's own programs take it.
  /// Defined beside create().
  static bool asksForHelp(std::string_view argument);

  /// The manual of `program` as its help names it: its man page on POSIX
  /// ("mondlst(1)"); on Windows the HTML file that comes beside the program
  /// ("mondlst.html"). Defined beside create().
  static std::string manualOf(std::string_view program);

  /// True where the manuals are files beside the programs, which a help
  /// should point to since no command finds them by the program's name.
  /// Defined beside create().
  static bool manualsBesidePrograms();

  /// The program's arguments in UTF-8, its name first, for a program that
  /// takes names: `argc` and `argv` as main() got them where the system
  /// passes them so, the system's own where it keeps them in a form that
  /// holds more (Windows' wide command line). Defined beside create().
  static std::vector<std::string> arguments(int argc, char** argv);
};

}  // namespace mondlst
