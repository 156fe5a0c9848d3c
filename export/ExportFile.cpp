/*
 * Writes exported sheets to a workbook or to CSV files, chosen by the path's extension. exportTo
 * does the shared work: it works out every file the export will produce, refuses an unknown
 * extension, and applies the replace policy to files already present. It then lets a fill callback
 * write the sheets, finishes the writer and reports any failure through the message sink.
 * exportDeclaration and exportList are the two fills: a stored declaration's four sheets, or a
 * list's visible columns as one sheet.
 */
#include "export/ExportFile.h"

#include "common/DbError.h"
#include "common/GridSource.h"
#include "common/Messages.h"
#include "export/CsvWriter.h"
#include "export/DeclarationSheets.h"
#include "export/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace ret::exporting {
namespace {

bool isCsv(const QString& path) {
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

bool isXlsx(const QString& path) {
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// Anything not CSV gets a workbook writer. exportTo only gets here after exportFiles has accepted
// the extension.
std::unique_ptr<SheetWriter> writerFor(const QString& path, const std::vector<QString>& sheets) {
    if (isCsv(path))
        return std::make_unique<CsvWriter>(path, sheets);
    return std::make_unique<XlsxWriter>(path);
}

// Whether the files may be written where they go: none is there, or the answer allows
// replacing them.
bool mayReplace(const std::vector<QString>& files, Replace replace, MessageSink& messages) {
    // Example: with two of four CSV files present and Replace::Never, both are named in one
    // message and nothing is written. With neither Never nor Always, the user is asked, and No is
    // the default answer.
    QStringList existing;
    for (const QString& f : files) {
        if (QFileInfo::exists(f))
            existing << QDir::toNativeSeparators(f);
    }
    if (existing.isEmpty() || replace == Replace::Always)
        return true;
    const QString which = existing.size() == 1
                              ? QStringLiteral("El archivo %1 ya existe.").arg(existing.front())
                              : QStringLiteral("Los archivos %1 ya existen.")
                                    .arg(existing.join(QStringLiteral(", ")));
    if (replace == Replace::Never) {
        messages.inform(MsgIcon::Critical, which + QStringLiteral(" No se reemplaza."),
                        kExportTitle);
        return false;
    }
    const QString question = existing.size() == 1 ? QString::fromUtf8(" ¿Desea reemplazarlo?")
                                                  : QString::fromUtf8(" ¿Desea reemplazarlos?");
    return messages.askYesNo(MsgIcon::Question, which + question, kExportTitle, MsgAnswer::No);
}

// A list's text as the cell it stands for: a date shown dd/mm/yyyy is a date.
Cell listCell(const QString& shown) {
    if (shown.isEmpty())
        return Cell::empty();
    // Only the exact dd/mm/yyyy shape is tried. "05/03/2024" becomes a date, while "5/3/2024" or
    // the impossible "31/02/2024" stays text.
    if (shown.size() == 10 && shown[2] == u'/' && shown[5] == u'/') {
        const QDate d = QDate::fromString(shown, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return Cell::ofDate(d);
    }
    return Cell::ofText(shown);
}

} // namespace

// An empty list marks a path that ends in neither .csv nor .xlsx. CSV names come from CsvWriter,
// so this list matches the files that CsvWriter writes.
std::vector<QString> exportFiles(const QString& path, const std::vector<QString>& sheets) {
    if (isCsv(path))
        return CsvWriter(path, sheets).files();
    if (isXlsx(path))
        return {QFileInfo(path).absoluteFilePath()};
    return {};
}

bool exportTo(const QString& path, const std::vector<QString>& sheets, Replace replace,
              MessageSink& messages, const std::function<bool(SheetWriter&)>& fill) {
    const std::vector<QString> files = exportFiles(path, sheets);
    if (files.empty()) {
        messages.inform(MsgIcon::Critical,
                        QStringLiteral("El archivo %1 debe terminar en .xlsx (libro de hoja de "
                                       "cálculo) o en .csv (texto separado por punto y coma).")
                            .arg(QDir::toNativeSeparators(path)),
                        kExportTitle);
        return false;
    }
    if (!mayReplace(files, replace, messages))
        return false;
    const std::unique_ptr<SheetWriter> out = writerFor(path, sheets);
    // A database error while filling is reported and ends the export. finish is not reached then,
    // nor when fill returns false.
    try {
        if (!fill(*out))
            return false;
    } catch (const DbError& e) {
        messages.inform(MsgIcon::None, e.text(), QStringLiteral("Error"));
        return false;
    }
    if (const auto failed = out->finish()) {
        messages.inform(MsgIcon::Critical, failed->message(), kExportTitle);
        return false;
    }
    return true;
}

bool exportDeclaration(Database& db, const DeclarationId& id, const QString& path, Replace replace,
                       MessageSink& messages) {
    // Returns false so that it can end the fill expression below and serve as its result.
    const auto missing = [&] {
        messages.inform(MsgIcon::Critical,
                        id.sent ? QStringLiteral("La copia enviada %1 de la declaración %2 del "
                                                 "periodo %3 no existe.")
                                      .arg(id.correl, id.ruc, id.period)
                                : QStringLiteral("La declaración %1 del periodo %2 no está "
                                                 "registrada.")
                                      .arg(id.ruc, id.period),
                        kExportTitle);
        return false;
    };
    try {
        if (!declarationStored(db, id))
            return missing();
    } catch (const DbError& e) {
        messages.inform(MsgIcon::None, e.text(), QStringLiteral("Error"));
        return false;
    }
    return exportTo(path, declarationSheets(), replace, messages, [&](SheetWriter& out) {
        // gone since the check: another program deleted it in between
        return writeDeclaration(db, id, out) || missing();
    });
}

bool exportList(const GridSource& list, const QString& sheet, const QString& path, Replace replace,
                MessageSink& messages) {
    return exportTo(path, {sheet}, replace, messages, [&](SheetWriter& out) {
        std::vector<int> shown;
        std::vector<SheetColumn> columns;
        // Hidden columns are skipped, and `shown` keeps the source indexes so each row's cells
        // line up with the captions. A column's width is the longest of its caption and every
        // shown text, capped at 60.
        for (int c = 0; c < int(list.columns().size()); ++c) {
            const GridColumn& g = list.columns()[size_t(c)];
            if (g.hidden)
                continue;
            shown.push_back(c);
            int width = int(g.caption.size());
            for (int r = 0; r < list.rowCount(); ++r)
                width = std::max(width, int(list.displayText(r, c).size()));
            columns.push_back({g.caption, std::min(width, 60)});
        }
        out.beginSheet(sheet, columns);
        for (int r = 0; r < list.rowCount(); ++r) {
            std::vector<Cell> cells;
            for (int c : shown)
                cells.push_back(listCell(list.displayText(r, c)));
            out.row(cells);
        }
        return true;
    });
}

} // namespace ret::exporting
