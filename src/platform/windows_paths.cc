/*
 * Builds the UTF-16 names that system calls take and looks up how the disk spells an existing one.
 * To create a file, systemName gives the parent directory, joinName adds the last component, and
 * entryOf's spelling then replaces it.
 */
#include "platform/windows_paths.h"

#include <windows.h>

namespace mondlst::windows {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // UTF-16 never needs more units than UTF-8 has bytes (three bytes make one unit, four make two),
  // so one call is enough.
  std::wstring out(utf8.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string utf8Of(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring systemName(const paths::PathName& path, size_t count) {
  std::wstring name;
  if (path.drive != 0) {
    name.push_back(static_cast<wchar_t>(path.drive));
    name.push_back(L':');
  }
  if (path.fromRoot) name.push_back(L'\\');
  // `count` must not exceed the number of components.
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) name.push_back(L'\\');
    name += wide(path.components[i]);
  }
  // "X:" alone is the current directory of drive X already.
  if (name.empty()) name = L".";
  return name;
}

std::wstring joinName(const std::wstring& dir, const std::wstring& name) {
  if (dir == L".") return name;
  // "C:" and "A" make "C:A", in the drive's current directory; a separator would move it to the
  // root, "C:\A".
  if (dir.back() == L'\\' || dir.back() == L':') return dir + name;
  return dir + L"\\" + name;
}

std::optional<Entry> entryOf(const std::wstring& name) {
  // FindFirstFileW takes these as wildcards and could find another file; no
  // Windows file name can contain them.
  if (name.find_first_of(L"*?") != std::wstring::npos) return std::nullopt;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  // cFileName is the last component alone, so callers join it to the directory again.
  return Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

}  // namespace mondlst::windows
