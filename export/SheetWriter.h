#pragma once

#include "common/WholeFile.h"
#include "export/ExportCell.h"

#include <QString>

#include <optional>
#include <vector>

namespace ret::exporting {

// Where exported sheets go, one after the other, each row written as it comes so that memory
// does not grow with the rows: a workbook (XLSX) or a set of CSV files. Nothing is in place
// until finish() says so; a writer destroyed before leaves every file as it was.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    // Starts a sheet; its header row is the columns' captions.
    virtual void beginSheet(const QString& name, const std::vector<SheetColumn>& columns) = 0;
    virtual void row(const std::vector<Cell>& cells) = 0;
    // Puts the files in place, whole; the failure otherwise (nothing changed then).
    virtual std::optional<FileWriteError> finish() = 0;
    // The files it writes, the first the one named by the user.
    virtual std::vector<QString> files() const = 0;
};

} // namespace ret::exporting
