// The text that a failure prints on the console.
#pragma once

#include "text/failure.h"
#include "text/text.h"

namespace mondlst {

/// The failure message: the code letter and " error ".
Text failureMessage(FailureCode code);

}  // namespace mondlst
