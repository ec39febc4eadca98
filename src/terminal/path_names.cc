#include "terminal/path_names.h"

#include <algorithm>

#include "text/sjis_codec.h"

namespace mondlst::paths {

namespace {

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the name's drive prefix "X:", or 0.
size_t drivePrefix(std::string_view name) {
  return name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':' ? 2 : 0;
}

}  // namespace

std::string foldName(std::string_view name) {
  std::string folded(name);
  uint8_t before = 0;
  for (char& c : folded) {
    auto b = static_cast<uint8_t>(c);
    if (before < 0x80 && b >= 'a' && b <= 'z') c = static_cast<char>(b - 0x20);
    before = b;
  }
  return folded;
}

std::string_view lastComponent(std::string_view name) {
  size_t start = drivePrefix(name);
  for (size_t i = start; i < name.size(); ++i) {
    auto b = static_cast<uint8_t>(name[i]);
    if (sjis::isLeadByte(b)) {
      ++i;  // its second byte may be 0x5C, which is not a separator there
    } else if (isSeparator(name[i])) {
      start = i + 1;
    }
  }
  return name.substr(start);
}

std::string withSeparator(std::string_view name, char separator) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (sjis::isLeadByte(static_cast<uint8_t>(out[i]))) {
      ++i;  // its second byte may be 0x5C, which is not a separator there
    } else if (isSeparator(out[i])) {
      out[i] = separator;
    }
  }
  return out;
}

std::optional<PathName> splitName(std::string_view name) {
  PathName path;
  if (size_t drive = drivePrefix(name)) {
    path.drive = name[0];
    name.remove_prefix(drive);
  }
  // "X:NAME" is relative to the current directory of drive X, which is the
  // process's current directory where the file tree has no drives.
  path.fromRoot = !name.empty() && isSeparator(name[0]);
  std::string component;
  auto endComponent = [&] {
    if (!component.empty()) path.components.push_back(std::move(component));
    component.clear();
  };
  // The last byte of the name may be the second byte of a character, which
  // can be 0x5C, so only scanning from the start shows whether it is a
  // separator.
  bool lastIsSeparator = false;
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<uint8_t>(name[i]);
    if (b == 0) return std::nullopt;
    lastIsSeparator = isSeparator(name[i]);
    if (lastIsSeparator) {
      endComponent();
      continue;
    }
    if (b < 0x80) {
      component.push_back(name[i]);
      continue;
    }
    char32_t cp = 0;
    if (sjis::isLeadByte(b)) {
      if (i + 1 == name.size() || !sjis::isTrailByte(static_cast<uint8_t>(name[i + 1]))) {
        return std::nullopt;
      }
      cp = sjis::toUnicode(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(name[++i])));
    } else if (sjis::isSingleByteCharacter(b)) {
      cp = sjis::toUnicode(b);
    }
    if (cp == 0) return std::nullopt;
    sjis::appendUtf8(component, cp);
  }
  path.endsInSeparator = lastIsSeparator && !path.components.empty();
  endComponent();
  return path;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

std::optional<std::string> pickEntry(std::string_view name,
                                     const std::vector<std::string>& entries) {
  const std::string* best = nullptr;
  for (const std::string& entry : entries) {
    if (entry == name) return entry;
    if (sameIgnoringAsciiCase(entry, name) && (best == nullptr || entry < *best)) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace mondlst::paths
