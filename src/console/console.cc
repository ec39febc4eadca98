#include "console/console.h"

#include <algorithm>
#include <cstdint>

#include "files/list_writer.h"
#include "platform/platform.h"
#include "text/control_bytes.h"

namespace mondlst {

constexpr size_t kLongestPrint = 16383;

void Console::putByte(uint8_t byte) {
  char c = static_cast<char>(byte);
  write(current_, std::string_view(&c, 1));
}

void Console::printText(std::string_view bytes) {
  write(current_, bytes.substr(0, std::min(bytes.size(), kLongestPrint)));
}

void Console::newLine() {
  // CR sets the count to 0 and LF leaves it; neither is printable.
  deliver(current_, "\r\n");
  of(current_).column = 0;
}

void Console::printLines(std::string_view lines, size_t longest) {
  if (lines.empty()) return;
  if (current_ == OutputChannel::listChannel &&
      list_.column + static_cast<int64_t>(longest) < list_.width) {
    listWriter_.writeBytes(lines);
    list_.column = 0;
    return;
  }
  while (!lines.empty()) {
    size_t end = lines.find("\r\n");
    printText(lines.substr(0, end));
    newLine();
    lines.remove_prefix(end + 2);
  }
}

void Console::printOnConsole(const Text& text) {
  write(OutputChannel::consoleChannel, text.view());
}

void Console::deliver(OutputChannel channel, std::string_view bytes) {
  if (channel == OutputChannel::consoleChannel) {
    platform_.fastConsoleOutput(bytes);
  } else {
    listWriter_.writeBytes(bytes);
  }
}

void Console::write(OutputChannel channel, std::string_view bytes) {
  Channel& ch = of(channel);
  // Printable bytes that do not fill the line advance the count by their
  // number at once: the usual row goes out in one piece. (Bytes with a DEL
  // go through the loop below, which counts it as a printable byte.)
  if (ch.column + static_cast<int>(bytes.size()) < ch.width && !hasControlByte(bytes)) {
    ch.column += static_cast<int>(bytes.size());
    if (!bytes.empty()) deliver(channel, bytes);
    return;
  }
  std::string& out = scratch_;
  out.clear();
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    out.push_back(c);
    if (b >= 0x20) {
      if (++ch.column >= ch.width) {
        out += "\r\n";
        ch.column = 0;
      }
    } else if (b == 0x0D) {
      ch.column = 0;
    } else if (b == 0x08) {
      // Shown as a mark, which takes a cell, so that text out of a file
      // cannot move the cursor back over what was drawn.
      ++ch.column;
    }
  }
  if (!out.empty()) deliver(channel, out);
}

void Console::clearScreen() {
  platform_.directConsoleOutput("\x1b[2J");
  console_.column = 0;
}

void Console::moveCursor(int column, int row) {
  int c = std::clamp(column + 1, 1, 99);
  int r = std::clamp(row + 1, 1, 99);
  platform_.directConsoleOutput("\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H");
  console_.column = c - 1;
}

}  // namespace mondlst
