#include "lists/failure_reason.h"

#include "lists/question_list_builder.h"

namespace mondlst {

std::string failureReason(const Failure& failure, std::string_view shownList) {
  const std::string folder(kListFolder);
  if (failure.trouble() == FileTrouble::directoryMissing) {
    return "cannot write " + std::string(shownList) + ": there is no " + folder +
           " directory here (make it with: mkdir " + folder + ")";
  }
  if (failure.trouble() == FileTrouble::notADirectory) {
    // mkdir would fail on the file, so no command is offered.
    return "cannot write " + std::string(shownList) + ": " + folder +
           " is not a directory (it is a file)";
  }
  return failure.detail();
}

}  // namespace mondlst
