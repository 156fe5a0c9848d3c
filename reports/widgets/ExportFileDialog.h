#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ret::reports {

// The file the user chooses to export to: a workbook (.xlsx) or CSV files (.csv), `suggested`
// offered first; ".xlsx" added when the name has neither ending; empty when cancelled. The
// question about an existing file is the export's own, so the dialog does not ask it.
QString chooseExportFile(QWidget* parent, const QString& suggested);

// Tests answer the dialog through this seam: when set, it is asked instead of the dialog.
extern std::function<QString(const QString& suggested)> nextExportFile;

} // namespace ret::reports
