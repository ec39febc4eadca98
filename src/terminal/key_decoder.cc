#include "terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "text/sjis_codec.h"

namespace mondlst {

namespace {

constexpr char kEsc = '\x1b';
// Long enough for any key a terminal sends; bytes past it are still
// consumed with the sequence, just not stored.
constexpr size_t kLongestSequence = 16;

// The sequences that stand for a key the program uses; every other
// complete sequence is consumed as Key::otherSequence. Terminals send the
// same key differently: the arrows come as CSI or as SS3 (application cursor
// mode), F3 as SS3 (xterm), "ESC [13~" (rxvt) or "ESC [[C" (the Linux
// console).
struct KnownSequence {
  std::string_view bytes;
  Key key;
};
constexpr KnownSequence kKnownSequences[] = {
    {"\x1b[A", Key::up},    {"\x1bOA", Key::up},    {"\x1b[B", Key::down}, {"\x1bOB", Key::down},
    {"\x1b[C", Key::right}, {"\x1bOC", Key::right}, {"\x1b[D", Key::left}, {"\x1bOD", Key::left},
    {"\x1bOR", Key::f3},    {"\x1b[13~", Key::f3},  {"\x1b[[C", Key::f3},
};

// The number of bytes of the UTF-8 character that `lead` begins; 0 for a
// byte that cannot begin one.
size_t utf8LengthOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when `b` may follow `pending` in a UTF-8 character. The range of the
// second byte is narrower after some leads, so that overlong forms and
// surrogates are refused.
bool continuesUtf8(std::string_view pending, uint8_t b) {
  uint8_t low = 0x80, high = 0xBF;
  if (pending.size() == 1) {
    switch (static_cast<uint8_t>(pending[0])) {
      case 0xE0: low = 0xA0; break;
      case 0xED: high = 0x9F; break;
      case 0xF0: low = 0x90; break;
      case 0xF4: high = 0x8F; break;
      default: break;
    }
  }
  return b >= low && b <= high;
}

}  // namespace

std::string directBytesOf(Key key) {
  switch (key) {
    case Key::backspace: return "\x08";
    case Key::escape: return "\x1b";
    case Key::up: return "\x0b";
    case Key::down: return "\x0a";
    case Key::right: return "\x0c";
    case Key::left: return "\x08";
    default: return std::string(1, '\0');
  }
}

void KeyDecoder::add(uint8_t byte) {
  heldFor_ = std::chrono::milliseconds(0);
  if (held_.empty()) {
    start(byte);
  } else if (held_[0] == kEsc) {
    continueEscape(byte);
  } else {
    continueCharacter(byte);
  }
}

void KeyDecoder::timeout(std::chrono::milliseconds elapsed) {
  if (held_.empty()) return;
  heldFor_ += elapsed;
  if (heldFor_ >= kEscapeTimeout) settle();
}

void KeyDecoder::end() {
  if (!held_.empty()) settle();
}

std::chrono::milliseconds KeyDecoder::timeLeft() const {
  return std::max(std::chrono::milliseconds(0), kEscapeTimeout - heldFor_);
}

void KeyDecoder::start(uint8_t byte) {
  std::string alone(1, static_cast<char>(byte));
  bool utf8 = encoding_ == TerminalEncoding::utf8;
  if (utf8) utf8Length_ = utf8LengthOf(byte);
  if (byte == 0x1B || (utf8 ? utf8Length_ != 0 : sjis::isLeadByte(byte))) {
    held_ = alone;
  } else if (byte == 0x7F || byte == 0x08) {
    // Terminals send 0x7F for Backspace, some 0x08 (Ctrl+H).
    emit(Key::backspace);
  } else if (byte < 0x20) {
    emit(Key::control, alone);
  } else if (byte < 0x80 || (!utf8 && sjis::isSingleByteCharacter(byte))) {
    emit(Key::character, alone);
  } else {
    emit(Key::unrepresentable);
  }
}

void KeyDecoder::continueEscape(uint8_t byte) {
  // Not a sequence: the Esc key, then whatever the byte is by itself.
  if (held_.size() == 1 && byte != '[' && byte != 'O') return giveUp(byte);
  if (held_.size() == 1 || (held_ == "\x1b[" && byte == '[')) {
    held_.push_back(static_cast<char>(byte));
    return;
  }
  // The Linux console's "ESC [ [" takes exactly one more byte.
  bool linuxForm = held_.size() >= 3 && held_[1] == '[' && held_[2] == '[';
  bool finalByte = byte >= 0x40 && byte <= 0x7E;
  if (!finalByte && (linuxForm || byte < 0x20 || byte > 0x3F)) return giveUp(byte);
  if (held_.size() < kLongestSequence) held_.push_back(static_cast<char>(byte));
  if (finalByte) finishSequence();
}

void KeyDecoder::continueCharacter(uint8_t byte) {
  if (encoding_ == TerminalEncoding::utf8) {
    if (!continuesUtf8(held_, byte)) return giveUp(byte);
    held_.push_back(static_cast<char>(byte));
    if (held_.size() == utf8Length_) finishUtf8();
    return;
  }
  if (!sjis::isTrailByte(byte)) return giveUp(byte);
  std::string bytes = held_ + static_cast<char>(byte);
  held_.clear();
  auto code = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | byte);
  if (sjis::toUnicode(code) == 0) return emit(Key::unrepresentable);
  emit(Key::character, std::move(bytes));
}

void KeyDecoder::finishSequence() {
  Key key = Key::otherSequence;
  for (const KnownSequence& known : kKnownSequences) {
    if (known.bytes == held_) key = known.key;
  }
  held_.clear();
  emit(key);
}

void KeyDecoder::finishUtf8() {
  char32_t cp = static_cast<uint8_t>(held_[0]) & (0x7F >> held_.size());
  for (size_t i = 1; i < held_.size(); ++i) {
    cp = (cp << 6) | (static_cast<uint8_t>(held_[i]) & 0x3F);
  }
  held_.clear();
  std::string bytes = sjis::fromUnicode(cp);
  bool fits = bytes.size() == 2 ||
              (bytes.size() == 1 && sjis::isSingleByteCharacter(static_cast<uint8_t>(bytes[0])));
  if (!fits) return emit(Key::unrepresentable);
  emit(Key::character, std::move(bytes));
}

void KeyDecoder::settle() {
  Key key = held_ == "\x1b"    ? Key::escape
            : held_[0] == kEsc ? Key::otherSequence
                               : Key::unrepresentable;
  held_.clear();
  heldFor_ = std::chrono::milliseconds(0);
  emit(key);
}

void KeyDecoder::giveUp(uint8_t byte) {
  // `byte` cannot continue the pending key, which is finished as by a
  // timeout; `byte` starts a new one.
  settle();
  start(byte);
}

void KeyDecoder::emit(Key key) { emit(key, directBytesOf(key)); }

void KeyDecoder::emit(Key key, std::string bytes) {
  ready_.push_back(KeyEvent{key, std::move(bytes)});
}

}  // namespace mondlst
