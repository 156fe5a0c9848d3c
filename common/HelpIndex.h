#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ret {

// One keyword of the help's A-Z index: a heading, a defined term (<dfn>), a term of a list of
// definitions (<dt>, a word of the glossary) or a text quoted as the program's own
// (<q class="programa">, a message), with the place it leads to.
struct HelpIndexEntry {
    QString keyword;
    QString page;
    // the element's own id, else that of the table row holding it (a message's row), or
    // empty: the page is then searched for the keyword itself
    QString anchor;
    // the letter it is listed under: "A".."Z", "Ñ", or "#" for what starts with a digit
    QString letter;
};

// The index of every page of the folder, read from the pages as they are: sorted without
// regard to case, accents or leading quotes, then by page in the order of the contents.
QList<HelpIndexEntry> buildHelpIndex(const QString& folder);

// The entry a reader typing `typed` in the index means: the first whose keyword starts with
// it, else the first that holds it (case, accents and leading quotes aside); -1 for none.
qsizetype indexEntryFor(const QList<HelpIndexEntry>& entries, const QString& typed);

// The folder's pages in the order of the contents page: the contents, the pages it links in
// the order of their first link, then the pages it does not link, by name.
QStringList pagesInContentsOrder(const QString& folder);

} // namespace ret
