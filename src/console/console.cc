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
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20) {
      // A run of printable bytes advances the count by its length at once,
      // up to the byte that fills the line.
      size_t end = i + 1;
      while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x20) ++end;
      size_t room = ch.column < ch.width ? static_cast<size_t>(ch.width - ch.column) : 1;
      size_t take = std::min(end - i, room);
      out.append(bytes.data() + i, take);
      ch.column += static_cast<int>(take);
      i += take;
      if (ch.column >= ch.width) {
        out += "\r\n";
        ch.column = 0;
      }
      continue;
    }
    out.push_back(static_cast<char>(b));
    if (b == 0x0D) {
      ch.column = 0;
    } else if (b == 0x08) {
      // Shown as a mark, which takes a cell, so that text out of a file
      // cannot move the cursor back over what was drawn.
      ++ch.column;
    }
    ++i;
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
