// The help's index and its page order, read from the pages as they are; where a search's words
// first occur in a page.
#include "common/HelpIndex.h"
#include "common/HelpBook.h"

#include "tests/support/TempDir.h"

#include <QDir>

using namespace ret;

namespace {

class HelpIndexTest : public test::TempDirTest {
protected:
    void SetUp() override {
        QDir().mkpath(path("ayuda"));
        // the contents links 1030 before 1020 (twice, once with an anchor) and not 1106
        writeFile("ayuda/index.html", "<title>Contenido</title><h1>Ayuda</h1>"
                                      "<a href=\"1030.html\">a</a><a href=\"1020.html#x\">b</a>"
                                      "<a href=\"1030.html\">c</a><a href=\"../fuera.html\">d</a>");
        writeFile("ayuda/1020.html",
                  "<title>Identificación</title><h1>Identificación</h1>"
                  "<h2 id=\"periodo\">El <b>periodo</b></h2>"
                  "<p>Una <dfn id=\"cdp\">CDP</dfn> es un comprobante; <dfn>Ñandú</dfn></p>"
                  "<dl><dt id=\"m3051\">3051 Base esta bloqueda</dt><dd>...</dd></dl>"
                  // a message in its row, a quotation that is not the program's, a row
                  // without an id after a row that has one
                  "<table><tr id=\"m-3218\"><td><q class=\"programa\">No se pudo "
                  "actualizar; bloqueado actualmente.</q></td></tr>"
                  "<tr><td><q>una cita</q> <q class=\"programa\">Error Tecnico: …</q></td></tr>"
                  "</table>");
        writeFile("ayuda/1030.html",
                  "<title>Sujeto</title><h1>\"RUC :\"</h1><h3 name=\"o\">Número de orden</h3>"
                  "<h2>número de ORDEN</h2><h2>Otros</h2><dfn>Nota de crédito</dfn>");
        writeFile("ayuda/1106.html", "<title>Copias</title><h1>Copias de seguridad</h1>"
                                     "<h2>  </h2><h2>Identificación</h2>");
    }
};

QStringList keywords(const QList<HelpIndexEntry>& entries) {
    QStringList out;
    for (const HelpIndexEntry& e : entries)
        out << e.letter + "|" + e.keyword + "|" + e.page +
                   (e.anchor.isEmpty() ? QString() : "#" + e.anchor);
    return out;
}

} // namespace

TEST_F(HelpIndexTest, PagesComeInTheOrderOfTheContentsThenTheOthersByName) {
    EXPECT_EQ(pagesInContentsOrder(path("ayuda")),
              QStringList({"index.html", "1030.html", "1020.html", "1106.html"}));
    QFile::remove(path("ayuda/index.html"));
    EXPECT_EQ(pagesInContentsOrder(path("ayuda")),
              QStringList({"1020.html", "1030.html", "1106.html"}));
}

TEST_F(HelpIndexTest, TheIndexHoldsHeadingsAndTermsSortedAsASpanishIndex) {
    const QList<HelpIndexEntry> index = buildHelpIndex(path("ayuda"));
    EXPECT_EQ(keywords(index),
              QStringList({
                  "#|3051 Base esta bloqueda|1020.html#m3051", // digits before the letters
                  "A|Ayuda|index.html", "C|CDP|1020.html#cdp", "C|Copias de seguridad|1106.html",
                  "E|El periodo|1020.html#periodo", // the tags inside dropped
                  "E|Error Tecnico: …|1020.html",
                  // one keyword on two pages: both, in the contents' order
                  "I|Identificación|1020.html", "I|Identificación|1106.html",
                  "N|No se pudo actualizar; bloqueado actualmente.|1020.html#m-3218",
                  "N|Nota de crédito|1030.html",
                  // a heading and a heading of the same words on one page are one entry
                  "N|Número de orden|1030.html#o",
                  "Ñ|Ñandú|1020.html", // its own letter, after the N
                  "O|Otros|1030.html",
                  "R|\"RUC :\"|1030.html", // listed under its first letter, quotes aside
              }));
}

TEST_F(HelpIndexTest, TypingInTheIndexFindsTheFirstKeywordThatStartsWithItElseHoldsIt) {
    const QList<HelpIndexEntry> index = buildHelpIndex(path("ayuda"));
    const auto found = [&](const char* typed) {
        const qsizetype at = indexEntryFor(index, QString::fromUtf8(typed));
        return at < 0 ? QString() : index[at].keyword;
    };
    EXPECT_EQ(found("ident"), "Identificación");
    EXPECT_EQ(found("NUMERO"), "Número de orden");
    EXPECT_EQ(found("ruc"), "\"RUC :\"");
    EXPECT_EQ(found("bloqueda"), "3051 Base esta bloqueda"); // inside, when nothing starts so
    EXPECT_EQ(found("zzz"), QString());
    EXPECT_EQ(found("  "), QString());
}

TEST(FirstHitTest, TheWordsAsTypedFirstElseTheEarliestWordWithoutRegardToCaseOrAccents) {
    const QString text = QStringLiteral("El NÚMERO de\norden y el dígito; número  de orden.");
    struct Case {
        const char* words;
        qsizetype start;
        const char* marked;
    };
    const Case cases[] = {
        {"numero de orden", 3, "NÚMERO de\norden"}, // across a line end
        {"digito", 24, "dígito"},
        {"orden digito", 13, "orden"}, // not together: the earliest word
        {"de orden", 10, "de\norden"},
        {"factura", -1, ""},
        {"   ", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const TextSpan span = firstHit(text, QString::fromUtf8(c.words));
        EXPECT_EQ(span.start, c.start);
        if (span.found())
            EXPECT_EQ(text.mid(span.start, span.length), QString::fromUtf8(c.marked));
    }
    // a letter written with its accent apart keeps the accent inside the mark
    const QString decomposed = QStringLiteral("la nu\u0301mero");
    const TextSpan span = firstHit(decomposed, QStringLiteral("número"));
    EXPECT_EQ(decomposed.mid(span.start, span.length), QStringLiteral("nu\u0301mero"));
}
