/*
 * Builds the exception from its three parts and throws it.
 */
#include "text/failure.h"

namespace mondlst {

void raiseFailure(FailureCode code, std::string detail, FileTrouble trouble) {
  throw Failure(code, std::move(detail), trouble);
}

}  // namespace mondlst
