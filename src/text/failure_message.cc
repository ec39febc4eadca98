/*
 * Finds a failure's console text by matching the code's letter with each message's first byte.
 */
#include "text/failure_message.h"

namespace mondlst {

Text failureMessage(FailureCode code) {
  static const Text kMessages[] = {
      Text::constant("F error "), Text::constant("E error "), Text::constant("D error "),
      Text::constant("$ error "), Text::constant("M error "),
  };
  for (const Text& message : kMessages) {
    if (message.at(0) == static_cast<uint8_t>(code)) return message;
  }
  // Reached only by a value outside the enumeration.
  return kMessages[0];
}

}  // namespace mondlst
