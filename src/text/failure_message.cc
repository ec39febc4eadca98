#include "text/failure_message.h"

namespace mondlst {

Text failureMessage(FailureCode code) {
  static const Text kMessages[] = {
      Text::constant("F error "), Text::constant("E error "), Text::constant("D error "),
      Text::constant("$ error "), Text::constant("M error "),
  };
  switch (code) {
    case FailureCode::F: return kMessages[0];
    case FailureCode::E: return kMessages[1];
    case FailureCode::D: return kMessages[2];
    case FailureCode::Dollar: return kMessages[3];
    case FailureCode::M: return kMessages[4];
  }
  return kMessages[0];
}

}  // namespace mondlst
