// mondlst-batch: the question lists of many DATA files at once, for scripts.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "platform/platform.h"
#include "text/control_bytes.h"
#include "text/kernels.h"

namespace {

// What --version prints.
std::string versionText() {
  return "mondlst-batch " MONDLST_VERSION "\nkernels: " +
         std::string(mondlst::kernels::active().name) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (std::string error; !mondlst::kernels::selectFromEnvironment(&error)) {
    std::fprintf(stderr, "mondlst-batch: %s\n", mondlst::withControlPictures(error).c_str());
    return 2;
  }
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
