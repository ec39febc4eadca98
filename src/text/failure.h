// The failure model: a failing operation raises a code; the screen loop (or
// Keyboard::readLine, for its own steps) prints the code's message and
// continues at the screen set as the failure handler, and mondlst-batch
// reports it and goes on with the next file. No function returns a failure
// to its caller.
#pragma once

#include <exception>
#include <string>

namespace mondlst {

enum class FailureCode : char {
  F = 'F',       ///< a file cannot be opened, created, written or closed
  E = 'E',       ///< a read from the input file fails
  D = 'D',       ///< the input data ended with no end-of-data handler armed
  Dollar = '$',  ///< a typed line begins with a quote and has no closing one
  M = 'M',       ///< the text space is too full for a new text
};

/// What a file failure was about, where the program distinguishes it.
enum class FileTrouble {
  none,
  fileMissing,       ///< a file to read does not exist
  directoryMissing,  ///< a file to create has no directory to go in
  notADirectory,     ///< a file to create has a file where its directory should be
};

/// A raised failure: an exception that only the places named above catch.
class Failure : public std::exception {
 public:
  /// `detail` is Shift-JIS text for the line written to the error stream when
  /// the run ends (for instance the file and the system's reason), or empty.
  Failure(FailureCode code, std::string detail, FileTrouble trouble = FileTrouble::none)
      : code_(code), detail_(std::move(detail)), trouble_(trouble) {}
  FailureCode code() const noexcept { return code_; }
  const std::string& detail() const noexcept { return detail_; }
  FileTrouble trouble() const noexcept { return trouble_; }
  const char* what() const noexcept override { return "failure"; }

 private:
  FailureCode code_;
  std::string detail_;
  FileTrouble trouble_;
};

/// Raises a failure; does not return.
[[noreturn]] void raiseFailure(FailureCode code, std::string detail = {},
                               FileTrouble trouble = FileTrouble::none);

/// Whether a reading loop expects the end of the data: the loop arms it
/// before each read. The reader disarms it when it reports the end of the
/// data, and a failure disarms it too; when it is not armed, the end of the
/// data is the failure "D".
class EndOfDataHandler {
 public:
  void arm() noexcept { armed_ = true; }
  void disarm() noexcept { armed_ = false; }
  bool armed() const noexcept { return armed_; }

 private:
  bool armed_ = false;
};

}  // namespace mondlst
