#pragma once

#include "common/WholeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ret::setup {

// The help's pages as the installer carries them (built in): their file names, sorted.
QStringList helpPageNames();
QByteArray helpPage(const QString& name);

// The pictures of the windows for the pages, as the build draws them and as they are installed
// beside the pages: share/retdecl/ayuda/capturas beside the folder of this program.
QString helpPicturesFolder();

// Writes every page into `folder` (made when missing) as one set, with the pictures (*.png) of
// `pictures` in its capturas/ folder: when one cannot be written none of them changes. The pages
// of an older version are replaced. Pictures that are not there leave the pages without them:
// a page shows its text all the same.
std::optional<FileWriteError> installHelpPages(const QString& folder,
                                               const QString& pictures = helpPicturesFolder());

} // namespace ret::setup
