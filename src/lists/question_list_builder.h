// The question list of a DATA file.
#pragma once

#include "screens/run_state.h"

namespace mondlst {

class Program;

ScreenId buildQuestionList(Program& p);

}  // namespace mondlst
