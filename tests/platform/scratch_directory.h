// A fixture that runs each test in a new directory of its own, with keys
// from nowhere, however the tests were started, so that no terminal is
// touched.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace mondlst::testing_support {

class InScratchDirectory : public ::testing::Test {
 protected:
  explicit InScratchDirectory(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    savedStdin_ = dup(0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
  }

  void TearDown() override {
    dup2(savedStdin_, 0);
    close(savedStdin_);
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;

 private:
  std::string prefix_;
  std::filesystem::path previousDir_;
  int savedStdin_ = -1;
};

}  // namespace mondlst::testing_support
