#include "lists/line_slips.h"

#include "text/sjis_codec.h"

namespace mondlst {

namespace {

// "a space", "3 spaces", "a tab", "2 spaces and a tab".
std::string blanksNamed(size_t spaces, size_t tabs) {
  auto counted = [](size_t count, const char* one, const char* many) {
    return count == 1 ? std::string(one) : std::to_string(count) + many;
  };
  std::string named;
  if (spaces > 0) named = counted(spaces, "a space", " spaces");
  if (spaces > 0 && tabs > 0) named += " and ";
  if (tabs > 0) named += counted(tabs, "a tab", " tabs");
  return named;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The spaces and tabs of `text`, all of it when `whole`, else those that
// end it; false when `whole` and something else is among them.
bool countBlanks(std::string_view text, bool whole, size_t* spaces, size_t* tabs) {
  *spaces = *tabs = 0;
  for (size_t i = text.size(); i > 0; --i) {
    char c = text[i - 1];
    if (!isBlank(c)) return !whole;
    ++(c == ' ' ? *spaces : *tabs);
  }
  return true;
}

// At most this many characters of a line are quoted, then "...".
constexpr int32_t kQuotedCharacters = 16;

std::string quoted(std::string_view text) {
  size_t end = 0;
  int32_t characters = 0;
  while (end < text.size() && characters < kQuotedCharacters) {
    end += sjis::isLeadByte(static_cast<uint8_t>(text[end])) && end + 1 < text.size() ? 2 : 1;
    ++characters;
  }
  return "\"" + std::string(text.substr(0, end)) + (end < text.size() ? "...\"" : "\"");
}

// The full-width forms, in Shift-JIS.
constexpr std::string_view kFullWidthQuestion = "\x82\x70\x81\x94";  // Ｑ＃
constexpr std::string_view kFullWidthAnswer = "\x82\x60\x81\x94";    // Ａ＃

// A byte as 0x and two hexadecimal digits.
void appendHex(std::string& to, char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto b = static_cast<uint8_t>(byte);
  to += {'0', 'x', kDigits[b >> 4], kDigits[b & 15]};
}

}  // namespace

int32_t columnOf(std::string_view line, size_t at) {
  int32_t column = 1;
  for (size_t i = 0; i < at && i < line.size(); ++column) {
    i += sjis::isLeadByte(static_cast<uint8_t>(line[i])) ? 2 : 1;
  }
  return column;
}

std::string markerLikeMessage(std::string_view line) {
  size_t spaces = 0, tabs = 0, at = 0;
  for (; at < line.size() && isBlank(line[at]); ++at) ++(line[at] == ' ' ? spaces : tabs);
  std::string_view rest = line.substr(at);
  char kind = 0;
  std::string form;
  if (rest.size() >= 2 && rest[1] == '#' && (rest[0] | 0x30) == 'q') {
    // "Q", "A", "q" and "a" differ in the bits of 0x30.
    bool lower = rest[0] == 'q' || rest[0] == 'a';
    if (at == 0 && !lower) return {};  // a marker, or a line that not-a-marker names
    kind = rest[0] == 'Q' || rest[0] == 'q' ? 'Q' : 'A';
    form = "\"" + std::string(rest.substr(0, 2)) + "\"" + (lower ? ", in lower case" : "");
  } else if (rest.starts_with(kFullWidthQuestion) || rest.starts_with(kFullWidthAnswer)) {
    kind = rest.starts_with(kFullWidthQuestion) ? 'Q' : 'A';
    form = "the full-width \"" + std::string(rest.substr(0, 4)) + "\"";
  } else {
    return {};
  }
  std::string message = "starts with ";
  if (at > 0) message += blanksNamed(spaces, tabs) + " before ";
  message += form;
  message += kind == 'Q' ? ": it is read as text; a question marker starts with \"Q#\""
                         : ": it is read as text; an answer marker starts with \"A#\"";
  return message + " at the line's first byte";
}

std::string notAMarkerMessage(std::string_view line, int32_t* column) {
  bool question = line[0] == 'Q';
  std::string message = question ? "starts with \"Q#\" but " : "starts with \"A#\" but ";
  size_t spaces = 0, tabs = 0;
  // The "#" after "Q#" or "A#", if any, is where the marker was meant to end.
  size_t hash = line.find_last_of('#');
  if (hash >= 2) {
    std::string_view rest = line.substr(hash + 1);
    *column = columnOf(line, hash + 1);
    if (countBlanks(rest, true, &spaces, &tabs)) {
      message += "ends in " + blanksNamed(spaces, tabs) + " after its last \"#\"";
    } else {
      message += "has " + quoted(rest) + " after its last \"#\"";
    }
  } else {
    *column = 0;
    countBlanks(line, false, &spaces, &tabs);
    message += spaces + tabs > 0 ? "ends in " + blanksNamed(spaces, tabs) + ", not \"#\""
                                 : std::string("does not end with \"#\"");
  }
  return message + ": it is read as text, not as " +
         (question ? "a question marker" : "an answer marker");
}

void appendInvalidBytesMessage(std::string& to, const InvalidBytes& bytes) {
  to += bytes.pair ? "bytes " : "byte ";
  appendHex(to, bytes.first);
  if (bytes.pair) {
    to += ' ';
    appendHex(to, bytes.second);
  }
  to += " at byte " + std::to_string(bytes.at + 1) + " of the line";
  bool lead = sjis::isLeadByte(static_cast<uint8_t>(bytes.first));
  to += bytes.pair ? " are no Shift-JIS character"
        : lead     ? " begins a double-byte character that has no second byte"
                   : " is no Shift-JIS character";
}

}  // namespace mondlst
