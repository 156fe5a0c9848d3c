#pragma once

#include "import/ImportCodes.h"

#include <QString>

#include <map>

namespace ret::helpgen {

// Where the page's text takes the table.
inline const QString kMarker = QStringLiteral("<!-- tabla de códigos -->");
// Said after a text that the integrator's error table gives, shown as the sample table has it.
inline const QString kSampleTableText =
    QStringLiteral("(texto de la tabla de errores del Integrador de ejemplo; la tabla de su "
                   "oficina puede tener otro)");
// Said after the text of a code that the sample error table does not have.
inline const QString kNotInSampleTable =
    QStringLiteral("(la tabla de errores del Integrador de ejemplo no tiene este código)");

// The texts of the sample environment's error table, by code.
std::map<QString, QString> sampleTableTexts();

// The codes as the rows of an HTML table: code, fields, when, the text the user sees, the fix;
// one row a line, each row with the class "codigo" so that a reader (and a test) finds them. A
// code whose text is the error table's shows the text of `tableTexts` (the unknown code's text
// when it has none there), saying so.
QString codeTable(const std::vector<import::ImportCode>& codes,
                  const std::map<QString, QString>& tableTexts);

} // namespace ret::helpgen
