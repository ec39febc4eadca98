#include "terminal/wildcards.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace mondlst::wildcards {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isWildcard(char c) { return c == '*' || c == '?'; }

// The code point of the UTF-8 sequence at `s[*at]`, which is passed. A
// byte that begins no sequence stands for itself: the system's names are
// well formed, and a stray byte must still match only itself.
char32_t nextCodePoint(std::string_view s, size_t* at) {
  auto lead = static_cast<uint8_t>(s[*at]);
  ++*at;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0 && *at < s.size(); --extra, ++*at) {
    auto b = static_cast<uint8_t>(s[*at]);
    if ((b & 0xC0) != 0x80) break;
    cp = cp << 6 | (b & 0x3F);
  }
  return cp;
}

char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0xE0) return c;
  if ((c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x3C2) return 0x3A3;  // the final sigma
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x2170 && c <= 0x217F) return c - 0x10;  // the small Roman numerals
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

std::u32string foldedCodePoints(std::string_view s) {
  std::u32string out;
  for (size_t at = 0; at < s.size();) out.push_back(upper(nextCodePoint(s, &at)));
  return out;
}

std::u16string foldedUnits(std::string_view s) {
  std::u16string out;
  for (char32_t c : foldedCodePoints(s)) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

// "*" and "?" over folded code points; a star that fails to match is
// tried again one character further on, from the latest star only, which
// is enough since an earlier star can only cover what a later one can.
bool matchFolded(std::u32string_view pattern, std::u32string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::u32string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      star = p++;
      starName = n;
    } else if (star != std::u32string_view::npos) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// The length of the folder part of an argument: up to its last separator,
// or its drive prefix.
size_t folderLength(std::string_view text) {
  size_t separator = text.find_last_of("\\/");
  if (separator != std::string_view::npos) return separator + 1;
  bool drive = text.size() >= 2 && text[1] == ':' &&
               ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  return drive ? 2 : 0;
}

void expandInto(const Argument& argument, const FolderLister& list, std::vector<std::string>& out) {
  std::string_view text = argument.text;
  size_t folder = folderLength(text);
  std::string_view pattern = text.substr(folder);
  bool expands = !argument.quotedWildcard && text != "/?" &&
                 std::any_of(pattern.begin(), pattern.end(), isWildcard) &&
                 std::none_of(text.begin(), text.begin() + folder, isWildcard);
  std::vector<std::string> names;
  std::optional<std::vector<FolderEntry>> entries;
  if (expands) entries = list(text.substr(0, folder));
  if (entries) {
    for (const FolderEntry& entry : *entries) {
      if (!entry.directory && matches(pattern, entry.name)) names.push_back(entry.name);
    }
  }
  if (names.empty()) {
    out.push_back(argument.text);
    return;
  }
  std::sort(names.begin(), names.end(), comesBefore);
  for (const std::string& name : names) out.push_back(std::string(text.substr(0, folder)) + name);
}

// The program's name: up to a blank, or a quoted part that may hold them,
// taken without escapes.
size_t splitProgramName(std::string_view line, std::string& name) {
  if (!line.empty() && line[0] == '"') {
    size_t close = std::min(line.find('"', 1), line.size());
    name = line.substr(1, close - 1);
    return std::min(close + 1, line.size());
  }
  size_t at = std::min(line.find_first_of(" \t"), line.size());
  name = line.substr(0, at);
  return at;
}

}  // namespace

std::vector<Argument> splitCommandLine(std::string_view line) {
  std::vector<Argument> arguments;
  if (line.empty()) return arguments;
  arguments.emplace_back();
  size_t at = splitProgramName(line, arguments.back().text);
  // 1 inside a quoted part, 0 outside; within a run of quotes it counts on
  // to 3, which is a literal quote.
  int quotes = 0;
  size_t backslashes = 0;
  Argument* current = nullptr;
  while (at < line.size()) {
    char c = line[at++];
    if (isBlank(c) && quotes == 0) {
      current = nullptr;
      backslashes = 0;
      continue;
    }
    if (current == nullptr) current = &arguments.emplace_back();
    std::string& text = current->text;
    if (c != '"') {
      backslashes = c == '\\' ? backslashes + 1 : 0;
      text.push_back(c);
      if (isWildcard(c) && quotes != 0) current->quotedWildcard = true;
      continue;
    }
    // The backslashes before a quote are halved; an odd one out makes
    // the quote literal.
    text.resize(text.size() - (backslashes + 1) / 2);
    if (backslashes % 2 == 1) {
      text.push_back('"');
    } else {
      ++quotes;
    }
    backslashes = 0;
    for (; at < line.size() && line[at] == '"'; ++at) {
      if (++quotes == 3) {
        text.push_back('"');
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  return arguments;
}

bool matches(std::string_view pattern, std::string_view name) {
  std::u32string p = foldedCodePoints(pattern);
  std::u32string n = foldedCodePoints(name);
  return matchFolded(p, n) ||
         (p.ends_with(U".*") && matchFolded(std::u32string_view(p).substr(0, p.size() - 2), n));
}

bool comesBefore(std::string_view a, std::string_view b) {
  return std::pair(foldedUnits(a), a) < std::pair(foldedUnits(b), b);
}

std::vector<std::string> expandArguments(const std::vector<Argument>& arguments,
                                         const FolderLister& list) {
  std::vector<std::string> out;
  if (arguments.empty()) return out;
  out.push_back(arguments[0].text);
  for (size_t i = 1; i < arguments.size(); ++i) expandInto(arguments[i], list, out);
  return out;
}

}  // namespace mondlst::wildcards
