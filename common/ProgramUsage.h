#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ret {

// An option the program knows; `value` names its argument, empty when it takes none.
struct UsageOption {
    QString name; // "--pdf"
    QString value;
    QString text;
};

struct UsageExit {
    int code;
    QString text;
};

// What a program tells about itself, once: its --help, its manual page and the options its
// command line accepts are all read from here, so that they cannot disagree.
struct ProgramUsage {
    QString name;
    QString summary;            // one line, without a final full stop
    QStringList synopsis;       // each way of calling it, without the program's name
    QStringList description;    // paragraphs
    QList<UsageOption> options; // --help and --version are every program's, not listed here
    QList<UsageExit> exits;
    QStringList files; // paragraphs
    QStringList examples;
};

// The version of the module, the one the main window's caption shows.
QString moduleVersion();

// The five programs, in the order of the package's manual pages.
const QList<ProgramUsage>& programUsages();
// The usage of the program called `name`; an unknown name is a programming error.
const ProgramUsage& programUsage(const QString& name);

// The program's options followed by --help and --version, as its usage lists them.
QList<UsageOption> listedOptions(const ProgramUsage& usage);

// The texts of --help and --version, each line ended by a line feed.
QString helpText(const ProgramUsage& usage);
QString versionText(const ProgramUsage& usage);
// The ways of calling it and the pointer to --help, for a command line it refuses.
QString shortUsageText(const ProgramUsage& usage);

} // namespace ret
