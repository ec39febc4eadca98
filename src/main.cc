#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/platform.h"
#include "screens/program.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("mondlst " MONDLST_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fputs("usage: mondlst [--version]\n"
               "Makes question lists of DATA files; it takes no other arguments.\n",
               stderr);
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
