#include "terminal/console_keys.h"

#include <algorithm>
#include <string>

#include "text/sjis_codec.h"

namespace mondlst {

namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Keys that only change what other keys mean, or that the input method
// takes for itself: a terminal sends nothing for them either.
bool sendsNothing(uint16_t vk) {
  using namespace virtual_key;
  static constexpr uint16_t kKeys[] = {
      kShift,        kControl, kMenu,  kCapital, kNumLock,    kScroll,     kLeftWindows,
      kRightWindows, kKana,    kKanji, kConvert, kNonConvert, kProcessKey,
  };
  return std::find(std::begin(kKeys), std::end(kKeys), vk) != std::end(kKeys) ||
         (vk >= kLeftShift && vk <= kRightMenu);
}

// The key of a virtual key that types no character.
Key keyWithoutCharacter(uint16_t vk) {
  switch (vk) {
    case virtual_key::kUp: return Key::up;
    case virtual_key::kDown: return Key::down;
    case virtual_key::kRight: return Key::right;
    case virtual_key::kLeft: return Key::left;
    case virtual_key::kF3: return Key::f3;
    case virtual_key::kEscape: return Key::escape;
    case virtual_key::kBack: return Key::backspace;
    default: return Key::otherSequence;
  }
}

}  // namespace

void ConsoleKeyMapper::add(const ConsoleKeyRecord& record) {
  if (!record.keyDown) return;
  if (record.unit == 0 && sendsNothing(record.virtualKey)) return;
  for (uint16_t i = 0; i < record.repeatCount; ++i) press(record);
}

void ConsoleKeyMapper::press(const ConsoleKeyRecord& record) {
  char16_t unit = record.unit;
  if (isLowSurrogate(unit) && highSurrogate_ != 0) {
    char32_t cp = 0x10000 + ((char32_t{highSurrogate_} - 0xD800) << 10) + (char32_t{unit} - 0xDC00);
    highSurrogate_ = 0;
    return character(cp);
  }
  brokenPair();
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return;
  }
  if (unit == 0) return emit(keyWithoutCharacter(record.virtualKey));
  if (isLowSurrogate(unit)) return emit(Key::unrepresentable);
  // Esc (and Ctrl+[) types 0x1B: from a console it is always the Esc key,
  // never the start of an escape sequence as it could be from a terminal.
  if (unit == 0x1B) return emit(Key::escape);
  character(unit);
}

void ConsoleKeyMapper::character(char32_t cp) {
  std::string utf8;
  sjis::appendUtf8(utf8, cp);
  for (char c : utf8) characters_.add(static_cast<uint8_t>(c));
  while (std::optional<KeyEvent> key = characters_.take()) ready_.push_back(std::move(*key));
}

void ConsoleKeyMapper::brokenPair() {
  // A high surrogate not followed by a low one is not a character.
  if (highSurrogate_ == 0) return;
  highSurrogate_ = 0;
  emit(Key::unrepresentable);
}

void ConsoleKeyMapper::emit(Key key) { ready_.push_back(KeyEvent{key, directBytesOf(key)}); }

}  // namespace mondlst
