// The warnings of a check that wait until those that must come before
// them are known: warnings come in the order of lines, but whether a line
// gets one is known, now and then, only some lines after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/data_check.h"
#include "lists/line_slips.h"

namespace mondlst {

class KeptWarnings {
 public:
  size_t size() const { return kept_.size(); }
  bool empty() const { return kept_.empty(); }

  /// Keeps a warning after those kept, or, with `index`, before the one
  /// kept at that index and those after it.
  void add(int64_t line, int32_t column, CheckTag tag, std::string_view message) {
    kept_.push_back({line, column, tag, false, text_.size(), message.size()});
    text_ += message;
  }
  void insert(size_t index, int64_t line, int32_t column, CheckTag tag, std::string_view message);
  /// Keeps an invalid-shift-jis warning by its bytes, which take less than
  /// its message: a file saved as UTF-8 may keep one for every line.
  void addInvalidBytes(int64_t line, int32_t column, const InvalidBytes& bytes);

  /// Reports the warnings kept, in their order, but for those of the tag
  /// `dropped` when `drop`, and forgets them all. Returns how many were
  /// dropped.
  int64_t release(CheckReport& report, bool drop = false,
                  CheckTag dropped = CheckTag::invalidShiftJis);

 private:
  struct Kept {
    int64_t line;
    int32_t column;
    CheckTag tag;
    bool bytes;    // an InvalidBytes in text_, not a message
    size_t start;  // of its message in text_
    size_t size;
  };
  std::vector<Kept> kept_;
  std::string text_;
  std::string message_;  // a message made from its bytes
};

}  // namespace mondlst
