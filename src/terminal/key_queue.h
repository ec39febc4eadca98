// The keys that have come and are not yet taken, as the platform's two
// ways of input take them: a byte at a time by direct input, or a key at a
// time by the line editor.
//
// Keys from a pipe or a file are a script: its next key counts as waiting
// only once a wait has come to it, so that the rest of the script is not
// typing ahead, which a page pause would discard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "terminal/key_decoder.h"

namespace mondlst {

class KeyQueue {
 public:
  explicit KeyQueue(bool script = false) : script_(script) {}
  void setScript(bool script) { script_ = script; }

  void push(KeyEvent key) { keys_.push_back(std::move(key)); }

  /// Whether any key has come and is not taken; the platform reads more
  /// only when none has.
  bool holdsKeys() {
    dropSkippedLineFeed();
    return !keys_.empty();
  }

  /// Whether the front key is waiting, for a program that only looks
  /// (`wait` false) or that waits for one. Only when holdsKeys().
  bool ready(bool wait) {
    if (!script_ || frontReleased_) return true;
    frontReleased_ = wait;
    return wait;
  }

  /// The next byte of the front key, which goes once all its bytes are
  /// taken. Only when ready().
  uint8_t takeByte() {
    const KeyEvent& key = keys_.front();
    auto b = static_cast<uint8_t>(key.bytes[frontTaken_++]);
    if (frontTaken_ == key.bytes.size()) pop();
    return b;
  }

  /// The front key whole, for the line editor; nothing when direct input
  /// took part of it already, since half a character cannot be typed into
  /// a line (what is left of it goes). Only when ready().
  std::optional<KeyEvent> takeKey() {
    KeyEvent key = std::move(keys_.front());
    bool partial = frontTaken_ > 0;
    pop();
    if (partial) return std::nullopt;
    return key;
  }

  /// A typed line ended on `key`. From a pipe, the LF of a CR LF is part of
  /// the same line end, and goes when it comes.
  void lineEnded(const KeyEvent& key, bool fromPipe) {
    skipLineFeed_ = fromPipe && key.bytes == "\r";
  }

 private:
  void pop() {
    keys_.pop_front();
    frontTaken_ = 0;
    frontReleased_ = false;
  }
  void dropSkippedLineFeed() {
    if (!skipLineFeed_ || keys_.empty()) return;
    skipLineFeed_ = false;
    if (keys_.front().key == Key::control && keys_.front().bytes == "\n") pop();
  }

  bool script_;
  std::deque<KeyEvent> keys_;
  size_t frontTaken_ = 0;  // bytes of the front key given out already
  bool frontReleased_ = false;
  bool skipLineFeed_ = false;
};

}  // namespace mondlst
