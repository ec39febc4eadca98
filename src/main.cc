// mondlst: the screens that make and show the question list of a DATA file.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screens/program.h"
#include "screens/program_options.h"
#include "text/control_bytes.h"
#include "text/kernels.h"

namespace {

// What --version prints.
std::string versionText() {
  return "mondlst " MONDLST_VERSION "\nkernels: " + std::string(mondlst::kernels::active().name) +
         "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (std::string error; !mondlst::kernels::selectFromEnvironment(&error)) {
    std::fprintf(stderr, "mondlst: %s\n", mondlst::withControlPictures(error).c_str());
    return 2;
  }
  using mondlst::Platform;
  mondlst::ProgramOptions options = mondlst::parseProgramOptions(Platform::arguments(argc, argv));
  bool screens = options.action == mondlst::ProgramOptions::Action::run;
  std::unique_ptr<Platform> platform;
  try {
    // Only the screens take the terminal over.
    platform = Platform::create(screens ? Platform::Terminal::take : Platform::Terminal::leave);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mondlst: %s\n", e.what());
    return 1;
  }
  if (!screens) {
    platform->terminate(mondlst::answerProgramOptions(*platform, options, versionText()), {});
  }
  mondlst::Program program(*platform);
  program.run();
}
