#include <cstdio>

#include "platform/platform.h"
#include "screens/program.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("usage: mondlst\n"
               "Makes question lists of DATA files; it takes no arguments.\n",
               stderr);
    return 2;
  }
  std::unique_ptr<mondlst::Platform> platform = mondlst::Platform::createPosix();
  mondlst::Program program(*platform);
  program.run();
}
