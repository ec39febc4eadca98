// The count of a check's run, kept over all its files, for the one line
// that ends the run on the error stream and for the exit status.
#pragma once

#include <cstdint>
#include <string>

namespace mondlst {

class CheckSummary {
 public:
  /// A file read to its end, with `warnings` warnings.
  void checked(int64_t warnings) {
    ++files_;
    if (warnings > 0) ++withProblems_;
    warnings_ += warnings;
  }
  /// A file that could not be read (its failure is reported on its own).
  void unreadable() { ++unreadable_; }

  /// "36 files checked, 2 with problems, 7 warnings", and ", 1 could not
  /// be read" when a file could not be; "1 file", "1 warning" for one.
  std::string line() const;
  /// 2 when a file could not be read, 1 when a file has a warning, else 0.
  int status() const;

 private:
  int64_t files_ = 0;
  int64_t withProblems_ = 0;
  int64_t warnings_ = 0;
  int64_t unreadable_ = 0;
};

}  // namespace mondlst
