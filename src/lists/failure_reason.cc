#include "lists/failure_reason.h"

#include "lists/question_list_builder.h"

namespace mondlst {

std::string shownListName(const Text& listFileName) {
  std::string name(listFileName.view());
  // The folder is ASCII, so the byte after it is a separator, never the
  // second byte of a double-byte character.
  if (name.size() > kListFolder.size() && name.starts_with(kListFolder) &&
      name[kListFolder.size()] == '\\') {
    name[kListFolder.size()] = '/';
  }
  return name;
}

std::string failureReason(const Failure& failure, std::string_view shownList) {
  if (failure.trouble() == FileTrouble::directoryMissing) {
    const std::string folder(kListFolder);
    return "cannot write " + std::string(shownList) + ": there is no " + folder +
           " directory here (make it with: mkdir " + folder + ")";
  }
  return failure.detail();
}

}  // namespace mondlst
