#include "tools/retsetup/HelpPages.h"

#include "common/Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ret::setup {
namespace {

const QString kRoot = QStringLiteral(":/ayuda");
const QString kPicturesFolder = QStringLiteral("capturas");

} // namespace

QStringList helpPageNames() {
    return QDir(kRoot).entryList(QDir::Files, QDir::Name);
}

QByteArray helpPage(const QString& name) {
    QFile f(kRoot + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString helpPicturesFolder() {
    // this program's folder, also without an application object: Qt reads the same link
    const QString programs = QCoreApplication::instance() != nullptr
                                 ? QCoreApplication::applicationDirPath()
                                 : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programs.isEmpty())
        return {};
    return QDir::cleanPath(programs + QStringLiteral("/../share/retdecl/ayuda/") + kPicturesFolder);
}

std::optional<FileWriteError> installHelpPages(const QString& folder, const QString& pictures) {
    // no folder would put the pages wherever the program was started
    if (folder.isEmpty())
        return FileWriteError{76, QStringLiteral("No se ha encontrado la ruta de acceso"), folder};
    QDir().mkpath(folder);
    std::vector<WholeFileContents> files;
    for (const QString& name : helpPageNames())
        files.emplace_back(joinPath(folder, name), helpPage(name));
    const QDir drawn(pictures);
    const QStringList names =
        pictures.isEmpty() ? QStringList()
                           : drawn.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (!names.isEmpty()) {
        const QString into = joinPath(folder, kPicturesFolder);
        QDir().mkpath(into);
        for (const QString& name : names) {
            QFile f(drawn.filePath(name));
            // one that cannot be read is left out, as a missing one is
            if (f.open(QIODevice::ReadOnly))
                files.emplace_back(joinPath(into, name), f.readAll());
        }
    }
    return writeWholeFiles(files);
}

} // namespace ret::setup
