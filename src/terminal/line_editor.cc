#include "terminal/line_editor.h"

#include <utility>

#include "text/sjis_codec.h"

namespace mondlst {

namespace {

// Moves back over `cells` cells, blanks them and moves back again.
void appendErase(std::string& echo, size_t cells) {
  echo.append(cells, '\b');
  echo.append(cells, ' ');
  echo.append(cells, '\b');
}

}  // namespace

bool LineEditor::feed(const KeyEvent& key) {
  if (finished_) return true;
  switch (key.key) {
    case Key::character: append(key.bytes); break;
    case Key::control:
      if (key.bytes == "\r" || (lineFeedEndsLine_ && key.bytes == "\n")) {
        echo_.push_back('\r');
        finished_ = true;
      }
      break;
    case Key::backspace:
      if (!line_.empty()) {
        size_t length = lastCharacterLength();
        line_.resize(line_.size() - length);
        appendErase(echo_, length);
      }
      break;
    case Key::escape: eraseAll(); break;
    case Key::up:
    case Key::f3: {
      // With no line typed yet there is nothing to bring back, and what is
      // being typed stays.
      if (template_.empty()) break;
      eraseAll();
      std::string_view rest = template_;
      while (!rest.empty()) {
        size_t length = sjis::isLeadByte(static_cast<uint8_t>(rest[0])) && rest.size() > 1 ? 2 : 1;
        if (line_.size() + length > capacity_) break;
        append(rest.substr(0, length));
        rest.remove_prefix(length);
      }
      break;
    }
    default:
      // Left, Right, Down, other sequences and characters that Shift-JIS
      // lacks change nothing.
      break;
  }
  return finished_;
}

std::string LineEditor::takeEcho() { return std::exchange(echo_, {}); }

void LineEditor::append(std::string_view character) {
  // A double-byte character that does not fit whole is refused, not split.
  if (line_.size() + character.size() > capacity_) return;
  line_ += character;
  echo_ += character;
}

void LineEditor::eraseAll() {
  appendErase(echo_, line_.size());
  line_.clear();
}

size_t LineEditor::lastCharacterLength() const {
  // Lead bytes can only be recognised by scanning from the start, since a
  // trail byte can have any value that a lead byte has.
  size_t i = 0, last = 0;
  while (i < line_.size()) {
    last = i;
    i += sjis::isLeadByte(static_cast<uint8_t>(line_[i])) && i + 1 < line_.size() ? 2 : 1;
  }
  return line_.size() - last;
}

}  // namespace mondlst
