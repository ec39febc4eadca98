#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/platform.h"
#include "screens/program.h"
#include "text/control_bytes.h"
#include "text/kernels.h"

namespace {

constexpr const char* kUsage = "usage: mondlst [--help | --version]\n";

// The help, around the name of the manual, which is the platform's.
constexpr const char* kHelpToManual =
    "usage: mondlst [--help | --version]\n"
    "Makes the question list of a DATA file of the VOKURA notebook, chosen from\n"
    "index.dat in the current directory or typed by its name, writes it to\n"
    "temp/<base name>.csv and shows it page by page. The screens are Japanese;\n"
    "the keys of each are in the manual, ";

constexpr const char* kHelpFromManual =
    ".\n"
    "\n"
    "Keys from a pipe or a file are a script, each key typed when the program\n"
    "waits for one; this makes the list of FRUIT.DAT and quits:\n"
    "  printf 'nFRUIT.DAT\\rxny' | mondlst\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the exit was confirmed, 255 after the error screen, 1 when\n"
    "the input ended first or the terminal could not be set up, 2 for a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (const char* forced = std::getenv("MONDLST_KERNELS");
      !mondlst::kernels::select(forced, &error)) {
    std::string line = "mondlst: MONDLST_KERNELS=" + std::string(forced) + ": " + error;
    std::fprintf(stderr, "%s\n", mondlst::withControlPictures(line).c_str());
    return 2;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("mondlst " MONDLST_VERSION);
    std::printf("kernels: %s\n", std::string(mondlst::kernels::active().name).c_str());
    return 0;
  }
  if (argc == 2 && mondlst::Platform::asksForHelp(argv[1])) {
    std::fputs(kHelpToManual, stdout);
    std::fputs(mondlst::Platform::manualOf("mondlst").c_str(), stdout);
    std::fputs(kHelpFromManual, stdout);
    return 0;
  }
  if (argc > 1) {
    const char* what = argv[1][0] == '-' ? "unknown option" : "no argument is taken:";
    std::fprintf(stderr, "mondlst: %s %s\n%s", what, argv[1], kUsage);
    return 2;
  }
  std::unique_ptr<mondlst::Platform> platform;
  try {
    platform = mondlst::Platform::create();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mondlst: %s\n", e.what());
    return 1;
  }
  mondlst::Program program(*platform);
  program.run();
}
