#include "platform/windows_arguments.h"

#include <windows.h>

#include "platform/windows_paths.h"

namespace mondlst::windows {

std::optional<std::vector<wildcards::FolderEntry>> folderEntries(std::string_view folder) {
  // Every name, matched by the program itself: the system's own matching
  // would also take the short 8.3 names, by which "*.DAT" finds
  // "LESSON.DATA".
  std::wstring pattern = wide(folder) + L"*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // The root of an empty drive holds nothing, not even ".".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<wildcards::FolderEntry>{};
    return std::nullopt;
  }
  std::vector<wildcards::FolderEntry> entries;
  do {
    std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({utf8Of(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

std::vector<std::string> argumentsOf(std::wstring_view commandLine) {
  return wildcards::expandArguments(wildcards::splitCommandLine(utf8Of(commandLine)),
                                    folderEntries);
}

}  // namespace mondlst::windows
