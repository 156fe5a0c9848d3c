// The help's content against the program: the texts it quotes as the program's, the messages the
// program can show, the import's codes and the pages each window's F1 leads to.
#include "tools/retsetup/HelpPages.h"

#include "common/HelpBook.h"
#include "common/Windows.h"
#include "import/ImportCodes.h"
#include "tools/helpgen/CodeFixes.h"
#include "tools/hub/SampleData.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstring>
#include <map>

using namespace ret;

namespace {

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A C++ string literal of a source, its escapes read, with the literals that follow it with only
// blanks between joined to it as the compiler joins them.
struct Literal {
    qsizetype begin;
    QString text;
};

QList<Literal> literalsOf(const QString& code, qsizetype from = 0, qsizetype to = -1) {
    if (to < 0)
        to = code.size();
    QList<Literal> out;
    qsizetype lastEnd = -1;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < to && code[i + 1] == u'/') {
            i = code.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'/' && i + 1 < to && code[i + 1] == u'*') {
            i = code.indexOf(QLatin1String("*/"), i + 2) + 1;
            if (i <= 0)
                break;
            continue;
        }
        if (c == u'\'') { // a character literal, skipped whole
            i += code[i + 1] == u'\\' ? 3 : 2;
            continue;
        }
        if (c != u'"')
            continue;
        QString text;
        qsizetype j = i + 1;
        for (; j < to && code[j] != u'"'; ++j) {
            if (code[j] == u'\\' && j + 1 < to) {
                const QChar e = code[++j];
                text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
            } else {
                text += code[j];
            }
        }
        const bool joined = lastEnd >= 0 && code.mid(lastEnd, i - lastEnd).trimmed().isEmpty();
        if (joined)
            out.last().text += text;
        else
            out.append({i, text});
        lastEnd = j + 1;
        i = j;
    }
    return out;
}

// The end of the bracketed text that opens at `open` ( "(" or "{" ), strings skipped.
qsizetype closing(const QString& code, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            for (++i; i < code.size() && code[i] != u'"'; ++i)
                if (code[i] == u'\\')
                    ++i;
        } else if (c == u'(' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u'}') {
            if (--depth == 0)
                return i;
        }
    }
    return code.size();
}

// The module's sources: every program of it, not the integrator's stand-in nor the tests.
QStringList moduleSources() {
    QStringList files;
    for (const char* dir : {"app", "common", "declaration", "detail", "export", "import", "reports",
                            "tools/retcheck", "tools/retsumm", "tools/retsetup"}) {
        QDirIterator it(QStringLiteral(RET_SOURCE_DIR "/") + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

// The pieces of a message's text a reader would search for: its fixed parts between the values
// put into it, with at least two words.
QStringList piecesOf(const QString& text) {
    static const QRegularExpression cut(QStringLiteral("%\\d|\\n|\\t"));
    static const QRegularExpression word(QStringLiteral("[A-Za-zÁÉÍÓÚáéíóúÑñ]{3,}"));
    QStringList out;
    for (const QString& p : text.split(cut)) {
        const QString piece = p.simplified();
        int words = 0;
        for (auto it = word.globalMatch(piece); it.hasNext(); it.next())
            ++words;
        if (words >= 2)
            out << piece;
    }
    return out;
}

// Every text the sources can show in a message box or write as a send check's entry.
struct ShownText {
    QString file;
    QString text;
};

QList<ShownText> shownTexts() {
    const QStringList files = moduleSources();
    QString all;
    for (const QString& f : files)
        all += readText(f) + QLatin1Char('\n');
    // named texts and the functions that make texts, wherever they are defined
    const auto constantTexts = [&](const QString& name) {
        QStringList texts;
        const QRegularExpression def(QStringLiteral("\\b%1\\s*=\\s*").arg(name));
        for (auto it = def.globalMatch(all); it.hasNext();) {
            const auto m = it.next();
            const qsizetype end = all.indexOf(u';', m.capturedEnd());
            for (const Literal& l : literalsOf(all, m.capturedEnd(), end))
                texts << l.text;
        }
        return texts;
    };
    const auto functionTexts = [&](const QString& name) {
        QStringList texts;
        const QRegularExpression def(
            QStringLiteral("\\b(?:QString|QStringList|std::optional<QString>|BackupTold|"
                           "RestoreOutcome)\\s+(?:\\w+::)*%1\\s*\\(")
                .arg(name));
        for (auto it = def.globalMatch(all); it.hasNext();) {
            const auto m = it.next();
            const qsizetype params = closing(all, m.capturedEnd() - 1);
            const qsizetype body = all.indexOf(u'{', params);
            // a declaration, not the definition
            if (!all.mid(params + 1, body - params - 1)
                     .remove(QLatin1String("const"))
                     .trimmed()
                     .isEmpty())
                continue;
            for (const Literal& l : literalsOf(all, body, closing(all, body)))
                texts << l.text;
        }
        return texts;
    };
    QList<ShownText> out;
    const auto addAll = [&](const QString& file, const QStringList& texts) {
        for (const QString& t : texts)
            out.append({file, t});
    };
    // the calls that show a message or a check's entry; the wrappers take the text first
    static const QRegularExpression call(QStringLiteral(
        "(?<![\\w:])(inform|askYesNo|error|refuse|critical|ShowMessage)\\s*\\(|\\bMessage\\s*\\{|"
        "\\bshow\\(\\s*\\{"));
    static const QRegularExpression entry(QStringLiteral("(?<![\\w.>:])add\\s*\\("));
    static const QRegularExpression named(QStringLiteral("(?<![\\w.>:])(k[A-Z]\\w*)"));
    static const QRegularExpression called(QStringLiteral("(?<![\\w.>:])([a-z]\\w*)\\s*\\("));
    for (const QString& file : files) {
        const QString code = readText(file);
        const bool checks = file.endsWith(QLatin1String("tools/retcheck/Checks.cpp"));
        for (const QRegularExpression* re : {&call, &entry}) {
            if (re == &entry && !checks)
                continue;
            for (auto it = re->globalMatch(code); it.hasNext();) {
                const auto m = it.next();
                const qsizetype open = m.capturedEnd() - 1;
                QString args = code.mid(open + 1, closing(code, open) - open - 1);
                // the text: the first argument that is not the icon
                QStringList parts;
                int depth = 0;
                QString part;
                bool inString = false;
                for (qsizetype i = 0; i < args.size(); ++i) {
                    const QChar c = args[i];
                    if (c == u'"' && (i == 0 || args[i - 1] != u'\\'))
                        inString = !inString;
                    if (!inString && (c == u'(' || c == u'{'))
                        ++depth;
                    if (!inString && (c == u')' || c == u'}'))
                        --depth;
                    if (!inString && depth == 0 && c == u',') {
                        parts << part;
                        part.clear();
                    } else {
                        part += c;
                    }
                }
                parts << part;
                QString text;
                for (QString p : parts) {
                    p = p.trimmed();
                    if (p.startsWith(u'{'))
                        p = p.mid(1).trimmed();
                    if (!p.startsWith(QLatin1String("MsgIcon::")) &&
                        !p.startsWith(QLatin1String("ret::MsgIcon::"))) {
                        text = p;
                        break;
                    }
                }
                for (const Literal& l : literalsOf(text))
                    out.append({file, l.text});
                for (auto n = named.globalMatch(text); n.hasNext();)
                    addAll(file, constantTexts(n.next().captured(1)));
                for (auto f = called.globalMatch(text); f.hasNext();)
                    addAll(file, functionTexts(f.next().captured(1)));
            }
        }
    }
    // texts that reach a message through an error or an outcome rather than a call's argument:
    // the database's errors, the tables' version, the serie's faults, the backups
    for (const char* f : {"describe", "schemaRefusal", "newerSchemaText", "faultMessage",
                          "makeBackup", "dailyBackup", "restoreQuestion", "refusal", "clause"})
        addAll(QString::fromLatin1(f), functionTexts(QString::fromLatin1(f)));
    static const QRegularExpression outcome(QStringLiteral("\\boutcome\\.text\\s*="));
    for (auto it = outcome.globalMatch(all); it.hasNext();) {
        const auto m = it.next();
        for (const Literal& l :
             literalsOf(all, m.capturedEnd(), all.indexOf(u';', m.capturedEnd())))
            out.append({QStringLiteral("outcome.text"), l.text});
    }
    return out;
}

// A page's words as the search reads them, blanks run together.
QString searchable(const QString& html) {
    return foldForSearch(visibleHelpText(html)).simplified();
}

class HelpContentTest : public test::TempDirTest {
protected:
    void SetUp() override {
        folder = path("0947/ayuda");
        ASSERT_FALSE(setup::installHelpPages(folder).has_value());
    }
    QString page(const QString& name) const { return readText(joinPath(folder, name)); }
    QString folder;
};

} // namespace

// A text the help quotes as the program's (<q class="programa">, "…" where the program puts a
// value) is in the program's sources or in the sample error table, accents and all.
TEST_F(HelpContentTest, EveryTextQuotedAsTheProgramsIsTheProgramsOwn) {
    QStringList program;
    for (const QString& file : moduleSources()) {
        for (const Literal& l : literalsOf(readText(file)))
            program << l.text.simplified();
    }
    for (const hub::SampleRow& row : hub::sampleRows(QStringLiteral("CONTADOR"))) {
        if (row.table == QLatin1String("ERROR"))
            program << row.values.at(1).simplified();
    }
    const QString all = program.join(QChar(0x1F));
    static const QRegularExpression quoted(QStringLiteral("<q class=\"programa\">(.*?)</q>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    int quotes = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.html")})) {
        const QString html = page(name);
        for (auto it = quoted.globalMatch(html); it.hasNext();) {
            ++quotes;
            QString q = it.next().captured(1);
            q.replace(QLatin1String("&amp;"), QLatin1String("&"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""));
            for (const QString& piece : q.split(QChar(0x2026))) {
                const QString p = piece.simplified();
                if (!p.isEmpty()) {
                    EXPECT_TRUE(all.contains(p)) << name.toStdString() << ": \"" << p.toStdString()
                                                 << "\" is not a text of the program";
                }
            }
        }
    }
    EXPECT_GT(quotes, 80);
}

// Every message the sources can show, and every entry the send check can write, is answered on
// the messages page, and the help's search finds it by its own text.
TEST_F(HelpContentTest, EveryMessageTheProgramCanShowHasItsEntry) {
    const QString messages = searchable(page(QStringLiteral("1107.html")));
    const QString check = searchable(page(QStringLiteral("1108.html")));
    ASSERT_FALSE(messages.isEmpty());
    const QList<ShownText> shown = shownTexts();
    ASSERT_GT(shown.size(), 100);
    QSet<QString> seen;
    for (const ShownText& s : shown) {
        for (const QString& piece : piecesOf(s.text)) {
            const QString folded = foldForSearch(piece).simplified();
            if (seen.contains(folded))
                continue;
            seen.insert(folded);
            const bool entry = s.file.endsWith(QLatin1String("Checks.cpp"))
                                   ? check.contains(folded)
                                   : messages.contains(folded);
            EXPECT_TRUE(entry) << s.file.toStdString() << ": \"" << piece.toStdString()
                               << "\" has no entry";
        }
    }
    // the search finds a message by the words the user reads, quirks included, and by the
    // right spelling of them
    HelpBook book(folder);
    for (const char* words :
         {"3051 Base esta bloqueda", "base esta bloqueada", "Error de Conección",
          "error de conexion", "No se pudo actualizar; bloqueado actualmente",
          "Existen datos inconsistentes en la información a enviar"}) {
        bool found = false;
        for (const HelpBook::Hit& h : book.search(QString::fromUtf8(words)))
            found = found || h.page == QLatin1String("1107.html");
        EXPECT_TRUE(found) << words;
    }
}

// Every code the import can leave, 9999 included, has its row with its anchor and its fix; the
// fixes name no code the import does not have.
TEST_F(HelpContentTest, EveryImportCodeHasItsAnchoredRowAndItsFix) {
    const QString html = page(QStringLiteral("1102.html"));
    QSet<QString> codes;
    for (const import::ImportCode& c : import::importCodes()) {
        const QString code = QLatin1String(c.code);
        codes.insert(code);
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(html.contains(QStringLiteral("<tr class=\"codigo\" id=\"c%1\">").arg(code)));
        const helpgen::CodeFix* fix = helpgen::fixOf(c.code);
        ASSERT_NE(fix, nullptr);
        EXPECT_GT(std::strlen(fix->fix), 20u);
    }
    EXPECT_TRUE(codes.contains(QStringLiteral("9999")));
    for (const helpgen::CodeFix& f : helpgen::codeFixes())
        EXPECT_TRUE(codes.contains(QLatin1String(f.code))) << f.code;
    // the serie's codes say which voucher's serie, number or date
    for (const char* c : {"0857", "0858", "0859"}) {
        const QString fix = QString::fromUtf8(helpgen::fixOf(c)->fix);
        EXPECT_TRUE(fix.contains(QString::fromUtf8("comprobante de retención")) &&
                    fix.contains(QLatin1String("comprobante de pago")))
            << c;
    }
}

// The page F1 opens in each window leads to the task pages of what is done there.
TEST_F(HelpContentTest, EachWindowsPageLinksToItsTaskPages) {
    const std::map<int, std::vector<int>> tasks = {
        {topics::kRegistered,
         {topics::kPrinting, topics::kViewer, topics::kImportFile, topics::kMessages,
          topics::kRectifying}},
        {topics::kSent,
         {topics::kOrderNumber, topics::kPrinting, topics::kViewer, topics::kSendCheck,
          topics::kMessages, topics::kRectifying}},
        {topics::kImport, {topics::kImportFile, topics::kMessages}},
        {topics::kViewer, {topics::kPrinting, topics::kMessages}},
        {topics::kPageRange, {topics::kViewer, topics::kMessages}},
        {topics::kDebtTab, {topics::kRateAndTotals, topics::kMessages}},
        {topics::kRetentionTab, {topics::kImportFile, topics::kMessages}},
        {topics::kIdentificationTab, {topics::kRateAndTotals, topics::kRectifying}},
        {topics::kVoucher, {topics::kRateAndTotals, topics::kMessages}},
        {topics::kPaymentVoucher, {topics::kMessages}},
        {topics::kSubject, {topics::kMessages}},
        {topics::kInconsistencies, {topics::kMessages, topics::kSendCheck}},
        {kHelpContents, {topics::kMessages, topics::kSendCheck, topics::kRateAndTotals}},
    };
    for (const auto& [topic, wanted] : tasks) {
        const QString html = page(helpPageName(topic));
        ASSERT_FALSE(html.isEmpty()) << topic;
        for (const int t : wanted) {
            EXPECT_TRUE(html.contains(QStringLiteral("href=\"%1").arg(helpPageName(t))))
                << helpPageName(topic).toStdString() << " does not lead to "
                << helpPageName(t).toStdString();
        }
    }
    // the windows whose F1 opens a list's page: the print window and the viewer
    EXPECT_EQ(helpTopic(Window::frmImprimir), topics::kRegistered);
}
