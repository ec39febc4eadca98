// The warnings of a check as lines of the output, in the form that
// editors and CI tools read: FILE:LINE: warning: MESSAGE [TAG], or
// FILE:LINE:COLUMN: warning: MESSAGE [TAG] where a place in the line matters.
#pragma once

#include <string>
#include <string_view>

#include "batch/standard_output.h"
#include "lists/data_check.h"

namespace mondlst {

/// Prints the warnings of the DATA file named `given` (UTF-8, as given),
/// with the name and the message shown safely.
class PrintedWarnings : public CheckReport {
 public:
  PrintedWarnings(StandardOutput& output, std::string_view given);
  void warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) override;

 private:
  StandardOutput& output_;
  std::string name_;
  std::string line_;  // the warning being put together
};

}  // namespace mondlst
