#include "export/CsvWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <unistd.h>

namespace ret::exporting {
namespace {

constexpr QChar kSeparator = u';';
constexpr QChar kDecimalMark = u',';

QString withDecimalMark(QString plain) {
    return plain.replace(QLatin1Char('.'), kDecimalMark);
}

} // namespace

QString csvSheetFile(const QString& path, const QString& sheet) {
    // the sheet's name as a file name: no accents, no blanks
    QString tag = sheet.normalized(QString::NormalizationForm_D).toLower();
    tag.remove(QRegularExpression(QStringLiteral("[^a-z0-9 ]")));
    tag = tag.simplified().replace(QLatin1Char(' '), QLatin1Char('-'));
    const QFileInfo info(path);
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1Char('-') + tag +
                                       QLatin1Char('.') + info.suffix());
}

QString csvField(const QString& text) {
    if (!text.contains(kSeparator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvText(const Cell& cell) {
    switch (cell.kind) {
    case Cell::Kind::Empty:
        return {};
    case Cell::Kind::Text:
        return cell.text;
    case Cell::Kind::Amount:
    case Cell::Kind::Rate:
        // exact: two decimals, or the four an amount may hold
        return withDecimalMark(cell.amount.toAmountString());
    case Cell::Kind::Count:
        return QString::number(cell.count);
    case Cell::Kind::Date:
        return cell.date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

CsvWriter::CsvWriter(const QString& path, const std::vector<QString>& sheets) {
    const QString first = QFileInfo(path).absoluteFilePath();
    for (size_t i = 0; i < sheets.size(); ++i)
        files_.push_back(i == 0 ? first : csvSheetFile(first, sheets[i]));
}

CsvWriter::~CsvWriter() = default;

void CsvWriter::beginSheet(const QString&, const std::vector<SheetColumn>& columns) {
    if (scratch_.size() >= files_.size())
        return; // a sheet not announced has no file: finish() says so
    scratch_.push_back(
        std::make_unique<ScratchFile>(QFileInfo(files_[scratch_.size()]).absolutePath()));
    scratch_.back()->device().write("\xEF\xBB\xBF");
    QStringList captions;
    for (const SheetColumn& c : columns)
        captions << c.caption;
    line(captions);
}

void CsvWriter::row(const std::vector<Cell>& cells) {
    QStringList fields;
    for (const Cell& c : cells)
        fields << csvText(c);
    line(fields);
}

void CsvWriter::line(const QStringList& fields) {
    if (scratch_.empty())
        return;
    QString text;
    for (const QString& f : fields) {
        if (!text.isEmpty() || &f != &fields.front())
            text += kSeparator;
        text += csvField(f);
    }
    text += QLatin1String("\r\n");
    // a short write is remembered by the scratch file and told by its commit
    scratch_.back()->device().write(text.toUtf8());
}

std::optional<FileWriteError> CsvWriter::finish() {
    if (scratch_.size() != files_.size())
        return FileWriteError{57, QStringLiteral("Error de E/S en el dispositivo"), files_.back()};
    // every file made whole on disk before any takes its place, so that a full disk changes
    // none of them
    for (size_t i = 0; i < scratch_.size(); ++i) {
        auto* file = dynamic_cast<QFileDevice*>(&scratch_[i]->device());
        const bool whole = file && file->isOpen() && file->flush() &&
                           file->error() == QFileDevice::NoError && ::fsync(file->handle()) == 0;
        if (!whole)
            return scratch_[i]->commitAs(files_[i]); // tells why, and puts nothing in place
    }
    for (size_t i = 0; i < scratch_.size(); ++i) {
        if (auto e = scratch_[i]->commitAs(files_[i]))
            return e;
    }
    return std::nullopt;
}

} // namespace ret::exporting
