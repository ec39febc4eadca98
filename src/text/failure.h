// The failure model: a failing operation raises a code; the screen loop (or
// the line input, for its own steps) prints the code's message and carries on
// at the armed handler. Nothing returns a failure to its caller.
#pragma once

#include <exception>
#include <string>

namespace mondlst {

enum class FailureCode : char {
  F = 'F',       ///< a file cannot be opened, created, written or closed
  E = 'E',       ///< a read from the input file fails
  D = 'D',       ///< the input data ended with no end-of-data handler armed
  Dollar = '$',  ///< a typed line begins with a quote and has no closing one
  M = 'M',       ///< the text space has no room for a new text
};

/// What a failure of a file was about, where the program tells it apart.
enum class FileTrouble {
  none,
  fileMissing,       ///< a file to read does not exist
  directoryMissing,  ///< a file to create has no directory to go in
};

/// A raised failure on its way to the armed handler.
class Failure : public std::exception {
 public:
  /// `detail` is Shift-JIS text for the line that the run's end shows on the
  /// error stream (for instance the file and the system's reason), or empty.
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

/// The end-of-data handler slot: armed by a reading loop before each read.
/// The reader consumes the arming when it signals the end of the data, and a
/// failure disarms it; with none armed, the end of data is the failure "D".
class EndOfDataHandler {
 public:
  void arm() noexcept { armed_ = true; }
  void disarm() noexcept { armed_ = false; }
  bool armed() const noexcept { return armed_; }

 private:
  bool armed_ = false;
};

}  // namespace mondlst
