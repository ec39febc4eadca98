// The keys that have arrived and are not yet taken, by either of the
// platform's two kinds of input: a byte at a time by direct console input,
// or a key at a time by the line editor.
//
// Keys from a pipe or a file are a script: its next key counts as waiting
// only once the program waits for a key, so that the rest of the script is
// never typed ahead, where a page pause would discard it.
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

  /// Whether any key has arrived and is not yet taken; the platform reads
  /// more input only when none has.
  bool holdsKeys() {
    dropSkippedLineFeed();
    return !keys_.empty();
  }

  /// Whether the front key counts as waiting, for a caller that only polls
  /// (`wait` false) or that waits for a key. Call only when holdsKeys().
  bool ready(bool wait) {
    if (!script_ || frontReleased_) return true;
    frontReleased_ = wait;
    return wait;
  }

  /// Takes the next byte of the front key, which is removed once all its
  /// bytes are taken. Call only when ready().
  uint8_t takeByte() {
    const KeyEvent& key = keys_.front();
    auto b = static_cast<uint8_t>(key.bytes[frontTaken_++]);
    if (frontTaken_ == key.bytes.size()) pop();
    return b;
  }

  /// Takes the whole front key, for the line editor; returns nothing when
  /// direct input already took part of it, since half a character cannot be
  /// typed into a line (the rest of it is dropped). Call only when ready().
  std::optional<KeyEvent> takeKey() {
    KeyEvent key = std::move(keys_.front());
    bool partial = frontTaken_ > 0;
    pop();
    if (partial) return std::nullopt;
    return key;
  }

  /// Reports that a typed line ended on `key`. From a pipe, the LF of a
  /// CR LF belongs to the same line end, and is dropped when it arrives.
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
  size_t frontTaken_ = 0;       // bytes of the front key already taken
  bool frontReleased_ = false;  // a script's front key counts as waiting
  bool skipLineFeed_ = false;
};

}  // namespace mondlst
