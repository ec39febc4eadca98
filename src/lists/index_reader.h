// Reading "index.dat" into the index table, and its two trouble screens.
#pragma once

#include "screens/run_state.h"

namespace mondlst {

class Program;

ScreenId indexReader(Program& p);
ScreenId indexNotFound(Program& p);
ScreenId indexFormatError(Program& p);

}  // namespace mondlst
