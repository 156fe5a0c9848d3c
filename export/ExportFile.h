#pragma once

#include "declaration/DeclarationStore.h"

#include <QString>

#include <functional>
#include <vector>

namespace ret {
class Database;
class GridSource;
class MessageSink;
} // namespace ret

namespace ret::exporting {

class SheetWriter;

// What to do with a file already where the export goes.
enum class Replace {
    Ask,    // the window: a question, No by default
    Always, // the batch with --force
    Never,  // the batch without it: refused with a message
};

inline const QString kExportTitle = QStringLiteral("Exportar");

// The files an export to `path` writes: a workbook, or (for a path ending in ".csv") one CSV
// file for each of `sheets`. Empty when the path ends in neither.
std::vector<QString> exportFiles(const QString& path, const std::vector<QString>& sheets);

// Exports into `path` the sheets `fill` writes (their names `sheets`, in order; `fill` returns
// false to write nothing, having said why): a workbook,
// or CSV files for a path ending in ".csv". An existing file is replaced as `replace` says.
// Every file is written whole into a scratch file and takes its place only when all are whole;
// a failure (a full disk, a database error while reading) is told, titled "Exportar", and
// changes no file. True when the files are in place.
bool exportTo(const QString& path, const std::vector<QString>& sheets, Replace replace,
              MessageSink& messages, const std::function<bool(SheetWriter&)>& fill);

// A stored declaration, or its sent copy, through exportTo(). A declaration not stored is told.
bool exportDeclaration(Database& db, const DeclarationId& id, const QString& path, Replace replace,
                       MessageSink& messages);

// A list as its grid shows it, its shown columns only, on one sheet named `sheet`: periods and
// codes as texts, dates (dd/mm/yyyy) as dates.
bool exportList(const GridSource& list, const QString& sheet, const QString& path, Replace replace,
                MessageSink& messages);

} // namespace ret::exporting
