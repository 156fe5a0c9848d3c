/*
 * Runs the command-line export. It parses the arguments, opens a batch session, and checks that
 * the contributor belongs to the profile's user and that the declaration is stored. Then it
 * exports and prints each file it wrote. Any failure before the export returns 2; a failed export
 * returns 1.
 */
#include "export/ExportCommand.h"

#include "common/BatchSession.h"
#include "common/Messages.h"
#include "export/DeclarationSheets.h"
#include "export/ExportFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace ret::exporting {
namespace {

struct ExportRequest {
    DeclarationId id;
    QString path;
    bool force = false;
};

// Example: "RUC 202403 out.csv --correl 2 --force" drops both options and leaves exactly three
// positional arguments. A --correl with no value or a blank one, or any other count of arguments,
// is a usage error.
std::optional<ExportRequest> readRequest(QStringList args) {
    ExportRequest r;
    // --force may appear anywhere, and more than once.
    r.force = args.removeAll(QStringLiteral("--force")) > 0;
    const qsizetype at = args.indexOf(QStringLiteral("--correl"));
    if (at >= 0) {
        if (at + 1 >= args.size() || args[at + 1].trimmed().isEmpty())
            return std::nullopt;
        r.id.sent = true;
        r.id.correl = args[at + 1].trimmed();
        args.remove(at, 2);
    }
    if (args.size() != 3)
        return std::nullopt;
    r.id.ruc = args[0].trimmed();
    r.id.period = args[1].trimmed();
    // the caller's directory, before anything else can move the program elsewhere
    r.path = QFileInfo(args[2]).absoluteFilePath();
    return r;
}

} // namespace

int runExportCommand(const QStringList& arguments, const Profile& profile, MessageSink& messages,
                     QTextStream& out) {
    const std::optional<ExportRequest> request = readRequest(arguments);
    if (!request) {
        out << "uso: retdecl --export RUC PERIODO ARCHIVO [--correl N] [--force]\n";
        return 2;
    }
    BatchSession batch(messages);
    if (!batch.open(profile))
        return 2;
    try {
        // as the lists show them: only a contributor of the profile's user
        if (!batch.db().scalar(QStringLiteral("SELECT 1 FROM CONT WHERE tip_doc_d = 6 AND "
                                              "doc_id_d = ? AND usuario = ?"),
                               {request->id.ruc, batch.session().config.currentUser})) {
            messages.inform(MsgIcon::Critical,
                            QString::fromUtf8("El contribuyente %1 no está registrado para el "
                                              "usuario.")
                                .arg(request->id.ruc),
                            kExportTitle);
            return 2;
        }
        if (!declarationStored(batch.db(), request->id)) {
            messages.inform(
                MsgIcon::Critical,
                request->id.sent
                    ? QStringLiteral("La copia enviada %1 de la declaración %2 del periodo %3 no "
                                     "existe.")
                          .arg(request->id.correl, request->id.ruc, request->id.period)
                    : QString::fromUtf8("La declaración %1 del periodo %2 no está registrada.")
                          .arg(request->id.ruc, request->id.period),
                kExportTitle);
            return 2;
        }
    } catch (const DbError& e) {
        messages.inform(MsgIcon::None, e.text(), QStringLiteral("Error"));
        return 2;
    }
    // exportDeclaration checks again that the declaration is stored, so one deleted after the
    // check above is reported there and the command returns 1.
    if (!exportDeclaration(batch.db(), request->id, request->path,
                           request->force ? Replace::Always : Replace::Never, messages))
        return 1;
    // The printed names are worked out again from the path and the sheet list, the same way the
    // export named its files.
    for (const QString& f : exportFiles(request->path, declarationSheets()))
        out << "Exportado: " << QDir::toNativeSeparators(f) << '\n';
    return 0;
}

} // namespace ret::exporting
