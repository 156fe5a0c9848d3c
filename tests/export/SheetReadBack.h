#pragma once

#include "common/Database.h"
#include "common/Decimal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace ret::test {

// The exported files as an independent reader reads them (openpyxl, Python's csv module).
inline QJsonObject readSheets(const QString& kind, const QStringList& files) {
    QProcess p;
    // Debian's own interpreter, which has its python3-openpyxl
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(RET_READ_SHEETS), kind} + files);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonObject sheetNamed(const QJsonObject& book, const QString& name) {
    for (const QJsonValue& s : book[QStringLiteral("sheets")].toArray()) {
        if (s[QStringLiteral("name")].toString() == name)
            return s.toObject();
    }
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return {};
}

// How a column of the database must come back: a text as stored, an amount or a rate as a
// number, a count as a whole number, a date as a date.
enum class Expect { Text, Amount, Rate, Count, Date };

struct ColumnExpectation {
    const char* column;
    Expect kind;
};

// One workbook cell against the stored value; the failure names where it is.
inline void expectCell(const QJsonValue& cell, const QVariant& stored, Expect kind,
                       const std::string& where) {
    SCOPED_TRACE(where);
    const QString text = stored.isNull() ? QString() : stored.toString();
    if (text.isEmpty()) {
        EXPECT_TRUE(cell.isNull()) << cell.toObject()[QStringLiteral("v")].toString().toStdString();
        return;
    }
    ASSERT_TRUE(cell.isObject());
    const QString type = cell[QStringLiteral("t")].toString();
    const QString value = cell[QStringLiteral("v")].toString();
    switch (kind) {
    case Expect::Text:
        EXPECT_EQ(type, "s");
        EXPECT_EQ(value, text);
        break;
    case Expect::Amount:
    case Expect::Rate:
        EXPECT_EQ(type, "n");
        EXPECT_EQ(Decimal::parse(value), Decimal::parse(text)) << value.toStdString();
        EXPECT_EQ(cell[QStringLiteral("f")].toString(),
                  kind == Expect::Amount ? "#,##0.00" : "0.00##");
        break;
    case Expect::Count:
        EXPECT_EQ(type, "n");
        EXPECT_EQ(value, QString::number(text.toLongLong()));
        break;
    case Expect::Date:
        EXPECT_EQ(type, "d");
        EXPECT_EQ(value, QDate::fromString(text.left(10), Qt::ISODate).toString(Qt::ISODate));
        EXPECT_EQ(cell[QStringLiteral("f")].toString(), "dd/mm/yyyy");
        break;
    }
}

// Every row of `sql` (its columns those of `columns`, in order) against the sheet's rows after
// its header, cell by cell, and no row more or less.
inline void expectRows(Database& db, const QJsonObject& sheet, const QString& sql,
                       const QVariantList& params, const std::vector<ColumnExpectation>& columns) {
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    Cursor c = db.query(sql, params);
    int r = 1;
    for (; c.next(); ++r) {
        ASSERT_LT(r, rows.size()) << "the sheet has fewer rows than the database";
        const QJsonArray cells = rows[r].toArray();
        for (int i = 0; i < int(columns.size()); ++i)
            expectCell(cells.at(i), c.value(i), columns[size_t(i)].kind,
                       sheet[QStringLiteral("name")].toString().toStdString() + " row " +
                           std::to_string(r + 1) + " " + columns[size_t(i)].column);
    }
    EXPECT_EQ(r, rows.size()) << "the sheet has more rows than the database";
}

} // namespace ret::test
