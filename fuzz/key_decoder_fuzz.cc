// Arbitrary terminal bytes, with pauses between them, through the key decoder
// and into typed lines.
//
// The first byte picks the terminal's encoding and whether LF ends a line.
// The rest is records: a head byte, whose low four bits + 1 is how many
// bytes follow to be typed and whose high four bits, times 4 ms, is a pause
// after them (none for 0).
//
// A decoder that has settled a key on a pause holds nothing, as a new one
// does; so the keys of the whole run must be those of fresh decoders fed the
// stretches between such pauses in one go, each stretch ended as by end of
// input. Pauses too short to settle anything must change nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/line_editor.h"
#include "text/sjis_codec.h"

namespace {

using namespace mondlst;
using std::chrono::milliseconds;

void check(bool ok) {
  if (!ok) std::abort();
}

// Every key must carry what direct console input can hand out a byte at a
// time: never nothing, and a double-byte character only as a whole one.
void checkKey(const KeyEvent& event) {
  const std::string& b = event.bytes;
  check(!b.empty());
  auto first = static_cast<uint8_t>(b[0]);
  switch (event.key) {
    case Key::character:
      if (b.size() == 1) {
        check(sjis::isSingleByteCharacter(first));
      } else {
        check(b.size() == 2 && sjis::isLeadByte(first) &&
              sjis::isTrailByte(static_cast<uint8_t>(b[1])));
        check(sjis::toUnicode(static_cast<uint16_t>(first << 8 | static_cast<uint8_t>(b[1]))) != 0);
      }
      break;
    case Key::control:
      check(b.size() == 1 && first < 0x20 && first != 0x1B && first != 0x08);
      break;
    case Key::backspace:
    case Key::left: check(b == "\x08"); break;
    case Key::escape: check(b == "\x1b"); break;
    case Key::up: check(b == "\x0b"); break;
    case Key::down: check(b == "\x0a"); break;
    case Key::right: check(b == "\x0c"); break;
    default: check(b.size() == 1 && b[0] == '\0'); break;
  }
}

// Appends to `keys` those of a fresh decoder fed `bytes` in one go.
void decodeInOneGo(TerminalEncoding encoding, std::string_view bytes, std::vector<KeyEvent>& keys) {
  KeyDecoder decoder(encoding);
  for (char c : bytes) decoder.add(static_cast<uint8_t>(c));
  decoder.end();
  check(!decoder.holding());
  while (auto key = decoder.take()) keys.push_back(std::move(*key));
}

// True when `line` is whole Shift-JIS characters, read from its start.
bool wholeCharacters(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (sjis::isLeadByte(static_cast<uint8_t>(line[i]))) {
      if (i + 1 == line.size()) return false;
      ++i;
    }
  }
  return true;
}

// The cells that the echo of typed lines paints, one per byte, from the
// column where the line began.
struct EchoScreen {
  std::string cells;
  size_t cursor = 0;

  void apply(std::string_view echo) {
    for (char c : echo) {
      if (c == '\b') {
        check(cursor > 0);  // the echo never steps back past the line's start
        --cursor;
      } else if (c == '\r') {
        cells.clear();
        cursor = 0;
      } else {
        if (cursor == cells.size()) cells.push_back(c);
        cells[cursor++] = c;
      }
    }
  }
  // What shows: the line up to the cursor and only blanks after it.
  void checkShows(std::string_view line) const {
    check(std::string_view(cells).substr(0, cursor) == line);
    for (size_t i = cursor; i < cells.size(); ++i) check(cells[i] == ' ');
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TerminalEncoding encoding = data[0] & 1 ? TerminalEncoding::shiftJis : TerminalEncoding::utf8;
  bool lineFeedEndsLine = data[0] & 2;
  // Lines of at most 0 to 63 bytes; the size changes from line to line so
  // that a line brought back can be longer than the one it goes into.
  size_t capacityStep = data[0] >> 2;

  KeyDecoder decoder(encoding);
  std::vector<KeyEvent> keys;
  auto collect = [&] {
    while (auto key = decoder.take()) keys.push_back(std::move(*key));
  };
  std::vector<KeyEvent> expected;
  std::string stretch;  // typed since the last pause that settled a key
  auto endStretch = [&] {
    decodeInOneGo(encoding, stretch, expected);
    stretch.clear();
  };

  for (size_t at = 1; at < size;) {
    uint8_t head = data[at++];
    size_t count = (head & 0x0F) + 1;
    for (; count > 0 && at < size; --count, ++at) {
      decoder.add(data[at]);
      stretch.push_back(static_cast<char>(data[at]));
    }
    collect();
    if (head >> 4 == 0) continue;
    milliseconds pause((head >> 4) * 4);
    bool held = decoder.holding();
    milliseconds left = decoder.timeLeft();
    if (held) check(left > milliseconds(0) && left <= KeyDecoder::kEscapeTimeout);
    decoder.timeout(pause);
    if (!held) {
      check(!decoder.holding());
      continue;
    }
    if (pause >= left) {
      check(!decoder.holding());
      collect();
      endStretch();
    } else {
      check(decoder.holding() && decoder.timeLeft() == left - pause);
    }
  }
  decoder.end();
  check(!decoder.holding());
  collect();
  endStretch();
  check(keys == expected);
  for (const KeyEvent& key : keys) checkKey(key);

  // No byte that is a key by itself is ever swallowed: each control byte is
  // its own key, each 0x08 and 0x7F a Backspace, and each ESC begins one key.
  // A character key of one byte stands for that byte in the input, except
  // that U+00A5 and U+203E typed in UTF-8 become 0x5C and 0x7E, and the
  // half-width katakana typed in UTF-8 are bytes that were never typed.
  size_t typed[256] = {}, got[256] = {}, escapes = 0, backspaces = 0;
  for (size_t at = 1; at < size;) {
    size_t count = (data[at++] & 0x0F) + 1;
    for (; count > 0 && at < size; --count, ++at) ++typed[data[at]];
  }
  for (const KeyEvent& key : keys) {
    auto first = static_cast<uint8_t>(key.bytes[0]);
    if (key.key == Key::control || (key.key == Key::character && key.bytes.size() == 1)) {
      ++got[first];
    } else if (key.key == Key::backspace) {
      ++backspaces;
    } else if (key.key != Key::character && key.key != Key::unrepresentable) {
      ++escapes;
    }
  }
  check(escapes == typed[0x1B]);
  check(backspaces == typed[0x08] + typed[0x7F]);
  for (int b = 0; b < 0x20; ++b) {
    if (b != 0x08 && b != 0x1B) check(got[b] == typed[b]);
  }
  int past = encoding == TerminalEncoding::utf8 ? 0x80 : 0x100;
  for (int b = 0x20; b < past; ++b) {
    if (b != 0x5C && b != 0x7E) check(got[b] <= typed[b]);
  }

  // The keys into typed lines, each line starting with the last one as the
  // line that Up and F3 bring back.
  std::string lastLine;
  size_t lines = 0;
  auto capacityOf = [&](size_t n) { return (capacityStep * (n + 1)) % 64; };
  LineEditor editor(capacityOf(lines), lastLine, lineFeedEndsLine);
  EchoScreen screen;
  for (const KeyEvent& key : keys) {
    bool done = editor.feed(key);
    check(done == editor.finished());
    screen.apply(editor.takeEcho());
    check(editor.line().size() <= capacityOf(lines));
    check(wholeCharacters(editor.line()));
    if (!done) {
      screen.checkShows(editor.line());
      continue;
    }
    check(screen.cursor == 0);  // the line's end is echoed as CR
    lastLine = editor.line();
    ++lines;
    editor = LineEditor(capacityOf(lines), lastLine, lineFeedEndsLine);
    screen = EchoScreen{};
  }
  return 0;
}
