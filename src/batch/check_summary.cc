#include "batch/check_summary.h"

namespace mondlst {

namespace {

std::string counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

std::string CheckSummary::line() const {
  // "with problems" and "could not be read" stay the same for one file,
  // so that a script finds each count by the same words.
  std::string line = counted(files_, " file checked, ", " files checked, ") +
                     std::to_string(withProblems_) + " with problems, " +
                     counted(warnings_, " warning", " warnings");
  if (unreadable_ > 0) line += ", " + std::to_string(unreadable_) + " could not be read";
  return line;
}

int CheckSummary::status() const {
  if (unreadable_ > 0) return 2;
  return withProblems_ > 0 ? 1 : 0;
}

}  // namespace mondlst
