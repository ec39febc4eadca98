// mondlst-batch: the question lists of many DATA files at once, for scripts.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "platform/platform.h"

namespace {

// What --version prints.
std::string versionText() { return "mondlst-batch " MONDLST_VERSION "\n"; }

}  // namespace

int main(int argc, char** argv) {
  // The names as the system holds them, in UTF-8.
  std::vector<std::string> arguments = mondlst::Platform::arguments(argc, argv);
  std::unique_ptr<mondlst::Platform> platform;
  try {
    platform = mondlst::Platform::create(mondlst::Platform::Terminal::leave);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mondlst-batch: %s\n", e.what());
    return 1;
  }
  platform->terminate(mondlst::runBatch(*platform, arguments, versionText()), {});
}
