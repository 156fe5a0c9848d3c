#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace ret {

// Lays the help's pages out on a paged device (a printer, a PDF), each page of the help
// starting a new sheet, with the folder's style sheet and pictures and the page's title and
// the sheet's number at the foot. False when the device could not be painted on.
bool paintHelpPages(const QString& folder, const QStringList& pages, QPagedPaintDevice& device);

// The same as a PDF document in memory (A4), titled `title`; empty when it could not be made.
QByteArray helpPagesPdf(const QString& folder, const QStringList& pages, const QString& title);

} // namespace ret
