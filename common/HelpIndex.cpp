/*
 * Builds the help's A-Z index by scanning every page of the folder for marked elements and sorting
 * what it finds, and it also finds the entry a reader is typing toward. The pages are first put in
 * the order the contents page links them. Each heading, defined term, list term or program
 * quotation becomes an entry with a keyword, its page, an anchor and an index letter. sortKey is
 * the single comparison key for sorting, for merging duplicates and for the typed lookup, so all
 * three agree on what counts as the same keyword.
 */
#include "common/HelpIndex.h"

#include "common/Configuration.h"
#include "common/HelpBook.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace ret {
namespace {

// What a keyword is sorted by: folded, without the quotes and signs that open it ("RUC :").
QString sortKey(const QString& keyword) {
    // Folding comes first, so the leading signs are skipped on the folded text: "«RUC» :" gives
    // "ruc» :". A keyword made only of signs gives an empty key.
    const QString folded = foldForSearch(keyword);
    qsizetype at = 0;
    while (at < folded.size() && !folded[at].isLetterOrNumber())
        ++at;
    return folded.mid(at);
}

QString letterOf(const QString& keyword) {
    // the Ñ is a letter of its own in Spanish, not an N
    qsizetype at = 0;
    while (at < keyword.size() && !keyword[at].isLetterOrNumber())
        ++at;
    if (at == keyword.size())
        return QStringLiteral("#");
    // The Ñ is checked before any folding because foldForSearch turns it into an n: "ñandú" is
    // listed under Ñ, while "nada" is listed under N.
    const QChar first = keyword[at].toUpper();
    if (first == QChar(0x00D1))
        return QString(first);
    const QString key = sortKey(keyword);
    // A key that starts with a digit, or with any character that is not a letter, is listed under
    // "#".
    if (key.isEmpty() || !key[0].isLetter())
        return QStringLiteral("#");
    return key.left(1).toUpper();
}

// "#" first, then A to Z with the Ñ between the N and the O, as a Spanish index has it.
int letterRank(const QString& letter) {
    // Ranks are doubled to leave a free slot after each letter: N is 26, Ñ is 27 and O is 28, and
    // "#" at -1 sorts before A at 0.
    if (letter == QStringLiteral("#"))
        return -1;
    if (letter == QString(QChar(0x00D1)))
        return ('N' - 'A') * 2 + 1;
    return (letter[0].unicode() - 'A') * 2;
}

QString attribute(const QString& attributes, const QString& name) {
    // The pattern is built anew on each call from the name. It takes the first name="value"
    // written with double quotes; an absent attribute gives an empty string.
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(attributes).captured(1);
}

// The id of the table row that holds the text at `at` (a message's row), or empty.
QString rowAnchor(const QString& html, qsizetype at) {
    const qsizetype row = html.lastIndexOf(QLatin1String("<tr"), at, Qt::CaseInsensitive);
    // The text belongs to the row only when the last "<tr" before it is still open at that point.
    // A closed row, or no "</tr" at all (indexOf gives -1), yields no anchor.
    if (row < 0 || html.indexOf(QLatin1String("</tr"), row, Qt::CaseInsensitive) < at)
        return {};
    const qsizetype end = html.indexOf(QLatin1Char('>'), row);
    // The id is read from the row's opening tag alone, so the ids of its cells do not count.
    return attribute(html.mid(row, end - row), QStringLiteral("id"));
}

} // namespace

QStringList pagesInContentsOrder(const QString& folder) {
    QStringList rest = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    const QString contents = helpPageName(kHelpContents);
    // Without a contents page, the order is plain name order.
    if (!rest.removeOne(contents))
        return rest;
    QStringList ordered{contents};
    // The captured name may not hold '#', '/' or '\' and must start right after the quote. So a
    // link into a sub-folder is skipped, while "1020.html#x" still yields "1020.html".
    static const QRegularExpression links(QStringLiteral("href\\s*=\\s*\"([^\"#/\\\\]+\\.html)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString html = readHelpPage(joinPath(folder, contents));
    for (auto it = links.globalMatch(html); it.hasNext();) {
        const QString page = it.next().captured(1);
        // removeOne fails for a page already placed or not in the folder. Only a page's first link
        // orders it, and links to absent pages are ignored.
        if (rest.removeOne(page))
            ordered.append(page);
    }
    return ordered + rest;
}

qsizetype indexEntryFor(const QList<HelpIndexEntry>& entries, const QString& typed) {
    const QString wanted = sortKey(typed.simplified());
    // Blank or sign-only input matches nothing, rather than matching the first entry.
    if (wanted.isEmpty())
        return -1;
    // The prefix pass runs over the whole list before any substring match is tried, so a later
    // prefix match beats an earlier substring match.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (sortKey(entries[i].keyword).startsWith(wanted))
            return i;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (sortKey(entries[i].keyword).contains(wanted))
            return i;
    return -1;
}

QList<HelpIndexEntry> buildHelpIndex(const QString& folder) {
    static const QRegularExpression marked(
        QStringLiteral("<(h1|h2|h3|dfn|dt|q)\\b([^>]*)>(.*?)</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QStringList pages = pagesInContentsOrder(folder);
    QList<HelpIndexEntry> entries;
    for (const QString& page : pages) {
        const QString html = readHelpPage(joinPath(folder, page));
        for (auto it = marked.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // of the quotations, only the program's own texts: its messages and titles
            if (m.captured(1).compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 &&
                !attribute(m.captured(2), QStringLiteral("class"))
                     .split(QLatin1Char(' '))
                     .contains(QLatin1String("programa")))
                continue;
            const QString keyword = visibleHelpText(m.captured(3)).simplified();
            if (sortKey(keyword).isEmpty())
                continue;
            QString anchor = attribute(m.captured(2), QStringLiteral("id"));
            // The id wins, then a name attribute, then the id of the enclosing table row.
            if (anchor.isEmpty())
                anchor = attribute(m.captured(2), QStringLiteral("name"));
            if (anchor.isEmpty())
                anchor = rowAnchor(html, m.capturedStart());
            entries.append({keyword, page, anchor, letterOf(keyword)});
        }
    }
    const auto rank = [&pages](const QString& page) { return pages.indexOf(page); };
    // Entries compare by index letter, then by key, then by the page's place in the contents
    // order. Stable sorting keeps document order for equal keys on one page.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const HelpIndexEntry& a, const HelpIndexEntry& b) {
                         if (a.letter != b.letter)
                             return letterRank(a.letter) < letterRank(b.letter);
                         const QString ka = sortKey(a.keyword);
                         const QString kb = sortKey(b.keyword);
                         if (ka != kb)
                             return ka < kb;
                         return rank(a.page) < rank(b.page);
                     });
    // a keyword twice on one page (a heading and its term) is one entry
    const auto same = [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
        return a.page == b.page && sortKey(a.keyword) == sortKey(b.keyword);
    };
    // unique merges only neighbours, and the sort has placed duplicates next to each other. The
    // entry kept is the earliest on its page, so its anchor is the one used.
    entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
    return entries;
}

} // namespace ret
