// A whole program on the scripted platform, for tests that drive screens.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted_platform.h"
#include "screens/program.h"
#include "text/sjis_codec.h"
#include "text/text.h"

namespace mondlst {

/// Shift-JIS bytes of a UTF-8 literal.
inline std::string sjisOf(std::string_view utf8) { return sjis::fromUtf8(utf8); }

/// A screen line as printed: its bytes and CR LF.
inline std::string lineOf(std::string_view utf8) { return sjisOf(utf8) + "\r\n"; }

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllTexts(); }

  /// Runs from the start menu until the program ends; returns how it ended.
  ProgramEnded run() {
    try {
      program.run();
    } catch (const ProgramEnded& ended) {
      return ended;
    }
  }

  /// Enters one screen and returns the screen it names next.
  ScreenId enter(ScreenId screen) { return program.enter(screen); }

  /// Console bytes recorded since the last call.
  std::string takeScreen() {
    std::string s = platform.screen.substr(taken_);
    taken_ = platform.screen.size();
    return s;
  }

  static void releaseAllTexts() { textSpace().releaseAll(); }

  ScriptedPlatform platform;
  Program program{platform};

 private:
  size_t taken_ = 0;
};

}  // namespace mondlst
