/*
 * Asks for the export file, from the test seam when one is set or else from a save dialog offering
 * a workbook filter and a CSV filter, and returns the name with an ending that matches the chosen
 * filter.
 */
#include "reports/widgets/ExportFileDialog.h"

#include <QFileDialog>

namespace ret::reports {

std::function<QString(const QString& suggested)> nextExportFile;

QString chooseExportFile(QWidget* parent, const QString& suggested) {
    const QString workbook = QStringLiteral("Libro de hoja de cálculo (*.xlsx)");
    const QString csv = QStringLiteral("Texto separado por punto y coma (*.csv)");
    QString filter = workbook;
    QString chosen =
        nextExportFile ? nextExportFile(suggested)
                       : QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar"), suggested,
                                                      workbook + QStringLiteral(";;") + csv,
                                                      &filter, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return {};
    // A name with neither ending takes the filter's: "datos" under the CSV filter becomes
    // "datos.csv". The seam leaves the filter at the workbook, so its names get ".xlsx".
    if (!chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) &&
        !chosen.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        chosen += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
    return chosen;
}

} // namespace ret::reports
