#include "console/keyboard.h"

#include <array>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "platform/platform.h"
#include "text/failure_message.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

// Key bytes as one-byte constant texts, which take nothing from the text
// space.
const Text& byteText(uint8_t b) {
  static const auto* texts = [] {
    auto* a = new std::array<Text, 256>;
    for (size_t i = 1; i < 256; ++i) {
      char c = static_cast<char>(i);
      (*a)[i] = Text::constant(std::string_view(&c, 1));
    }
    return a;
  }();
  return (*texts)[b];
}

// The key name of each byte, covering two keyboards: the PC-9800 cursor
// keys send one control byte, and the IBM PC arrows send 0 and a letter
// code, so "H", "P", "K" and "M" double as the arrows.
const Text* nameOfByte(uint8_t b) {
  const KeyNames& k = keyNames();
  if (b >= '0' && b <= '9') return &k.digit[b - '0'];
  const std::pair<std::string_view, const Text*> keys[] = {
      {"\r", &k.enter}, {" ", &k.space}, {"Mm\f", &k.m},     {"PNn\n", &k.n}, {"HBb\v", &k.b},
      {"KVv\b", &k.v},  {"Ff", &k.f},    {"\033Ee", &k.esc}, {"Yy", &k.y}};
  for (const auto& [bytes, name] : keys) {
    if (bytes.find(static_cast<char>(b)) != std::string_view::npos) return name;
  }
  return nullptr;
}

}  // namespace

const KeyNames& keyNames() {
  static const KeyNames* names = [] {
    auto c = [](std::string_view name) { return Text::constant(name); };
    auto* k = new KeyNames{c("Enter"), c("Space"), c("M"),   c("N"), c("B"),
                           c("V"),     c("F"),     c("Esc"), c("Y"), {}};
    for (uint8_t i = 0; i < 10; ++i) k->digit[i] = byteText(static_cast<uint8_t>('0' + i));
    return k;
  }();
  return *names;
}

void Keyboard::waitForKey() {
  if (!platform_.keyboardStatus(true)) throw InputEnded();
}

Text Keyboard::pollKey() {
  std::optional<uint8_t> key = platform_.directConsoleInput();
  if (!key || *key == 0) return Text();
  return byteText(*key);
}

Text Keyboard::readKeyName() {
  for (;;) {
    waitForKey();
    Text key = pollKey();
    if (const Text* name = nameOfByte(static_cast<uint8_t>(firstByte(key)))) return *name;
  }
}

void Keyboard::drainKeys() {
  while (!pollKey().empty()) {
  }
}

Text Keyboard::readLine() {
  static const Text kPrompt = Text::constant("? ");
  static const Text kLineFeed = Text::constant("\n");
  for (;;) {
    try {
      console_.printOnConsole(kPrompt);
      char typed[kLongestTypedLine + 1];
      long count = platform_.bufferedKeyboardInput(typed, kLongestTypedLine);
      if (count < 0) throw InputEnded();
      console_.setColumnCount(OutputChannel::consoleChannel, 0);
      console_.printOnConsole(kLineFeed);
      return parseTypedLine(std::string_view(typed, static_cast<size_t>(count)));
    } catch (const Failure& failure) {
      console_.printOnConsole(failureMessage(failure.code()));
    }
  }
}

Text parseTypedLine(std::string_view typed) {
  size_t zero = typed.find('\0');
  if (zero != std::string_view::npos) typed = typed.substr(0, zero);
  if (!typed.empty() && (typed[0] == '"' || typed[0] == '\'')) {
    char quote = typed[0];
    char result[kLongestMadeText];
    size_t length = 0;
    // Bytes past the longest made text are dropped, but the closing quote
    // is still looked for.
    auto keep = [&](char b) {
      if (length < kLongestMadeText) result[length++] = b;
    };
    for (size_t i = 1; i < typed.size(); ++i) {
      if (typed[i] == quote) {
        // Two quotes in a row stand for one and do not end the text.
        if (i + 1 < typed.size() && typed[i + 1] == quote) {
          keep(quote);
          ++i;
          continue;
        }
        return Text::make(std::string_view(result, length));
      }
      keep(typed[i]);
    }
    raiseFailure(FailureCode::Dollar);
  }
  return Text::make(typed.substr(0, typed.find(',')));
}

}  // namespace mondlst
