// Screen output and the writing of the list file, through two channels that
// count columns and break lines by themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/list_writer.h"
#include "text/text.h"

namespace mondlst {

class Platform;

enum class OutputChannel { consoleChannel, listChannel };

class Console {
 public:
  /// The console channel goes to `platform`'s fast output, the list channel
  /// to `listWriter`.
  Console(Platform& platform, ListWriter& listWriter)
      : platform_(platform), listWriter_(listWriter) {}

  void selectChannel(OutputChannel channel) { current_ = channel; }
  OutputChannel currentChannel() const { return current_; }
  void setLineWidth(OutputChannel channel, int width) { of(channel).width = width; }

  /// Writes one byte on the current channel.
  void putByte(uint8_t byte);
  /// Writes the bytes of `text` on the current channel (at most 16,383).
  void printText(const Text& text) { printText(text.view()); }
  /// The same for bytes that are not held as a text.
  void printText(std::string_view bytes);
  /// Writes CR LF on the current channel.
  void newLine();
  /// Lines that each end in CR LF already and hold no CR or LF before it,
  /// printed as printText and newLine would print them one by one: in one
  /// piece when none of them (at most `longest` bytes before its CR LF) can
  /// break.
  void printLines(std::string_view lines, size_t longest);
  /// Writes on the console channel whatever the current channel.
  void printOnConsole(const Text& text);

  /// Clears the screen (ESC [2J, straight to the console).
  void clearScreen();
  /// Places the cursor at a 0-based column and row (ESC [ row ; col H,
  /// straight to the console). Values outside the screen are held to 1..99
  /// in the sequence.
  void moveCursor(int column, int row);

  int columnCount(OutputChannel channel) const { return of(channel).column; }
  void setColumnCount(OutputChannel channel, int column) { of(channel).column = column; }

 private:
  struct Channel {
    int column = 0;
    int width = 80;
  };
  Channel& of(OutputChannel c) { return c == OutputChannel::consoleChannel ? console_ : list_; }
  const Channel& of(OutputChannel c) const {
    return c == OutputChannel::consoleChannel ? console_ : list_;
  }
  void write(OutputChannel channel, std::string_view bytes);
  void deliver(OutputChannel channel, std::string_view bytes);

  Platform& platform_;
  ListWriter& listWriter_;
  Channel console_;
  Channel list_;
  OutputChannel current_ = OutputChannel::consoleChannel;
  std::string scratch_;
};

}  // namespace mondlst
