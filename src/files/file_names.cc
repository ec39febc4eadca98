/*
 * Derives two spellings of a file name through the path helpers; the line reader and list writer
 * open files by neither.
 */
#include "files/file_names.h"

#include "platform/platform.h"
#include "terminal/path_names.h"
#include "text/failure.h"

namespace mondlst {

std::string normaliseFileName(const Text& name) {
  if (name.empty()) raiseFailure(FailureCode::F, "empty file name");
  return paths::foldName(name.view());
}

std::string shownFileName(std::string_view name) {
  return paths::withSeparator(name, Platform::nameSeparator());
}

}  // namespace mondlst
