#include "terminal/display.h"

#include <algorithm>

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

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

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
    case Parse::incomplete:
      return;
    case Parse::clear:
      out += "\x1b[2J\x1b[H";
      column_ = 0;
      sequence_.clear();
      return;
    case Parse::cursor:
      column = std::min(column, kScreenColumns);
      out += "\x1b[";
      appendNumber(out, row);
      out.push_back(';');
      appendNumber(out, column);
      out.push_back('H');
      column_ = column - 1;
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
  std::string held;
  held.swap(sequence_);
  for (char c : held) textByte(static_cast<uint8_t>(c), out);
}

void Display::releaseLead(std::string& out) {
  if (lead_ < 0) return;
  lead_ = -1;
  placeholder(out);
}

void Display::placeholder(std::string& out) {
  out.push_back('?');
  ++column_;
}

void Display::textByte(uint8_t b, std::string& out) {
  if (lead_ >= 0) {
    auto lead = static_cast<uint8_t>(lead_);
    if (sjis::isTrailByte(b)) {
      lead_ = -1;
      char32_t cp = sjis::toUnicode(static_cast<uint16_t>(lead << 8 | b));
      if (cp == 0) {
        placeholder(out);
        placeholder(out);
      } else if (encoding_ == TerminalEncoding::shiftJis) {
        out.push_back(static_cast<char>(lead));
        out.push_back(static_cast<char>(b));
        column_ += 2;
      } else {
        sjis::appendUtf8(out, cp);
        if (sjis::cellWidth(cp) == 1) out.push_back(' ');
        column_ += 2;
      }
      return;
    }
    // The lead byte shows as a placeholder and `b` stands on its own: a CR
    // LF that splits a character still breaks the line.
    releaseLead(out);
  }
  if (b == '\r') {
    out.push_back('\r');
    column_ = 0;
  } else if (b == '\n') {
    out.push_back('\n');
  } else if (b == '\b' && echoing_) {
    out.push_back('\b');
    column_ = std::max(0, column_ - 1);
  } else if (b < 0x20 || b == 0x7F) {
    if (encoding_ == TerminalEncoding::shiftJis) {
      out.push_back('?');
    } else {
      // The control pictures, U+2400 to U+241F and U+2421 for DEL: one cell
      // wide in every terminal.
      sjis::appendUtf8(out, b == 0x7F ? char32_t{0x2421} : char32_t{0x2400} + b);
    }
    ++column_;
  } else if (b < 0x80) {
    out.push_back(static_cast<char>(b));
    ++column_;
  } else if (sjis::isLeadByte(b)) {
    lead_ = b;
  } else if (sjis::isSingleByteCharacter(b)) {
    if (encoding_ == TerminalEncoding::shiftJis) {
      out.push_back(static_cast<char>(b));
    } else {
      sjis::appendUtf8(out, sjis::toUnicode(b));
    }
    ++column_;
  } else {
    placeholder(out);
  }
}

}  // namespace mondlst
