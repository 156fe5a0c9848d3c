/*
 * Keeps the help window's state apart from any widget: it names the help folder and its pages,
 * reads pages and strips them to plain text, and finds words in them without regard to case or
 * accents. HelpBook holds a history of places (a page and an anchor) and an index into it.
 * openTopic, follow, back and forward only move that index or add to the history, and every place
 * added goes through go. search and firstHit both fold text with foldForSearch, so they compare
 * words the same way.
 */
#include "common/HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ret {

QString helpFolder(const Configuration& config) {
    // No help file configured gives an empty folder, which in turn makes available() false.
    if (config.helpFile.isEmpty())
        return {};
    // QFileInfo::path() drops the file's name, so the pages are looked for in a folder that sits
    // beside the help file.
    return joinPath(QFileInfo(config.helpFile).path(), QStringLiteral("ayuda"));
}

QString helpPageName(int topic) {
    return topic == kHelpContents ? QStringLiteral("index.html")
                                  : QStringLiteral("%1.html").arg(topic);
}

QString helpMissingText(const QString& folder) {
    // The message names the contents page because that is the page available() requires.
    return QStringLiteral("No se encuentra el archivo de ayuda %1.")
        .arg(joinPath(folder, helpPageName(kHelpContents)));
}

QString foldForSearch(const QString& text) {
    // Decomposition splits a precomposed letter into its base and its combining marks, and the
    // loop drops the marks: "Ñ" becomes "N" plus a combining tilde and ends as "n".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toLower());
    }
    return out;
}

QString readHelpPage(const QString& path) {
    QFile f(path);
    // A page that cannot be opened reads as empty, so search finds nothing in it and title() falls
    // back to the page's name.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString visibleHelpText(const QString& html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    // Tags are removed first, so an escaped "&lt;b&gt;" decoded below is not then taken for a tag.
    text.remove(tags);
    // Only these five entities are read back, and "&amp;" comes last. That way "&amp;lt;" becomes
    // "&lt;", as the page shows it; decoding it first would carry it on to "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

TextSpan firstHit(const QString& text, const QString& words) {
    // The words are folded and split at blanks, so several blanks between two words count as one.
    const QStringList wanted = foldForSearch(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    // the text folded character by character, each folded one remembering where it came from;
    // a run of blanks or line ends is one blank, so that words typed together match across a line
    QString folded;
    QList<qsizetype> from;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            if (!folded.endsWith(QLatin1Char(' '))) {
                folded.append(QLatin1Char(' '));
                from.append(i);
            }
            continue;
        }
        // Each character is folded on its own, and every piece it yields records its index i. A
        // span in the folded text therefore maps back to the original text even where folding
        // changes lengths.
        for (const QChar c : foldForSearch(QString(text[i]))) {
            folded.append(c);
            from.append(i);
        }
    }
    // A folded range becomes the original span that runs from the source of its first piece to
    // just past the source of its last. Example: in "Año  fiscal" searched for "ano fiscal", the
    // phrase sits at 0 with 10 pieces and from[9] is 10 (the l), so the span is {0, 11}, with both
    // blanks included.
    const auto spanOf = [&](qsizetype at, qsizetype length) {
        const qsizetype start = from[at];
        return TextSpan{start, from[at + length - 1] + 1 - start};
    };
    const QString phrase = wanted.join(QLatin1Char(' '));
    // The whole phrase wins over any single word, even a word that occurs earlier.
    if (const qsizetype at = folded.indexOf(phrase); at >= 0)
        return spanOf(at, phrase.size());
    qsizetype best = -1;
    qsizetype bestLength = 0;
    // Otherwise the earliest-starting word is taken. Of two words that start at the same place,
    // the first typed is kept, because the test is strictly less.
    for (const QString& w : wanted) {
        const qsizetype at = folded.indexOf(w);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            bestLength = w.size();
        }
    }
    return best < 0 ? TextSpan{} : spanOf(best, bestLength);
}

HelpBook::HelpBook(QString folder) : folder_(std::move(folder)) {}

bool HelpBook::available() const {
    return !folder_.isEmpty() && hasPage(helpPageName(kHelpContents));
}

bool HelpBook::hasPage(const QString& page) const {
    return QFileInfo(joinPath(folder_, page)).isFile();
}

bool HelpBook::openTopic(int topic) {
    const QString page = helpPageName(topic);
    // A topic's own page is shown even when the contents page is missing; only the fallback needs
    // the contents page.
    if (hasPage(page)) {
        go({page, {}});
        return true;
    }
    if (!available())
        return false;
    go({helpPageName(kHelpContents), {}});
    return true;
}

bool HelpBook::follow(const QString& link) {
    const QUrl url(link);
    // Only relative links without a host count, so an absolute URL or a "//host/..." link is
    // refused before its path is looked at.
    if (url.isEmpty() || !url.isRelative() || !url.host().isEmpty())
        return false;
    const QString path = url.path();
    if (path.isEmpty()) { // "#anchor" on the page shown
        // A bare anchor needs a page that is already shown.
        if (at_ < 0)
            return false;
        go({current(), url.fragment()});
        return true;
    }
    // only pages of the folder itself: no sub-folders, no way out of it
    if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        !path.endsWith(QLatin1String(".html")) || !hasPage(path))
        return false;
    go({path, url.fragment()});
    return true;
}

void HelpBook::go(Place place) {
    // the same place again (a list's click and its activation) is no new visit
    if (at_ >= 0 && history_[at_].page == place.page && history_[at_].anchor == place.anchor)
        return;
    // a new page forgets the pages ahead, as a browser does
    history_.resize(at_ + 1);
    // Example: with history [a, b, c] and a shown (at_ 0), going to d keeps [a] and gives [a, d]
    // with at_ 1. From the empty state, at_ -1 resizes the history to nothing.
    history_.append(std::move(place));
    at_ = history_.size() - 1;
}

bool HelpBook::back() {
    if (!canGoBack())
        return false;
    // back and forward only move the index and read nothing, so a page removed since the visit is
    // still returned by current().
    --at_;
    return true;
}

bool HelpBook::forward() {
    if (!canGoForward())
        return false;
    ++at_;
    return true;
}

QString HelpBook::current() const {
    return at_ < 0 ? QString() : history_[at_].page;
}

QString HelpBook::anchor() const {
    return at_ < 0 ? QString() : history_[at_].anchor;
}

QString HelpBook::currentPath() const {
    return at_ < 0 ? QString() : joinPath(folder_, current());
}

QString HelpBook::title(const QString& page) const {
    // The pattern is non-greedy and its dot matches line ends, so it takes the first title even
    // when that title spans lines; the case option accepts <TITLE> too.
    static const QRegularExpression re(QStringLiteral("<title>(.*?)</title>"),
                                       QRegularExpression::DotMatchesEverythingOption |
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(readHelpPage(joinPath(folder_, page)));
    // The title's own tags and entities are removed and its blanks are collapsed. An unreadable
    // page, or one without a title, gives the page's name.
    return m.hasMatch() ? visibleHelpText(m.captured(1)).simplified() : page;
}

QList<HelpBook::Hit> HelpBook::search(const QString& words) const {
    const QStringList wanted = foldForSearch(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    // Only files ending in .html are listed, sorted by name; the contents page is then moved to
    // the front.
    QStringList pages =
        QDir(folder_).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    const QString contents = helpPageName(kHelpContents);
    if (pages.removeOne(contents))
        pages.prepend(contents);
    QList<Hit> hits;
    for (const QString& page : pages) {
        // Each page's visible text is folded whole. A page passes when each word occurs somewhere
        // in it, in any order and not necessarily as a whole word.
        const QString text = foldForSearch(visibleHelpText(readHelpPage(joinPath(folder_, page))));
        bool all = true;
        for (const QString& w : wanted)
            all = all && text.contains(w);
        if (all)
            hits.append({page, title(page)});
    }
    return hits;
}

} // namespace ret
