/*
 * Command-line entry of the hub tool, which takes one of four commands: init, run, send or
 * move-to-server. runProgram first creates the application object, then parses the options and
 * checks the command's name, its positional count and its allowed options against kCommands. Only
 * then does it hand over to the command's function. run opens the integrator window and stays in
 * the event loop; the other commands write to stdout and stderr and return their own exit code.
 */
#include "common/Profile.h"
#include "common/ProgramEntry.h"
#include "common/widgets/MessageBoxes.h"
#include "tools/hub/Environment.h"
#include "tools/hub/IntegratorWindow.h"
#include "tools/hub/Move.h"
#include "tools/hub/Sending.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <memory>

namespace {

// Prints the short usage and returns kUsageError, so every refusal of the command line ends with
// the same exit code.
int usage(QTextStream& err) {
    err << ret::shortUsageText(ret::programUsage(QStringLiteral("hub")));
    return ret::kUsageError;
}

// One accepted command: its name, how many positional arguments follow the name, and which option
// names it accepts.
struct Command {
    const char* name;
    int arguments; // after the command's name
    QStringList options;
};

// For example, "send" needs args of size 3 (name plus two), and "hub send --force a b" is refused
// because force is not among its options.
const Command kCommands[] = {
    {"init", 1, {"force", "ini", "user", "server"}},
    {"run", 0, {"title", "hidden", "launch"}},
    {"send", 2, {"ini"}},
    {"move-to-server", 1, {"ini"}},
};

// Opens the integrator window and runs the event loop until it ends; the loop's result is the exit
// code.
int runWindow(const QCommandLineParser& parser) {
    // Held for the whole function so the Spanish texts stay installed while the window runs.
    const std::unique_ptr<QTranslator> texts = ret::installSpanishTexts();
    std::unique_ptr<ret::MessageSink> messages;
    // A headless run gets messages that need no dialog; otherwise message boxes are used.
    if (ret::headlessRequested())
        messages = std::make_unique<ret::HeadlessMessages>();
    else
        messages = std::make_unique<ret::MessageBoxes>();
    const QString title = parser.isSet(QStringLiteral("title"))
                              ? parser.value(QStringLiteral("title"))
                              : QStringLiteral("Velkar");
    // The window is given the path of retdecl beside this program, so both must be installed in
    // the same folder.
    ret::hub::IntegratorWindow window(
        title, QCoreApplication::applicationDirPath() + QStringLiteral("/retdecl"), *messages);
    if (!parser.isSet(QStringLiteral("hidden")))
        window.show();
    if (parser.isSet(QStringLiteral("launch")))
        QTimer::singleShot(0, &window, [&window] { window.startDeclarations(); });
    return QCoreApplication::exec();
}

} // namespace

static int runProgram(int argc, char** argv) {
    // only the window needs a display
    const bool windowed = argc > 1 && qstrcmp(argv[1], "run") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (windowed)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init, run or send"));
    parser.addOption({QStringLiteral("force"), QStringLiteral("Replace an existing environment.")});
    parser.addOption(
        {QStringLiteral("ini"), QStringLiteral("Profile file."), QStringLiteral("path")});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Integrator user."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("PostgreSQL connection string."),
                      QStringLiteral("conninfo")});
    parser.addOption(
        {QStringLiteral("title"), QStringLiteral("Window title."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("hidden"), QStringLiteral("Never show the window.")});
    parser.addOption({QStringLiteral("launch"), QStringLiteral("Start retdecl at once.")});
    // An unknown option or one missing its value fails here.
    if (!parser.parse(app->arguments())) {
        err << parser.errorText() << '\n';
        return usage(err);
    }
    const QStringList args = parser.positionalArguments();
    const Command* command = nullptr;
    // Names are distinct, so at most one command matches; an empty argument list leaves command
    // null.
    for (const Command& c : kCommands) {
        if (!args.isEmpty() && args[0] == QLatin1String(c.name))
            command = &c;
    }
    // For example, "hub init" without a directory has args of size 1 where 2 are needed, and is
    // refused.
    if (command == nullptr || args.size() != command->arguments + 1)
        return usage(err);
    // optionNames lists only the options given on this command line, so an unused option never
    // counts against a command.
    for (const QString& o : parser.optionNames()) {
        if (!command->options.contains(o)) {
            err << "hub " << command->name << ": --" << o << " does not apply\n";
            return usage(err);
        }
    }
    // Computed for every command; run does not use it.
    const QString profilePath = parser.isSet(QStringLiteral("ini"))
                                    ? parser.value(QStringLiteral("ini"))
                                    : ret::Profile::defaultLocation();

    if (args[0] == QLatin1String("run"))
        return runWindow(parser);
    if (args[0] == QLatin1String("move-to-server"))
        return ret::hub::moveToServer(profilePath, args[1], out, err);
    if (args[0] == QLatin1String("send"))
        return ret::hub::sendCommand(profilePath, args[1], args[2],
                                     QCoreApplication::applicationDirPath(), out, err);

    // Every other command has returned above, so only init reaches this point.
    ret::hub::InitOptions o;
    o.directory = args[1];
    o.profilePath = profilePath;
    o.user = parser.isSet(QStringLiteral("user")) ? parser.value(QStringLiteral("user"))
                                                  : QStringLiteral("CONTADOR");
    o.force = parser.isSet(QStringLiteral("force"));
    // Empty when --server is not given; trimmed so that surrounding spaces do not count as a
    // connection string.
    o.server = parser.value(QStringLiteral("server")).trimmed();
    // The environment is set up by the retsetup that sits beside this program.
    o.retsetupPath = QCoreApplication::applicationDirPath() + QStringLiteral("/retsetup");
    return ret::hub::initEnvironment(o, out, err);
}

int main(int argc, char** argv) {
    return ret::runProgramEntry(argc, argv, ret::programUsage(QStringLiteral("hub")), 1,
                                [&] { return runProgram(argc, argv); });
}
