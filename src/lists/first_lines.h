// The first line of each question number that a check has seen.
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lists/question_rows.h"

namespace mondlst {

// The line of each question number's first marker. A file holds at most
// 9,999 questions of four-digit numbers that the list counts on; those are
// found by their value, any others by their bytes.
class FirstLines {
 public:
  /// The line where `number` was seen first, taking `line` for it if it
  /// was not.
  int64_t firstOf(std::string_view number, int64_t line) {
    const char* end = number.data() + number.size();
    unsigned value = 0;
    bool digits = number.size() == kQuestionNumberBytes &&
                  std::from_chars(number.data(), end, value).ptr == end;
    if (digits && digits_ == nullptr) digits_ = std::make_unique<int64_t[]>(10000);
    int64_t& first = digits ? digits_[value] : others_[std::string(number)];
    if (first == 0) first = line;
    return first;
  }

 private:
  // 0 for a number not seen: lines start at 1. An array set to zero in one
  // go, where a vector is zeroed an element at a time in the instrumented
  // fuzz builds, which made that about half of the check of a small file;
  // and made at the first such number, since most texts checked (an
  // index, a file of no question) have none.
  std::unique_ptr<int64_t[]> digits_;
  std::unordered_map<std::string, int64_t> others_;
};

}  // namespace mondlst
