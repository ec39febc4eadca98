#include "programs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "terminal_harness.h"

namespace mondlst::e2e {

namespace {

namespace fs = std::filesystem;

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// `word` quoted for the shell.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Programs {
  std::string program = MONDLST_BINARY;
  std::string batch = MONDLST_BATCH_BINARY;
  std::string emulator = fromEnvironment("MONDLST_E2E_EMULATOR");
  // The scripts that start the programs under the emulator; made once, and
  // removed when the tests end.
  std::optional<TempDir> scripts;

  Programs() {
    if (std::string dir = fromEnvironment("MONDLST_E2E_PROGRAMS"); !dir.empty()) {
      dir = fs::absolute(dir).string();
      program = dir + "/mondlst";
      batch = dir + "/mondlst-batch";
    }
    if (emulator.empty()) return;
    // Each script execs the emulator, so that the process the tests start,
    // signal and wait for is the emulator running the program. The emulator
    // is a command of words split at spaces.
    scripts.emplace();
    program = script("mondlst", program);
    batch = script("mondlst-batch", batch);
  }

  std::string script(const std::string& name, const std::string& target) {
    std::string path = (scripts->path() / name).string();
    std::ofstream out(path);
    out << "#!/bin/sh\nexec " << emulator << " " << quoted(target) << " \"$@\"\n";
    out.close();
    if (!out || chmod(path.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot write the script " + path);
    }
    return path;
  }
};

const Programs& programs() {
  static const Programs kPrograms;
  return kPrograms;
}

}  // namespace

const std::string& programPath() { return programs().program; }
const std::string& batchProgramPath() { return programs().batch; }
bool underEmulator() { return !programs().emulator.empty(); }

}  // namespace mondlst::e2e
