#include "common/ProgramEntry.h"

#include "common/Messages.h"
#include "common/ProgramGuard.h"
#include "common/TimeZone.h"

namespace ret {
namespace {

const UsageOption* knownOption(const ProgramUsage& usage, const QString& name) {
    for (const UsageOption& o : usage.options) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}

// An option's value follows it as the next argument, unless it is given as --name=value; a
// value in brackets may be left out, so the next argument is read as it comes.
bool takesNextArgument(const UsageOption& option, bool joined) {
    return !joined && !option.value.isEmpty() && !option.value.startsWith(QLatin1Char('[')) &&
           !option.value.contains(QLatin1Char(' '));
}

} // namespace

std::optional<int> answerCommandLine(const QStringList& arguments, const ProgramUsage& usage,
                                     QTextStream& out, QTextStream& err) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        if (argument == QLatin1String("--help")) {
            out << helpText(usage);
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            out << versionText(usage);
            return 0;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const UsageOption* option = knownOption(usage, argument.left(equals));
        if (option == nullptr) {
            err << usage.name << QString::fromUtf8(": opción desconocida: ") << argument << '\n'
                << shortUsageText(usage);
            return kUsageError;
        }
        if (takesNextArgument(*option, equals >= 0))
            ++i;
    }
    return std::nullopt;
}

int enterProgram(int argc, char** argv, const ProgramUsage& usage,
                 const std::function<int()>& run) {
    silenceToolkitLog();
    readTimeZoneOnce();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const std::optional<int> answered = answerCommandLine(arguments, usage, out, err))
        return *answered;
    return run();
}

int runProgramEntry(int argc, char** argv, const ProgramUsage& usage, int failure,
                    const std::function<int()>& work) {
    return enterProgram(argc, argv, usage, [&] {
        // whatever a run leaves uncaught ends it with a message, never with an abort
        HeadlessMessages messages;
        return runGuarded(messages, failure, work);
    });
}

} // namespace ret
