#pragma once

#include "common/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace ret::exporting {

// One value of an exported sheet, with the kind it is written as: a spreadsheet keeps texts as
// typed (leading zeros), amounts as numbers with two decimals, counts as whole numbers and
// rates as numbers with their decimals, dates as dates.
struct Cell {
    enum class Kind { Empty, Text, Amount, Rate, Count, Date };

    Kind kind = Kind::Empty;
    QString text;
    Decimal amount;
    std::int64_t count = 0;
    QDate date;

    static Cell empty() { return {}; }
    static Cell ofText(const QString& t) { return {Kind::Text, t, {}, 0, {}}; }
    static Cell ofAmount(Decimal a) { return {Kind::Amount, {}, a, 0, {}}; }
    static Cell ofRate(Decimal r) { return {Kind::Rate, {}, r, 0, {}}; }
    static Cell ofCount(std::int64_t n) { return {Kind::Count, {}, {}, n, {}}; }
    static Cell ofDate(const QDate& d) { return {Kind::Date, {}, {}, 0, d}; }

    // A stored amount (a digit text): its number, empty when null; a text that is no plain
    // number stays the text it is, so that nothing stored is lost or changed.
    static Cell storedAmount(const QVariant& stored, Kind kind = Kind::Amount);
    // A stored date: the date, empty when null or unreadable.
    static Cell storedDate(const QDate& date) { return date.isValid() ? ofDate(date) : empty(); }
};

// A column of a sheet: its Spanish caption and how wide it is shown (in characters).
struct SheetColumn {
    QString caption;
    int width = 12;
};

} // namespace ret::exporting
