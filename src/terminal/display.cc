#include "terminal/display.h"

#include <algorithm>
#include <utility>

#include "text/control_bytes.h"
#include "text/sjis_codec.h"

namespace mondlst {

namespace {

// The widest screen that the screens were drawn for.
constexpr int kScreenColumns = 80;

enum class Parse { incomplete, clear, cursor, invalid };

// Reads the start of the program's own sequences: ESC [2J, and ESC [ row ;
// column H with one or two digits for each, 1 to 99.
Parse parseSequence(std::string_view s, int* row, int* column) {
  if (s.size() >= 2 && s[1] != '[') return Parse::invalid;
  if (s.size() <= 2) return Parse::incomplete;
  if (s.substr(2) == "2J") return Parse::clear;
  if (s.substr(2) == "2") return Parse::incomplete;
  int values[2] = {0, 0};
  int field = 0;
  size_t digits = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9' && digits < 2) {
      values[field] = values[field] * 10 + (c - '0');
      ++digits;
    } else if (c == ';' && field == 0 && digits > 0) {
      field = 1;
      digits = 0;
    } else if (c == 'H' && field == 1 && digits > 0 && i + 1 == s.size()) {
      if (values[0] == 0 || values[1] == 0) return Parse::invalid;
      *row = values[0];
      *column = values[1];
      return Parse::cursor;
    } else {
      return Parse::invalid;
    }
  }
  return Parse::incomplete;
}

std::string utf8Of(char32_t cp) {
  std::string utf8;
  sjis::appendUtf8(utf8, cp);
  return utf8;
}

}  // namespace

void Display::text(std::string_view bytes, std::string& out) {
  releaseSequence(out);
  for (char c : bytes) textByte(static_cast<uint8_t>(c), out);
}

void Display::echo(std::string_view bytes, std::string& out) {
  echoing_ = true;
  text(bytes, out);
  echoing_ = false;
}

void Display::direct(std::string_view bytes, std::string& out) {
  for (char c : bytes) directByte(static_cast<uint8_t>(c), out);
}

void Display::finish(std::string& out) {
  releaseSequence(out);
  releaseLead(out);
}

void Display::directByte(uint8_t b, std::string& out) {
  if (sequence_.empty()) {
    if (b != 0x1B) return textByte(b, out);
    // A sequence breaks a character as a line break does.
    releaseLead(out);
    sequence_.push_back('\x1b');
    return;
  }
  sequence_.push_back(static_cast<char>(b));
  int row = 0, column = 0;
  switch (parseSequence(sequence_, &row, &column)) {
    case Parse::incomplete: return;
    case Parse::clear:
      if (fits_) out += "\x1b[2J\x1b[H";
      screen_.clear();
      sequence_.clear();
      return;
    case Parse::cursor:
      column = std::min(column, kScreenColumns);
      if (fits_) out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
      screen_.moveTo(row - 1, column - 1);
      sequence_.clear();
      return;
    case Parse::invalid:
      // What came before is text after all; the byte that broke the
      // sequence may begin a new one.
      sequence_.pop_back();
      releaseSequence(out);
      return directByte(b, out);
  }
}

void Display::releaseSequence(std::string& out) {
  if (sequence_.empty()) return;
  std::string held = std::exchange(sequence_, {});
  for (char c : held) textByte(static_cast<uint8_t>(c), out);
}

void Display::releaseLead(std::string& out) {
  if (lead_ < 0) return;
  lead_ = -1;
  glyph("?", 1, out);
}

void Display::glyph(std::string_view bytes, int cells, std::string& out) {
  if (fits_) out += bytes;
  screen_.put(bytes, cells);
}

void Display::control(char c, std::string& out) {
  if (fits_) out.push_back(c);
  if (c == '\r') screen_.carriageReturn();
  if (c == '\n') screen_.lineFeed();
  if (c == '\b') screen_.backspace();
}

void Display::setWindow(int columns, int rows) {
  fits_ = columns >= KeptScreen::kColumns && rows >= KeptScreen::kRows;
}

void Display::show(std::string& out) {
  if (fits_) {
    screen_.paint(out);
    return;
  }
  // Both lines fit in 40 columns; the cursor is left below them, so that
  // the shell's prompt starts on a fresh line if the run ends meanwhile.
  static constexpr std::string_view kNotice =
      "端末を 80×25 以上にして下さい。\r\n"
      "Please make the terminal at least 80×25.\r\n";
  out += "\x1b[2J\x1b[H";
  out += encoding_ == TerminalEncoding::shiftJis ? sjis::fromUtf8(kNotice) : std::string(kNotice);
}

void Display::textByte(uint8_t b, std::string& out) {
  bool sjisTerminal = encoding_ == TerminalEncoding::shiftJis;
  if (lead_ >= 0) {
    auto lead = static_cast<uint8_t>(lead_);
    if (sjis::isTrailByte(b)) {
      lead_ = -1;
      char32_t cp = sjis::toUnicode(static_cast<uint16_t>(lead << 8 | b));
      if (cp == 0) {
        glyph("?", 1, out);
        glyph("?", 1, out);
      } else if (sjisTerminal) {
        const char bytes[] = {static_cast<char>(lead), static_cast<char>(b)};
        glyph(std::string_view(bytes, 2), 2, out);
      } else {
        glyph(utf8Of(cp) + (sjis::cellWidth(cp) == 1 ? " " : ""), 2, out);
      }
      return;
    }
    // The lead byte shows as a "?" and `b` stands on its own: a CR
    // LF that splits a character still breaks the line.
    releaseLead(out);
  }
  if (b == '\r' || b == '\n' || (b == '\b' && echoing_)) {
    control(static_cast<char>(b), out);
  } else if (isControlByte(b)) {
    glyph(sjisTerminal ? "?" : utf8Of(controlPicture(b)), 1, out);
  } else if (b < 0x80 || (sjisTerminal && sjis::isSingleByteCharacter(b))) {
    const char c = static_cast<char>(b);
    glyph(std::string_view(&c, 1), 1, out);
  } else if (sjis::isLeadByte(b)) {
    lead_ = b;
  } else if (sjis::isSingleByteCharacter(b)) {
    glyph(utf8Of(sjis::toUnicode(b)), 1, out);
  } else {
    glyph("?", 1, out);
  }
}

}  // namespace mondlst
