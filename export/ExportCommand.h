#pragma once

#include <QStringList>
#include <QTextStream>

namespace ret {
class MessageSink;
class Profile;
} // namespace ret

namespace ret::exporting {

// retdecl --export RUC PERIOD FILE [--correl N] [--force]: the registered declaration (or its
// sent copy N) of a contributor of the profile's user into FILE, a workbook or (FILE ending in
// ".csv") CSV files; an existing file is replaced only with --force. Prints "Exportado: F" for
// each file written. Exit code 0 written; 1 not written (the reason told); 2 not run (usage,
// connection, a contributor not the user's, a declaration or copy not stored).
int runExportCommand(const QStringList& arguments, const Profile& profile, MessageSink& messages,
                     QTextStream& out);

} // namespace ret::exporting
