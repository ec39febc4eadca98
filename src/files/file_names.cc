#include "files/file_names.h"

#include "terminal/path_names.h"
#include "text/failure.h"

namespace mondlst {

std::string normaliseFileName(const Text& name) {
  if (name.empty()) raiseFailure(FailureCode::F, "empty file name");
  return paths::foldName(name.view());
}

}  // namespace mondlst
