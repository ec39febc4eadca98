// The README's commands that start the program: scripts/run, with the
// build and the program replaced by stand-ins, so that what is tested is
// where it starts the program, not the build.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"

namespace mondlst::e2e {
namespace {

void writeScript(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  writeFile(path, text);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// A copy of the repository's scripts/run beside stand-ins: a cmake and an
// ensure-packages that do nothing, and a program that prints where it was
// started.
class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    repo_ = dir_.path() / "repo";
    const fs::path source = fs::path(MONDLST_SOURCE_DIR) / "scripts" / "run";
    writeScript(repo_ / "scripts" / "run", readFile(source));
    writeScript(repo_ / "scripts" / "ensure-packages", "#!/bin/sh\nexit 0\n");
    writeScript(dir_.path() / "bin" / "cmake", "#!/bin/sh\nexit 0\n");
    writeScript(repo_ / "build-release" / "mondlst", "#!/bin/sh\necho \"started in $PWD\"\n");
    fs::create_directories(repo_ / "examples" / "many");
    fs::create_directories(dir_.path() / "home" / "notebooks");
  }

  // Runs `command` with the stand-in cmake first on the PATH.
  PipedRun run(const std::string& command, const fs::path& from) {
    std::string path = (dir_.path() / "bin").string() + ":/usr/bin:/bin";
    return runPiped({"/usr/bin/env", "PATH=" + path, "CDPATH=/", "/bin/bash", "-c", command}, from,
                    "");
  }

  TempDir dir_;
  fs::path repo_;
};

TEST_F(RunScript, ADirectoryIsTakenFromTheCurrentOne) {
  const fs::path home = dir_.path() / "home";
  struct Case {
    const char* command;
    fs::path from;
    fs::path startedIn;
  } cases[] = {
      {"../repo/scripts/run notebooks", home, home / "notebooks"},
      {"../../repo/scripts/run .", home / "notebooks", home / "notebooks"},
      {"scripts/run examples/many", repo_, repo_ / "examples" / "many"},
      {"../../repo/scripts/run", home / "notebooks", repo_ / "examples"},
      {"repo/scripts/run \"$PWD/home/notebooks\"", dir_.path(), home / "notebooks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PipedRun ran = run(c.command, c.from);
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    std::string expected = "started in " + fs::canonical(c.startedIn).string() + "\n";
    EXPECT_TRUE(ran.output.ends_with(expected)) << ran.output;
    // The lists go to its temp folder, which the script makes.
    EXPECT_TRUE(fs::is_directory(c.startedIn / "temp"));
  }
}

TEST_F(RunScript, ADirectoryThatIsNotThereIsAUsageError) {
  // examples/many is the repository's, not the current directory's.
  PipedRun ran = run("../repo/scripts/run examples/many", dir_.path() / "home");
  ASSERT_TRUE(ran.ended);
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.output, "");
  EXPECT_EQ(ran.errors, "scripts/run: no directory examples/many\n");
  EXPECT_FALSE(fs::exists(repo_ / "examples" / "many" / "temp"));
}

}  // namespace
}  // namespace mondlst::e2e
