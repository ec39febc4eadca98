// The keys as the tests of key decoding, console keys and the key queue
// expect them, with names in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "terminal/key_decoder.h"

namespace mondlst {

// GoogleTest finds this function through the namespace of KeyEvent, so it has to stay in mondlst.
inline void PrintTo(const KeyEvent& event, std::ostream* os) {
  // Indexed by the number of the Key, so the names must keep the order of that enum, and a key
  // added there needs a name here.
  static const char* const kNames[] = {"character", "control",       "backspace",      "escape",
                                       "up",        "down",          "right",          "left",
                                       "f3",        "otherSequence", "unrepresentable"};
  *os << kNames[static_cast<int>(event.key)] << " " << testing::PrintToString(event.bytes);
}

namespace key_events {

inline KeyEvent character(std::string bytes) { return {Key::character, std::move(bytes)}; }
inline KeyEvent control(std::string bytes) { return {Key::control, std::move(bytes)}; }
inline const KeyEvent kBackspace{Key::backspace, "\x08"};
inline const KeyEvent kEscape{Key::escape, "\x1b"};
// Shares its byte with control("\x0b"), as Left does with Backspace: the Key tells them apart.
inline const KeyEvent kUp{Key::up, "\x0b"};
inline const KeyEvent kDown{Key::down, "\x0a"};
inline const KeyEvent kRight{Key::right, "\x0c"};
inline const KeyEvent kLeft{Key::left, "\x08"};
// One zero byte. The literal "\0" would make an empty string instead.
inline const KeyEvent kF3{Key::f3, std::string(1, '\0')};
inline const KeyEvent kOther{Key::otherSequence, std::string(1, '\0')};
inline const KeyEvent kUnrepresentable{Key::unrepresentable, std::string(1, '\0')};

}  // namespace key_events
}  // namespace mondlst
