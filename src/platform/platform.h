// The operating-system services that the program uses, and nothing more.
// Implemented for POSIX (posix_*), Windows (windows_*) and for tests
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

/// Why a file service failed: the kind of failure the program acts on, and
/// the system's own message.
struct FileError {
  enum class Kind {
    none,
    notFound,       ///< the file, or a directory in its path, does not exist
    notADirectory,  ///< a name in its path that must be a directory is a file
    other,
  };
  Kind kind = Kind::none;
  std::string text;
};

class Platform {
 public:
  virtual ~Platform() = default;

  /// Console output is buffered until this much has collected, or until
  /// the program waits for a key or opens, creates or reads a file. When it
  /// cannot be written (a full disk, a closed output), the run ends there as
  /// terminate(1, "mondlst: cannot write the screen: REASON") ends it, since
  /// keys typed at screens that nobody sees would act blind. On a terminal
  /// the screen is repainted after a Ctrl+Z stop and a resize, and a window
  /// smaller than 80x25 shows a notice instead (terminal/display.h).
  static constexpr size_t kOutputFlushSize = 64 * 1024;

  /// Fast console output: Shift-JIS bytes, shown at the cursor; CR, LF and
  /// BS move the cursor.
  virtual void fastConsoleOutput(std::string_view bytes) = 0;

  /// Direct console output: the escape sequences that clear the screen and
  /// place the cursor take effect.
  virtual void directConsoleOutput(std::string_view bytes) = 0;

  /// Keyboard status: true when a key byte is waiting (not consumed). With
  /// `wait`, blocks until one is; false then means that the input has ended.
  /// Keys from a pipe or a file are a script: its next key counts as
  /// waiting only once the program has waited for a key (this call with
  /// `wait`, or buffered input), so discarding the waiting keys discards at
  /// most that one. The bytes of one key stay waiting until all are taken.
  virtual bool keyboardStatus(bool wait) = 0;

  /// Direct console input: returns at once with the next waiting key byte
  /// (consumed, not echoed), or nothing when no key is waiting.
  virtual std::optional<uint8_t> directConsoleInput() = 0;

  /// Buffered keyboard input: waits for a line, echoing it and letting the
  /// user edit it, and ends it on Enter (echoing CR). Stores at most
  /// `capacity` bytes in `buffer` and returns their count, or -1 when the
  /// input has ended.
  virtual long bufferedKeyboardInput(char* buffer, size_t capacity) = 0;

  /// The file names that the file services take: Shift-JIS, as the user or
  /// a file wrote them (paths::splitName tells the form), which the platform
  /// folds to upper case itself as the program's own system did
  /// (paths::foldName). Each component is the entry spelled as written if
  /// there is one, else the one spelled as folded, else one whose name
  /// differs only in the case of ASCII letters (the smallest byte-wise), so
  /// that reading, creating and viewing a file find it alike.

  /// Opens a file for reading. On failure returns false and sets `*err`.
  virtual bool openFile(std::string_view name, FileHandle* handle, FileError* err) = 0;

  /// Creates a file, or replaces the file of that name. What is written
  /// appears under `name` only when the file is closed without failure; until
  /// then an existing file of that name is unchanged. On failure returns
  /// false and sets `*err`.
  virtual bool createFile(std::string_view name, FileHandle* handle, FileError* err) = 0;

  /// Reads up to `count` bytes. Returns the number read (0 at end of file),
  /// or -1 with `*err` set.
  virtual long readFile(FileHandle handle, char* buffer, size_t count, FileError* err) = 0;

  /// Bulk read: copies into `into` the bytes that the next reads would
  /// return, as many whole blocks of kFileBlock bytes as the platform has
  /// available and at most `count` (less than a block only at the end of the
  /// file). Returns their count, 0 at the end of the file (which counts as
  /// the read that found the end), or -1 with `*err` set. Nothing counts as
  /// read until takeFile(); what it does not take is returned again.
  virtual long peekFile(FileHandle handle, char* into, size_t count, FileError* err) = 0;

  /// Marks the first `count` bytes of the last peekFile() as read, as if by
  /// one read of kFileBlock bytes for each block they touch. Call it before
  /// the file is used again, with `into` unchanged since the peek.
  virtual void takeFile(FileHandle handle, size_t count) = 0;

  /// The block size of the program's file reads: every read of a text file
  /// asks for this many bytes.
  static constexpr size_t kFileBlock = 128;

  /// Writes all `count` bytes, or returns false with `*err` set. More than
  /// kFileBlock bytes count as consecutive writes of one block each, the
  /// last possibly shorter.
  virtual bool writeFile(FileHandle handle, const char* buffer, size_t count, FileError* err) = 0;

  /// The name, in UTF-8, that a created file will have once it is closed:
  /// that of the existing file it replaces (matched regardless of case), as
  /// the system spells it, or else the name as given.
  virtual std::string createdName(FileHandle handle) const = 0;

  /// Abandons a created file that will not be closed (writing it failed):
  /// what was written is deleted and an existing file of that name stays
  /// unchanged. The handle is invalid afterwards.
  virtual void discardFile(FileHandle handle) = 0;

  /// Closes a file; on failure returns false and sets `*err`. A created file
  /// replaces the existing file of its name at this point; when that fails,
  /// the existing file is unchanged.
  virtual bool closeFile(FileHandle handle, FileError* err) = 0;

  /// Ends the program with exit status `status`, after restoring the
  /// terminal and writing `diagnostic`, one line of Shift-JIS text if not
  /// empty, to the error stream. Created files never closed are discarded.
  [[noreturn]] virtual void terminate(int status, std::string_view diagnostic) = 0;

  /// Whether the platform takes over the terminal.
  enum class Terminal { take, leave };

  /// Creates the platform of this machine. With Terminal::take, the terminal
  /// is taken over when stdin is one; Terminal::leave never touches it, for
  /// programs that only use files. Only one platform may exist at a time;
  /// the terminal is restored by terminate() or by destroying the platform.
  /// Throws std::runtime_error when the terminal cannot be set up, and on
  /// POSIX, with Terminal::take and a terminal as the output, when TERM
  /// names one that cannot move the cursor (terminal/terminal_type.h), then
  /// before anything is changed or sent. On POSIX a standard stream that is
  /// closed gets /dev/null, read-only, first, so that no file of the
  /// program's own takes its descriptor: it reads as an input that has
  /// ended, and its writes fail as they did while it was closed.
  static std::unique_ptr<Platform> create(Terminal terminal = Terminal::take);

  /// Whether the standard output is a terminal.
  virtual bool outputIsTerminal() const = 0;

  /// The standard streams, for programs that write their own lines there.
  enum class StandardStream { output, errors };

  /// Writes all of a UTF-8 text to a standard stream, or returns false with
  /// `*err` set. A console shows it as text; anywhere else the bytes go out
  /// unchanged. Buffered console output is not written first: a program
  /// writes to one or the other.
  virtual bool writeStandard(StandardStream stream, std::string_view utf8, FileError* err) = 0;

  /// Whether an argument asks a program for its help: "--help" or "-h",
  /// and on Windows "/?" too, as the system's own programs take it.
  static bool asksForHelp(std::string_view argument);

  /// The manual of `program` as its help names it: its man page on POSIX
  /// ("mondlst(1)"); on Windows the HTML file that comes beside the program
  /// ("mondlst.html").
  static std::string manualOf(std::string_view program);

  /// True where the manuals are files beside the programs, which a help
  /// should point to since no command finds them by the program's name.
  static bool manualsBesidePrograms();

  /// The separator between directories as the system's own messages and
  /// shells write it, for the names that messages show: a slash on POSIX, a
  /// backslash on Windows.
  static char nameSeparator();

  /// The program's arguments in UTF-8, the program's name first, for a
  /// program that takes file names: `argc` and `argv` as main() got them
  /// where the system passes UTF-8, or else the system's own copy where that
  /// can represent more characters (the wide command line on Windows).
  static std::vector<std::string> arguments(int argc, char** argv);
};

}  // namespace mondlst
