// Writes a program's manual page at build time from the usage its --help prints, so that the
// two never disagree.
//   mangen PROGRAM OUTPUT
#include "common/ManPage.h"
#include "common/WholeFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "mangen PROGRAM OUTPUT\n");
        return 2;
    }
    for (const ret::ProgramUsage& usage : ret::programUsages()) {
        if (usage.name != args[1])
            continue;
        if (const auto failed = ret::writeWholeFile(args[2], ret::manPage(usage).toUtf8())) {
            std::fprintf(stderr, "mangen: %s\n", qPrintable(failed->message()));
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "mangen: no program %s\n", qPrintable(args[1]));
    return 1;
}
