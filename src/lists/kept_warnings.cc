/*
 * Holds warnings back as small records, while their messages or raw bytes lie end to end in one
 * string. Records refer to that string by offset, so it may grow and move without harming them.
 */
#include "lists/kept_warnings.h"

#include <cstring>

namespace mondlst {

void KeptWarnings::insert(size_t index, int64_t line, int32_t column, CheckTag tag,
                          std::string_view message) {
  if (index == kept_.size()) {
    add(line, column, tag, message);
    return;
  }
  // The message still goes to the end of text_: the order of the records alone decides the order
  // reported. `index` must not be past size().
  Kept kept{line, column, tag, false, text_.size(), message.size()};
  text_ += message;
  kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(index), kept);
}

void KeptWarnings::addInvalidBytes(int64_t line, int32_t column, const InvalidBytes& bytes) {
  kept_.push_back({line, column, CheckTag::invalidShiftJis, true, text_.size(), sizeof bytes});
  text_.append(reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

int64_t KeptWarnings::release(CheckReport& report, bool drop, CheckTag dropped) {
  int64_t count = 0;
  for (const Kept& k : kept_) {
    if (drop && k.tag == dropped) {
      ++count;
      continue;
    }
    std::string_view text(text_.data() + k.start, k.size);
    if (k.bytes) {
      InvalidBytes bytes;
      std::memcpy(&bytes, text.data(), sizeof bytes);
      message_.clear();
      appendInvalidBytesMessage(message_, bytes);
      // This view holds only until message_ is refilled for the next record kept as bytes.
      text = message_;
    }
    report.warn(k.line, k.column, k.tag, text);
  }
  kept_.clear();
  text_.clear();
  return count;
}

}  // namespace mondlst
