#include "export/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <xlsxwriter.h>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace ret::exporting {
namespace {

// The library tells its failures in English on standard error; the module tells them itself,
// in Spanish, so the library's stream goes nowhere while it works.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

QString scratchPath(const QString& target) {
    static std::atomic<unsigned> next{0};
    return QFileInfo(target).absoluteDir().filePath(
        QStringLiteral(".ret-%1-%2.xlsx.parcial").arg(::getpid()).arg(next.fetch_add(1)));
}

// The scratch file made first with the module's mode, so that the library, which opens it
// again by name, writes into a file that was never more open than that.
bool createRestricted(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const bool restricted = restrictToUserAndGroup(fd);
    ::close(fd);
    return restricted;
}

bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

lxw_format* numberFormat(lxw_workbook* book, const char* pattern) {
    lxw_format* f = workbook_add_format(book);
    format_set_num_format(f, pattern);
    return f;
}

} // namespace

void XlsxWriter::CloseWorkbook::operator()(lxw_workbook* book) const {
    const QuietStandardError quiet;
    workbook_close(book);
}

XlsxWriter::XlsxWriter(const QString& path)
    : path_(QFileInfo(path).absoluteFilePath()), scratch_(scratchPath(path_)),
      tmpdir_(QFile::encodeName(QFileInfo(path_).absolutePath())) {
    if (!QFileInfo(path_).absoluteDir().exists() || !createRestricted(scratch_)) {
        failed_ = true;
        return;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // the library's own scratch files beside the target, on its disk: a full disk fails here
    options.tmpdir = tmpdir_.data();
    const QuietStandardError quiet;
    book_.reset(workbook_new_opt(QFile::encodeName(scratch_).constData(), &options));
    if (!book_) {
        failed_ = true;
        return;
    }
    header_ = workbook_add_format(book_.get());
    format_set_bold(header_);
    amount_ = numberFormat(book_.get(), "#,##0.00");
    rate_ = numberFormat(book_.get(), "0.00##");
    count_ = numberFormat(book_.get(), "0");
    date_ = numberFormat(book_.get(), "dd/mm/yyyy");
    text_ = numberFormat(book_.get(), "@");
}

XlsxWriter::~XlsxWriter() {
    book_.reset();
    QFile::remove(scratch_);
}

void XlsxWriter::beginSheet(const QString& name, const std::vector<SheetColumn>& columns) {
    if (failed_)
        return;
    endSheet();
    sheet_ = workbook_add_worksheet(book_.get(), name.toUtf8().constData());
    if (!sheet_) {
        failed_ = true;
        return;
    }
    columns_ = int(columns.size());
    rows_ = 0;
    for (int c = 0; c < columns_; ++c) {
        const SheetColumn& column = columns[size_t(c)];
        // wide enough for the caption and for the widest value the column holds
        const double width = std::max<qsizetype>(column.width, column.caption.size()) + 2;
        failed_ = failed_ || worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), width,
                                                  nullptr) != LXW_NO_ERROR;
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    for (int c = 0; c < columns_; ++c)
        failed_ = failed_ || worksheet_write_string(sheet_, 0, lxw_col_t(c),
                                                    columns[size_t(c)].caption.toUtf8().constData(),
                                                    header_) != LXW_NO_ERROR;
    rows_ = 1;
}

void XlsxWriter::row(const std::vector<Cell>& cells) {
    if (failed_ || !sheet_)
        return;
    for (int c = 0; c < int(cells.size()); ++c)
        write(c, cells[size_t(c)]);
    ++rows_;
}

void XlsxWriter::write(int column, const Cell& cell) {
    const lxw_row_t r = rows_;
    const lxw_col_t c = lxw_col_t(column);
    lxw_error e = LXW_NO_ERROR;
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return;
    case Cell::Kind::Text:
        if (cell.text.isEmpty())
            return;
        e = worksheet_write_string(sheet_, r, c, cell.text.toUtf8().constData(), text_);
        break;
    case Cell::Kind::Amount:
        // a number cell holds a double: the exact amount becomes one only here, as the nearest
        // double to it (units and their scale are both exact in a double, and one division
        // rounds once), which reads back as the same two decimals
        e = worksheet_write_number(sheet_, r, c,
                                   double(cell.amount.units()) / double(Decimal::kUnit), amount_);
        break;
    case Cell::Kind::Rate:
        e = worksheet_write_number(sheet_, r, c,
                                   double(cell.amount.units()) / double(Decimal::kUnit), rate_);
        break;
    case Cell::Kind::Count:
        e = worksheet_write_number(sheet_, r, c, double(cell.count), count_);
        break;
    case Cell::Kind::Date: {
        lxw_datetime d{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
        e = worksheet_write_datetime(sheet_, r, c, &d, date_);
        break;
    }
    }
    failed_ = failed_ || e != LXW_NO_ERROR;
}

void XlsxWriter::endSheet() {
    if (!sheet_ || columns_ == 0)
        return;
    failed_ = failed_ || worksheet_autofilter(sheet_, 0, 0, rows_ - 1, lxw_col_t(columns_ - 1)) !=
                             LXW_NO_ERROR;
}

FileWriteError XlsxWriter::failure() const {
    const QFileInfo target(path_);
    if (!target.absoluteDir().exists())
        return {76, QStringLiteral("No se ha encontrado la ruta de acceso"), path_};
    if (!QFileInfo(target.absolutePath()).isWritable() || (target.exists() && !target.isWritable()))
        return {70, QStringLiteral("Permiso denegado"), path_};
    if (QStorageInfo(target.absolutePath()).bytesAvailable() < 64 * 1024)
        return {61, QStringLiteral("Disco lleno"), path_};
    return {57, QStringLiteral("Error de E/S en el dispositivo"), path_};
}

std::optional<FileWriteError> XlsxWriter::finish() {
    endSheet();
    if (failed_ || !book_)
        return failure();
    lxw_error closed = LXW_NO_ERROR;
    {
        const QuietStandardError quiet;
        closed = workbook_close(book_.release());
    }
    if (closed != LXW_NO_ERROR || !syncFile(scratch_) ||
        ::rename(QFile::encodeName(scratch_).constData(), QFile::encodeName(path_).constData()) !=
            0)
        return failure();
    return std::nullopt;
}

} // namespace ret::exporting
