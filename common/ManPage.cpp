/*
 * Renders a program's usage as a section 1 manual page in roff, with Spanish section headings. It
 * writes a title line, the name and summary, the calls, the description paragraphs, the options,
 * the exit codes, the files, the examples and the other programs. Texts from the usage pass
 * through roff() unless they are already written as roff or are the program's name.
 */
#include "common/ManPage.h"

namespace ret {
namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, and a line that would
// start with a control character kept as text.
QString roff(const QString& text) {
    QString escaped = text;
    // Backslashes are escaped before hyphens; in the other order, the backslash of each "\-" would
    // be turned into "\e" as well.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line starting with '.' or '\'' would be read as a request, and the zero-width "\&" in
    // front keeps it as text.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QStringLiteral("\\&"));
    return escaped;
}

QString section(const QString& heading) {
    // The heading is quoted so that a heading of several words stays a single argument.
    return QStringLiteral(".SH \"") + heading + QStringLiteral("\"\n");
}

QString paragraphs(const QStringList& texts) {
    QString page;
    for (const QString& text : texts)
        page += QStringLiteral(".PP\n") + roff(text) + QLatin1Char('\n');
    return page;
}

QString tagged(const QString& tag, const QString& value, const QString& text) {
    QString head = QStringLiteral(".B ") + roff(tag) + QLatin1Char('\n');
    if (!value.isEmpty())
        head = QStringLiteral(".BI \"") + roff(tag) + QStringLiteral(" \" \"") + roff(value) +
               QStringLiteral("\"\n");
    return QStringLiteral(".TP\n") + head + roff(text) + QLatin1Char('\n');
}

QString synopsis(const ProgramUsage& usage) {
    QString page = section(QStringLiteral("SINOPSIS"));
    QStringList calls = usage.synopsis;
    calls << QStringLiteral("\\-\\-help | \\-\\-version");
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (i > 0)
            page += QStringLiteral(".br\n");
        page += QStringLiteral(".B ") + usage.name + QLatin1Char('\n');
        if (!calls[i].isEmpty())
            page += (i + 1 == calls.size() ? calls[i] : roff(calls[i])) + QLatin1Char('\n');
    }
    return page;
}

QString seeAlso(const ProgramUsage& usage) {
    QStringList others;
    for (const ProgramUsage& other : programUsages()) {
        if (other.name != usage.name)
            others << QStringLiteral(".BR ") + other.name + QStringLiteral(" (1)");
    }
    // Every other program of programUsages() is listed in that list's order, joined by commas.
    return section(QString::fromUtf8("VÉASE TAMBIÉN")) + others.join(QStringLiteral(",\n")) +
           QLatin1Char('\n');
}

} // namespace

QString manPage(const ProgramUsage& usage) {
    // The date argument is left empty, and the module's version goes into the source field.
    QString page = QStringLiteral(".TH %1 1 \"\" \"0947 Agentes de Retención %2\" "
                                  "\"Órdenes de usuario\"\n")
                       .arg(usage.name.toUpper(), moduleVersion());
    page += section(QStringLiteral("NOMBRE")) + usage.name + QStringLiteral(" \\- ") +
            roff(usage.summary) + QLatin1Char('\n');
    page += synopsis(usage);
    page += section(QString::fromUtf8("DESCRIPCIÓN")) + paragraphs(usage.description);
    page += section(QStringLiteral("OPCIONES"));
    for (const UsageOption& o : listedOptions(usage))
        page += tagged(o.name, o.value, o.text);
    page += section(QString::fromUtf8("CÓDIGOS DE SALIDA"));
    for (const UsageExit& e : usage.exits)
        page += tagged(QString::number(e.code), {}, e.text);
    page += section(QStringLiteral("ARCHIVOS")) + paragraphs(usage.files);
    // .nf turns filling off, so each example keeps its own line until .fi.
    page += section(QStringLiteral("EJEMPLO")) + QStringLiteral(".PP\n.nf\n");
    for (const QString& example : usage.examples)
        page += roff(example) + QLatin1Char('\n');
    page += QStringLiteral(".fi\n") + seeAlso(usage);
    return page;
}

} // namespace ret
