// Arbitrary Shift-JIS names split into components, against a second,
// plainer account of the same rules: read the name from its start, a lead
// byte and the byte after it are one character, and only a "\" or "/" that
// is a character by itself separates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/path_names.h"
#include "text/sjis_codec.h"

namespace {

using namespace mondlst;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Split {
  bool fromRoot = false;
  std::vector<std::string> components;  // still Shift-JIS
  bool endsInSeparator = false;
};

// Nothing for a name with a NUL, a lead byte without a trail, or a byte or
// code that has no character.
std::optional<Split> plainSplit(std::string_view name) {
  Split split;
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  bool drive = name.size() >= 2 && name[1] == ':' &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (drive) name.remove_prefix(2);
  split.fromRoot = !name.empty() && isSeparator(name[0]);
  std::string component;
  bool lastSeparates = false;
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<uint8_t>(name[i]);
    lastSeparates = false;
    if (b == 0) return std::nullopt;
    if (isSeparator(name[i])) {
      lastSeparates = true;
      if (!component.empty()) split.components.push_back(component);
      component.clear();
    } else if (sjis::isLeadByte(b)) {
      if (i + 1 == name.size()) return std::nullopt;
      auto trail = static_cast<uint8_t>(name[i + 1]);
      if (!sjis::isTrailByte(trail) ||
          sjis::toUnicode(static_cast<uint16_t>(b << 8 | trail)) == 0) {
        return std::nullopt;
      }
      component += name.substr(i++, 2);
    } else if (b >= 0x80 && (!sjis::isSingleByteCharacter(b) || sjis::toUnicode(b) == 0)) {
      return std::nullopt;
    } else {
      component.push_back(name[i]);
    }
  }
  if (!component.empty()) split.components.push_back(component);
  split.endsInSeparator = lastSeparates && !split.components.empty();
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  std::optional<paths::PathName> path = paths::splitName(name);
  std::optional<Split> expected = plainSplit(name);
  check(path.has_value() == expected.has_value());
  if (!path) return 0;
  check(path->fromRoot == expected->fromRoot);
  check(path->endsInSeparator == expected->endsInSeparator);
  check(path->components.size() == expected->components.size());
  for (size_t i = 0; i < path->components.size(); ++i) {
    const std::string& component = path->components[i];
    check(!component.empty());
    // A separator in a component would reach a directory the name never
    // named.
    check(component.find_first_of("\\/") == std::string::npos);
    check(component.find('\0') == std::string::npos);
    check(component == sjis::toUtf8(expected->components[i]));
  }
  return 0;
}
