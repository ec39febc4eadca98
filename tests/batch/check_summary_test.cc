/*
 * Feeds a CheckSummary the result of one file after another, either a warning count or a failure
 * to read, and compares the closing line and exit status it then gives.
 */
#include "batch/check_summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mondlst {
namespace {

TEST(CheckSummary, CountsFilesProblemsAndWarningsAndGivesTheStatus) {
  struct Case {
    const char* what;
    // The large case adds 3 * 2^31 = 6442450944 and 1, a sum that 32 bits cannot hold.
    std::vector<int64_t> warnings;  // of each file read; -1 for one that could not be
    std::string line;
    int status;
  } cases[] = {
      {"nothing", {}, "0 files checked, 0 with problems, 0 warnings", 0},
      {"one clean file", {0}, "1 file checked, 0 with problems, 0 warnings", 0},
      {"one warning", {0, 1}, "2 files checked, 1 with problems, 1 warning", 1},
      {"warnings in two files", {3, 0, 4}, "3 files checked, 2 with problems, 7 warnings", 1},
      {"more warnings than 32 bits count",
       {int64_t{3} << 31, 1},
       "2 files checked, 2 with problems, 6442450945 warnings",
       1},
      {"a file that could not be read",
       {2, -1, 0},
       "2 files checked, 1 with problems, 2 warnings, 1 could not be read",
       2},
      {"none that could be read",
       {-1, -1},
       "0 files checked, 0 with problems, 0 warnings, 2 could not be read",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckSummary summary;
    for (int64_t w : c.warnings) {
      if (w < 0) {
        summary.unreadable();
      } else {
        // A count of 0 is passed on as well: the file counts as checked but not as one with
        // problems.
        summary.checked(w);
      }
    }
    EXPECT_EQ(summary.line(), c.line);
    // One unreadable file is enough for 2, whether or not the others had warnings.
    EXPECT_EQ(summary.status(), c.status);
  }
}

}  // namespace
}  // namespace mondlst
