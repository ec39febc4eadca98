// Turns what the program prints into what the terminal is sent.
//
// The program prints Shift-JIS bytes for an 80-column console on which each
// byte takes one cell, and two escape sequences of its own (clear, cursor).
// The converter keeps that picture on today's terminals:
//   - on a UTF-8 terminal Shift-JIS is converted; a double-byte character
//     that the terminal shows one cell wide is followed by a space, so that
//     it keeps its two cells;
//   - a byte that does not convert shows as "?", one per byte;
//   - control bytes other than CR and LF show as a one-cell mark, so that
//     an ESC or a BS out of a file's contents never reaches the terminal;
//     only the echo of a typed line moves the cursor back with BS;
//   - ESC [2J is followed by ESC [H, since today's terminals do not home the
//     cursor on clearing; a cursor column past 80 is sent as 80.
// What it sends is also kept, as the cells of an 80x25 screen, so that the
// screen can be shown again whole; in a window smaller than that, nothing
// of the screen is sent, only a notice that asks for a larger window, and
// the screen is shown once it fits again.
// Pure: it appends to a string and keeps its state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/kept_screen.h"
#include "terminal/terminal_encoding.h"

namespace mondlst {

class Display {
 public:
  explicit Display(TerminalEncoding encoding) : encoding_(encoding) {}

  /// Fast console output: `bytes` are text. A lead byte at the end waits for
  /// the first byte of the next call.
  void text(std::string_view bytes, std::string& out);

  /// The echo of a typed line: text, but a BS moves the cursor back, as the
  /// line editor erases a character with BS SP BS.
  void echo(std::string_view bytes, std::string& out);

  /// Direct console output: the program's escape sequences pass, even when
  /// they arrive a byte at a time; any other byte is taken as text.
  void direct(std::string_view bytes, std::string& out);

  /// Gives up whatever is held (a lead byte, the start of a sequence) as
  /// text, for the end of the run.
  void finish(std::string& out);

  /// True when the cursor is at the start of a line, as far as the bytes
  /// sent tell.
  bool atLineStart() const { return !fits_ || screen_.atLineStart(); }

  /// The terminal's window has `columns` and `rows`. Until show(), nothing
  /// is sent for it.
  void setWindow(int columns, int rows);
  /// Whether the window holds the whole screen (80x25 or more).
  bool fits() const { return fits_; }
  /// Shows the screen anew, whatever the terminal holds now: the kept
  /// screen whole with the cursor where it was, or the notice when the
  /// window is too small.
  void show(std::string& out);

 private:
  void textByte(uint8_t b, std::string& out);
  void directByte(uint8_t b, std::string& out);
  void releaseLead(std::string& out);
  void releaseSequence(std::string& out);
  void glyph(std::string_view bytes, int cells, std::string& out);
  void control(char c, std::string& out);

  TerminalEncoding encoding_;
  int lead_ = -1;         // a lead byte waiting for its trail
  std::string sequence_;  // the start of an escape sequence of direct output
  bool echoing_ = false;
  KeptScreen screen_;
  bool fits_ = true;
};

}  // namespace mondlst
