/*
 * Turns a stored amount into a cell: empty when null or blank, a number of the asked kind,
 * otherwise the unchanged text.
 */
#include "export/ExportCell.h"

#include <QVariant>

namespace ret::exporting {

Cell Cell::storedAmount(const QVariant& stored, Kind kind) {
    if (stored.isNull())
        return empty();
    const QString text = stored.toString();
    if (text.trimmed().isEmpty())
        return empty();
    if (const auto value = Decimal::parse(text))
        return {kind, {}, *value, 0, {}};
    return ofText(text);
}

} // namespace ret::exporting
