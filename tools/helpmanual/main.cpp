// Writes the printable manual at build time: every page of the help's folder in one PDF, in the
// order of the contents page, laid out as the help window prints a page.
//   helpmanual FOLDER OUTPUT
#include "common/HelpIndex.h"
#include "common/WholeFile.h"
#include "common/widgets/HelpPrint.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // fonts and layout need the GUI's application, never a display
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "helpmanual FOLDER OUTPUT\n");
        return 2;
    }
    const QStringList pages = ret::pagesInContentsOrder(args[1]);
    if (pages.isEmpty() || pages.first() != QLatin1String("index.html")) {
        std::fprintf(stderr, "helpmanual: %s has no contents page\n", qPrintable(args[1]));
        return 1;
    }
    const QByteArray pdf =
        ret::helpPagesPdf(args[1], pages, QStringLiteral("Manual de 0947 Agentes de Retención"));
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "helpmanual: the pages could not be laid out\n");
        return 1;
    }
    if (const auto failed = ret::writeWholeFile(args[2], pdf)) {
        std::fprintf(stderr, "helpmanual: %s\n", qPrintable(failed->message()));
        return 1;
    }
    return 0;
}
