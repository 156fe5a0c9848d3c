#pragma once

#include "common/ProgramUsage.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace ret {

// Exit code of a command line the program refuses.
constexpr int kUsageError = 2;

// Answers --help and --version (on standard output, exit code 0) and refuses an option the
// program does not know (its usage on standard error, kUsageError). `arguments` has no
// program name. Nothing when the program is to run; arguments after "--" are never options.
std::optional<int> answerCommandLine(const QStringList& arguments, const ProgramUsage& usage,
                                     QTextStream& out, QTextStream& err);

// Every program's start: the toolkit's log silenced, the time zone read once and the command
// line answered before anything reads the profile, the integrator or the database; then `run`.
int enterProgram(int argc, char** argv, const ProgramUsage& usage, const std::function<int()>& run);

// enterProgram with `work` guarded, its escaping errors told on standard error and the program
// ending with `failure`.
int runProgramEntry(int argc, char** argv, const ProgramUsage& usage, int failure,
                    const std::function<int()>& work);

} // namespace ret
