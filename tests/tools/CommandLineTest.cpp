// Every program's command line as an office's administrator meets it: --help and --version
// before any profile, integrator or database, unknown options refused, the old calls kept.
#include "tests/support/TempDir.h"

#include "common/ManPage.h"
#include "common/ProgramUsage.h"

#include <QStandardPaths>

#include <QDir>
#include <QProcess>

namespace {

// One expected run: the program started from RET_BIN_DIR, its arguments, the exit code it must end
// with, and the exact first line it must print.
struct Case {
    const char* program;
    QStringList arguments;
    int code;
    const char* firstLine; // of standard output, or of standard error when it is empty
};

// Each test gets its own temporary directory from TempDirTest, and path() resolves names inside
// it, so "home" and "nowhere" stay out of the user's real files.
class CommandLineTest : public ret::test::TempDirTest {
protected:
    // A home of its own and a profile that does not exist: nothing to find, nowhere expected
    // to be written.
    QProcess* start(const QString& program, const QStringList& arguments) {
        // HOME and the XDG variables point here, so the directory must exist before the start;
        // leftInHome later lists what the run left in it.
        QDir().mkpath(path("home"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RET_HEADLESS", "1");
        env.insert("HOME", path("home"));
        env.insert("XDG_RUNTIME_DIR", path("home"));
        env.insert("XDG_CONFIG_HOME", path("home"));
        // The "nowhere" directory is never created, so the profile the program is told to use
        // cannot exist.
        env.insert("HUB000_INI", path("nowhere/HUB000.INI"));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(path("home"));
        process_.start(QStringLiteral(RET_BIN_DIR "/") + program, arguments);
        // A timeout is recorded as a failure but the process is still returned, so the caller
        // reads whatever output there was.
        EXPECT_TRUE(process_.waitForFinished(60000));
        return &process_;
    }
    // Hidden entries count too, so a dot-file or dot-directory written under HOME also fails the
    // check.
    QStringList leftInHome() const {
        return QDir(path("home")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QProcess process_;
};

// For "Uso: retdecl\n\nOpciones:" it returns "Uso: retdecl"; text with no newline comes back
// whole, and empty input gives an empty string.
QString firstLine(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0);
}

TEST_F(CommandLineTest, EveryProgramAnswersItsConventionsAndKeepsItsOldCalls) {
    const Case cases[] = {
        {"retdecl", {"--help"}, 0, "Uso: retdecl"},
        {"retdecl", {"--version"}, 0, "retdecl (0947 Agentes de Retención) 1.1"},
        {"retdecl", {"--import", "--help"}, 0, "Uso: retdecl"},
        {"retdecl", {"--bogus"}, 2, "retdecl: opción desconocida: --bogus"},
        {"retdecl",
         {"--print", "1", "2", "anexos", "--pdfx", "a.pdf"},
         2,
         "retdecl: opción desconocida: --pdfx"},
        {"retdecl", {"--view"}, 2, "usage: retdecl --view REPORT"},
        {"retcheck", {"--help"}, 0, "Uso: retcheck REGISTRO"},
        {"retcheck", {"--version"}, 0, "retcheck (0947 Agentes de Retención) 1.1"},
        {"retcheck", {"--record"}, 2, "retcheck: opción desconocida: --record"},
        {"retsumm", {"--help"}, 0, "Uso: retsumm REGISTRO"},
        {"retsumm", {"--version"}, 0, "retsumm (0947 Agentes de Retención) 1.1"},
        {"retsumm", {"--x=1"}, 2, "retsumm: opción desconocida: --x=1"},
        {"retsetup", {"--help"}, 0, "Uso: retsetup"},
        {"retsetup", {"--version"}, 0, "retsetup (0947 Agentes de Retención) 1.1"},
        {"retsetup", {"--force"}, 2, "retsetup: opción desconocida: --force"},
        {"hub",
         {"--help"},
         0,
         "Uso: hub init DIR [--force] [--ini RUTA] [--user NOMBRE] "
         "[--server CONEXIÓN]"},
        {"hub", {"--version"}, 0, "hub (0947 Agentes de Retención) 1.1"},
        {"hub", {"send", "1", "2", "--bogus"}, 2, "hub: opción desconocida: --bogus"},
        // a value that looks like an option is the option's value, not another option
        {"hub",
         {"run", "--title", "--hidden", "--launch", "--frobnicate"},
         2,
         "hub: opción desconocida: --frobnicate"},
        {"hub",
         {},
         2,
         "Uso: hub init DIR [--force] [--ini RUTA] [--user NOMBRE] "
         "[--server CONEXIÓN]"},
    };
    // All cases share one home directory, so an entry left by an earlier case also fails every
    // later case's leftInHome check.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.program, c.arguments.join(' ')).toStdString());
        QProcess* p = start(c.program, c.arguments);
        const QByteArray out = p->readAllStandardOutput();
        const QByteArray err = p->readAllStandardError();
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // Standard error is printed when the code is wrong, to show what the program complained
        // of.
        EXPECT_EQ(p->exitCode(), c.code) << err.toStdString();
        // A refusal leaves standard output empty, so the check falls back to standard error; when
        // both have text, standard output is the one compared.
        EXPECT_EQ(firstLine(out.isEmpty() ? err : out), QString::fromUtf8(c.firstLine));
        // an answer goes to standard output alone
        if (c.code == 0)
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_TRUE(leftInHome().isEmpty()) << leftInHome().join(' ').toStdString();
    }
}

// The whole --help output must equal helpText for the same ProgramUsage, so the program and its
// help are built from one description.
TEST_F(CommandLineTest, HelpIsTheProgramsUsageWithItsExitCodesFilesAndExample) {
    for (const ret::ProgramUsage& usage : ret::programUsages()) {
        SCOPED_TRACE(usage.name.toStdString());
        QProcess* p = start(usage.name, {"--help"});
        const QString help = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(help, ret::helpText(usage));
        for (const char* heading : {"Opciones:", "Códigos de salida:", "Archivos:", "Ejemplo:"})
            EXPECT_TRUE(help.contains(QString::fromUtf8(heading))) << heading;
        EXPECT_TRUE(help.contains(QStringLiteral("HUB000.INI")));
        // Each line, including the empty one after a final newline, must fit in 79 characters.
        for (const QString& line : help.split('\n'))
            EXPECT_LE(line.size(), 79) << line.toStdString();
    }
}

TEST_F(CommandLineTest, TheWindowedProgramsUsageListsEveryBatchEntry) {
    const QString help = ret::helpText(ret::programUsage(QStringLiteral("retdecl")));
    // An entry counts when it follows the program name on a usage line or is indented by two
    // spaces as an option line.
    for (const char* entry : {"--import", "--print", "--view", "--backup", "--restore", "--history",
                              "--save", "--correl", "--pdf"})
        EXPECT_TRUE(help.contains(QStringLiteral("retdecl ") + entry) ||
                    help.contains(QStringLiteral("  ") + entry))
            << entry;
}

// simplified() trims the text and turns each run of blanks and newlines into one space, so where
// help or man breaks its lines does not matter.
QString collapsed(const QString& text) {
    return text.simplified();
}

// The page as `man` shows it, on one long line per paragraph (so nothing is hyphenated).
QString renderedPage(const QString& gzipped) {
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A width of 4000 columns keeps each paragraph on one line, so man neither wraps nor
    // hyphenates.
    env.insert("MANWIDTH", "4000");
    env.insert("LC_ALL", "C.UTF-8");
    man.setProcessEnvironment(env);
    // -l reads the given file as a page instead of searching the manual path.
    man.start("man", {"-l", gzipped});
    EXPECT_TRUE(man.waitForFinished(60000));
    EXPECT_EQ(man.exitCode(), 0) << man.readAllStandardError().toStdString();
    return QString::fromUtf8(man.readAllStandardOutput());
}

TEST(ManualPages, EachBuiltPageTellsWhatItsProgramsHelpTells) {
    // Without man nothing can be rendered, so the test is skipped rather than failed.
    if (QStandardPaths::findExecutable("man").isEmpty())
        GTEST_SKIP() << "man is not installed";
    for (const ret::ProgramUsage& usage : ret::programUsages()) {
        SCOPED_TRACE(usage.name.toStdString());
        const QString page = collapsed(renderedPage(RET_MAN_DIR "/" + usage.name + ".1.gz"));
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.contains(usage.name + " - " + usage.summary));
        // Every text the usage tells: its description, files and examples, each synopsis call and
        // each listed option with its value and text, and each exit code with its text. Each one
        // must appear, blanks collapsed, in both the help and the page.
        QStringList told = usage.description + usage.files + usage.examples;
        for (const QString& call : usage.synopsis)
            told << (usage.name + ' ' + call).trimmed();
        for (const ret::UsageOption& o : ret::listedOptions(usage))
            told << (o.name + ' ' + o.value).trimmed() << o.text;
        for (const ret::UsageExit& e : usage.exits)
            told << QString::number(e.code) << e.text;
        const QString help = collapsed(ret::helpText(usage));
        for (const QString& text : told) {
            EXPECT_TRUE(help.contains(collapsed(text))) << text.toStdString();
            EXPECT_TRUE(page.contains(collapsed(text))) << text.toStdString();
        }
    }
}

TEST(ManualPages, RoffControlCharactersInTheTextAreShownAsText) {
    ret::ProgramUsage usage = ret::programUsage(QStringLiteral("retcheck"));
    // A line that starts with a dot, a backslash and a pair of dashes all mean something to roff,
    // so each must come out escaped.
    usage.description = {QStringLiteral(".SH no es un título"),
                         QStringLiteral("C:\\ruta y --opción")};
    const QString page = ret::manPage(usage);
    // \& before the dot keeps roff from reading ".SH" as a section heading.
    EXPECT_TRUE(page.contains("\\&.SH no es un título\n"));
    // The backslash is written as \e and each hyphen as \-, so "C:\ruta" and "--opción" show as
    // typed.
    EXPECT_TRUE(page.contains("C:\\eruta y \\-\\-opción"));
    EXPECT_FALSE(page.contains("\n.SH no"));
}

} // namespace
