#include "batch/printed_warnings.h"

#include "text/control_bytes.h"
#include "text/sjis_codec.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

// A message is ASCII but for a question number that it quotes as the DATA
// file has it; only such a one needs converting and showing safely.
bool isPlainAscii(std::string_view bytes) {
  // Every byte is tested, with no early return and a byte for the result:
  // the compiler then tests many bytes at once.
  uint8_t unusual = 0;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    unusual |= static_cast<uint8_t>((b >= 0x80) | isControlByte(b));
  }
  return unusual == 0;
}

}  // namespace

PrintedWarnings::PrintedWarnings(StandardOutput& output, std::string_view given)
    : output_(output), name_(withControlPictures(given)) {}

void PrintedWarnings::warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) {
  char number[kLongestFormattedInteger];
  char* end = writeDecimal(number, line);
  line_.assign(name_);
  line_.push_back(':');
  line_.append(number, end);
  if (column > 0) {
    end = writeDecimal(number, column);
    line_.push_back(':');
    line_.append(number, end);
  }
  line_.append(": warning: ");
  if (isPlainAscii(message)) {
    line_.append(message);
  } else {
    line_.append(withControlPictures(sjis::toUtf8(message)));
  }
  line_.append(" [");
  line_.append(checkTagName(tag));
  line_.append("]\n");
  output_.put(line_);
}

}  // namespace mondlst
