#pragma once

#include "common/ProgramUsage.h"
#include "common/widgets/MessageBoxes.h"

#include <functional>

namespace ret {

// The entry of a program that takes its application object and messages from startProgram:
// the common start and command line first, then `work` guarded, its escaping errors told
// through the program's own messages and the program ending with `failure`.
int runStartedProgram(int argc, char** argv, const ProgramUsage& usage, int failure,
                      const std::function<int(ProgramStart&)>& work);

} // namespace ret
