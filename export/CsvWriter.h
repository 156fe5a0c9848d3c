#pragma once

#include "export/SheetWriter.h"

#include <memory>

namespace ret::exporting {

// Sheets as CSV files, one a sheet: the first in the file the user named, each other beside it
// with the sheet's name after a hyphen ("x.csv", "x-sujetos.csv"). UTF-8 with its byte-order
// mark, so that a spreadsheet reads accents and Ñ right; ";" between fields and "," as the
// decimal mark, as a spreadsheet in Spanish opens them without asking; dates dd/mm/yyyy.
class CsvWriter final : public SheetWriter {
public:
    // `sheets`: the names of the sheets to come, in their order.
    CsvWriter(const QString& path, const std::vector<QString>& sheets);
    ~CsvWriter() override;

    void beginSheet(const QString& name, const std::vector<SheetColumn>& columns) override;
    void row(const std::vector<Cell>& cells) override;
    std::optional<FileWriteError> finish() override;
    std::vector<QString> files() const override { return files_; }

private:
    void line(const QStringList& fields);

    std::vector<QString> files_;
    std::vector<std::unique_ptr<ScratchFile>> scratch_;
};

// The file a sheet after the first goes to, beside `path`: its name in lower case without
// accents, words joined by hyphens.
QString csvSheetFile(const QString& path, const QString& sheet);

// A field as written: quoted when it holds the separator, a quote or a line break.
QString csvField(const QString& text);

// A cell's text in the file.
QString csvText(const Cell& cell);

} // namespace ret::exporting
