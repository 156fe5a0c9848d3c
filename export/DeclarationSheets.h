#pragma once

// the declaration key only
#include "declaration/DeclarationStore.h"

#include <QString>

#include <vector>

namespace ret {
class Database;
} // namespace ret

namespace ret::exporting {

class SheetWriter;

// The sheets of an exported declaration, in their order.
const std::vector<QString>& declarationSheets();

// The label of a box on the "Declaración" sheet; empty for a box the module does not name.
QString boxLabel(int box);

// Whether the declaration (or its sent copy) is stored. Throws DbError.
bool declarationStored(Database& db, const DeclarationId& id);

// Writes the declaration (or its sent copy, by `id.correl`) as its sheets: the header data and
// every stored box, then the subjects, the retention vouchers and the payment vouchers, each
// read row by row as it is written. False when the declaration (or the copy) is not stored.
// Throws DbError.
bool writeDeclaration(Database& db, const DeclarationId& id, SheetWriter& out);

} // namespace ret::exporting
