/*
 * Builds the HTML table of import codes that helpgen puts into the help page. sampleTableTexts
 * gathers the sample environment's error table into a map from code to text. codeTable takes the
 * codes in the order given and writes one row for each. A row's user text comes from the code
 * itself or, failing that, from that map, and its fix comes from the fix table. Fields,
 * conditions, texts and fixes are HTML-escaped before they go into the markup.
 */
#include "tools/helpgen/CodeTable.h"

#include "import/ImportFields.h"
#include "tools/helpgen/CodeFixes.h"
#include "tools/hub/SampleData.h"

namespace ret::helpgen {
namespace {

// What to change, with a refused value and the accepted one when the code has them.
QString fixCell(const char* code) {
    // A code with no entry in the fix table gets an empty cell rather than an error.
    const CodeFix* f = fixOf(code);
    if (f == nullptr)
        return QString();
    QString cell = QString::fromUtf8(f->fix).toHtmlEscaped();
    // `wrong` is an empty string when the code has no example, so only the fix text is shown;
    // otherwise the refused and accepted values follow it.
    if (*f->wrong) {
        cell += QStringLiteral(" Mal: <code>%1</code>; bien: <code>%2</code>.")
                    .arg(QString::fromUtf8(f->wrong).toHtmlEscaped(),
                         QString::fromUtf8(f->right).toHtmlEscaped());
    }
    return cell;
}

// The text the user sees, quoted, and where it comes from when the module does not carry it.
QString textCell(const import::ImportCode& c, const std::map<QString, QString>& tableTexts) {
    // Escapes first and then wraps, so a text holding "<" shows as text and cannot break the row.
    const auto quoted = [](const QString& text) {
        return QStringLiteral("<q class=\"programa\">%1</q>").arg(text.toHtmlEscaped());
    };
    // A code that carries its own text shows it with no note, since it does not depend on any
    // office's table.
    if (c.text != nullptr)
        return quoted(QString::fromUtf8(c.text));
    const auto it = tableTexts.find(QLatin1String(c.code));
    // A code missing from the sample table still gets a text (the unknown code's) and a note
    // saying the sample table lacks it.
    if (it == tableTexts.end())
        return quoted(import::unknownCodeText()) + QLatin1Char(' ') + kNotInSampleTable;
    return quoted(it->second) + QLatin1Char(' ') + kSampleTableText;
}

} // namespace

std::map<QString, QString> sampleTableTexts() {
    std::map<QString, QString> texts;
    // Only rows of the table named ERROR count: value 0 is the code and value 1 its text; a later
    // row with the same code replaces an earlier one.
    for (const hub::SampleRow& row : hub::sampleRows(QString())) {
        if (row.table == QLatin1String("ERROR"))
            texts[row.values.at(0)] = row.values.at(1);
    }
    return texts;
}

QString codeTable(const std::vector<import::ImportCode>& codes,
                  const std::map<QString, QString>& tableTexts) {
    QString rows =
        QStringLiteral("<table class=\"codigos\">\n"
                       "<tr><th>Código</th><th>Campo</th><th>Cuándo se rechaza la línea</th>"
                       "<th>Texto que muestra el programa</th><th>Qué cambiar</th></tr>\n");
    for (const import::ImportCode& c : codes) {
        // An empty field list means the code concerns the whole line.
        const QString fields = *c.fields ? QString::fromUtf8(c.fields) : QStringLiteral("la línea");
        const QString when = *c.when ? QString::fromUtf8(c.when).toHtmlEscaped()
                                     : QStringLiteral("ninguna verificación de la importación "
                                                      "lo da hoy");
        // `%1` appears twice, so the code is both the cell and the anchor id, for example "c12"
        // for code 12, which links can point at.
        rows += QStringLiteral("<tr class=\"codigo\" id=\"c%1\"><td>%1</td><td>%2</td><td>%3</td>"
                               "<td>%4</td><td>%5</td></tr>\n")
                    .arg(QLatin1String(c.code), fields.toHtmlEscaped(), when,
                         textCell(c, tableTexts), fixCell(c.code));
    }
    rows += QStringLiteral("</table>");
    return rows;
}

} // namespace ret::helpgen
