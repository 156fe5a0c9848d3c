/*
 * Runs a program's entry through enterProgram, builds its start with startProgram, then runs
 * `work` under runGuarded, which reports escaping errors through the start's messages and returns
 * `failure`.
 */
#include "common/widgets/StartedProgram.h"

#include "common/ProgramEntry.h"
#include "common/ProgramGuard.h"

namespace ret {

int runStartedProgram(int argc, char** argv, const ProgramUsage& usage, int failure,
                      const std::function<int(ProgramStart&)>& work) {
    return enterProgram(argc, argv, usage, [&] {
        ProgramStart start = startProgram(argc, argv);
        return runGuarded(*start.messages, failure, [&] { return work(start); });
    });
}

} // namespace ret
