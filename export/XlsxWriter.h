#pragma once

#include "export/SheetWriter.h"

#include <QByteArray>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ret::exporting {

// A workbook written row by row in the library's constant-memory mode: each sheet's rows go to
// a scratch file of the library beside the target as they come, and the workbook into a
// scratch file of its own that takes the target's name only once it is whole.
class XlsxWriter final : public SheetWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter() override;

    void beginSheet(const QString& name, const std::vector<SheetColumn>& columns) override;
    void row(const std::vector<Cell>& cells) override;
    std::optional<FileWriteError> finish() override;
    std::vector<QString> files() const override { return {path_}; }

private:
    struct CloseWorkbook {
        void operator()(lxw_workbook* book) const;
    };

    void endSheet();
    void write(int column, const Cell& cell);
    FileWriteError failure() const;

    QString path_;
    QString scratch_;
    QByteArray tmpdir_; // the library keeps the pointer until the workbook is closed
    std::unique_ptr<lxw_workbook, CloseWorkbook> book_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* amount_ = nullptr;
    lxw_format* rate_ = nullptr;
    lxw_format* count_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* text_ = nullptr;
    int columns_ = 0;
    unsigned rows_ = 0; // rows of the current sheet, its header included
    bool failed_ = false;
};

} // namespace ret::exporting
