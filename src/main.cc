#include <cstdio>
#include <exception>

#include "platform/platform.h"
#include "screens/program.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("usage: mondlst\n"
               "Makes question lists of DATA files; it takes no arguments.\n",
               stderr);
    return 2;
  }
  std::unique_ptr<mondlst::Platform> platform;
  try {
    platform = mondlst::Platform::createPosix();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mondlst: %s\n", e.what());
    return 1;
  }
  mondlst::Program program(*platform);
  program.run();
}
