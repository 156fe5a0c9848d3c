/*
 * Drives the embedded engine's C interface directly. prepare compiles a statement, and bindAll
 * binds one QVariant list to its marks, with bind converting each value the way QtSql would. Rows
 * steps through the results and converts a column only when it is asked for. Every failure becomes
 * a DbError through failure, which traces the engine's text and maps its code. Text bindings point
 * into a caller-owned vector of UTF-8 buffers, so that vector must outlive every step of the
 * statement; Rows keeps its own for that reason.
 */
#include "common/EmbeddedSql.h"

#include "common/EngineErrors.h"
#include "common/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <sqlite3.h>

#include <cstdio>

namespace ret::embedded {
namespace {

// Whether QtSql stores the value as null: an invalid or null value, and a null text, bytes,
// date or time.
bool storedAsNull(const QVariant& v) {
    // An invalid variant and a typed null both count. The switch below also catches variants that
    // hold a value whose content is null, such as a default-constructed QString inside a non-null
    // variant.
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        // An invalid date, time or date-time binds as null rather than as an empty text.
        return !v.toDate().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    default:
        return false;
    }
}

// Texts go in as UTF-8, the database's own encoding: the engine then copies them without
// converting them. Each is kept in `texts` until the statement has run.
int bindText(sqlite3_stmt* statement, int mark, const QString& text,
             std::vector<QByteArray>& texts) {
    // The engine keeps only the buffer's address, since SQLITE_STATIC tells it not to copy. The
    // text therefore stays valid only while `texts` holds this element unmoved.
    const QByteArray& utf8 = texts.emplace_back(text.toUtf8());
    return sqlite3_bind_text(statement, mark, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// Binds a value the way QtSql's embedded driver does, so that a row stores the same either way.
int bind(sqlite3_stmt* statement, int mark, const QVariant& given, std::vector<QByteArray>& texts) {
    // Dates and date-times are first turned by storedValue into what a Date column stores, as
    // DriverStatement::run also does before binding through QtSql. The result is then tested for
    // null and dispatched on its own type.
    const bool date = given.typeId() == QMetaType::QDate || given.typeId() == QMetaType::QDateTime;
    const QVariant v = date ? storedValue(ColumnType::Date, given) : given;
    if (storedAsNull(v))
        return sqlite3_bind_null(statement, mark);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because `bytes` is a
        // local that is gone once bind returns.
        return sqlite3_bind_blob(statement, mark, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    // A Bool binds as the integer 0 or 1.
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, mark, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, mark, v.toDouble());
    // UInt goes through the 64-bit call because values above 2147483647 would not fit
    // sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, mark, v.toLongLong());
    case QMetaType::QString:
        return bindText(statement, mark, *static_cast<const QString*>(v.constData()), texts);
    case QMetaType::QTime:
        return bindText(statement, mark, v.toTime().toString(Qt::ISODateWithMs), texts);
    // Any other type, such as a float or ULongLong, is bound as the text that QVariant::toString
    // gives.
    default:
        return bindText(statement, mark, v.toString(), texts);
    }
}

} // namespace

// Reads the message of the connection's latest failure, so it must run before another call on the
// same handle replaces that message. The subject is empty and the mapping is not the one used
// while opening.
DbError failure(sqlite3* handle, int code, const QString& sql) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    traceEngine(text, QString::number(code), sql);
    DbError error = embeddedError(code, text, QString(), false);
    return error.fromEngine(code, sql);
}

void bindAll(sqlite3* handle, sqlite3_stmt* statement, const QVariantList& values,
             std::vector<QByteArray>& texts, const QString& sql) {
    // The count must match exactly: two values for a statement with three marks throw a
    // SQLITE_RANGE failure before anything is bound.
    if (values.size() != sqlite3_bind_parameter_count(statement))
        throw failure(handle, SQLITE_RANGE, sql);
    texts.clear();
    texts.reserve(size_t(values.size())); // no text moves while it is bound
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (const int code = bind(statement, int(i) + 1, values[i], texts); code != SQLITE_OK) {
            // The marks already bound are cleared, so the statement does not carry half a row into
            // its next use.
            sqlite3_clear_bindings(statement);
            throw failure(handle, code, sql);
        }
    }
}

sqlite3_stmt* prepare(sqlite3* handle, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // preparing can meet another process's lock, like any statement
    const int code =
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        // On failure the statement is null or unusable, and finalizing a null statement does
        // nothing.
        sqlite3_finalize(statement);
        throw failure(handle, code, sql);
    }
    return statement;
}

Rows::Rows(sqlite3* handle, const QString& sql, const QVariantList& values)
    : handle_(handle), statement_(prepare(handle, sql)), sql_(sql) {
    // A constructor that throws runs no destructor, so the prepared statement is finalized here
    // before the failure propagates.
    try {
        bindAll(handle_, statement_, values, texts_, sql_);
    } catch (...) {
        sqlite3_finalize(statement_);
        throw;
    }
}

Rows::~Rows() {
    sqlite3_finalize(statement_);
}

bool Rows::next() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    // the end, or a failure: the statement lets go of the engine's locks either way
    sqlite3_reset(statement_);
    // After next returns false, calling it again starts the query over from its first row. The
    // bindings are still in place, because texts_ lives as long as the Rows.
    if (code == SQLITE_DONE)
        return false;
    throw failure(handle_, code, sql_);
}

QVariant Rows::value(int column) const {
    // A column out of range, including the -1 that column() gives for an unknown name, yields an
    // invalid QVariant rather than a failure.
    if (column < 0 || column >= sqlite3_column_count(statement_))
        return QVariant();
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                       sqlite3_column_bytes(statement_, column)));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    // SQLITE_TEXT lands here. The byte count is taken after sqlite3_column_text, so it is the
    // UTF-8 length.
    default: {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QVariant(QString::fromUtf8(utf8, sqlite3_column_bytes(statement_, column)));
    }
    }
}

QString Rows::text(int column) const {
    if (column < 0 || column >= sqlite3_column_count(statement_))
        return QString();
    const int type = sqlite3_column_type(statement_, column);
    // A null column and an out-of-range column both give a null QString.
    if (type == SQLITE_NULL)
        return QString();
    if (type != SQLITE_TEXT) // a number reads as its value's text ("9", not the engine's "9.0")
        return value(column).toString();
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(statement_, column));
}

int Rows::column(const QString& name) const {
    // Scans linearly on each call and returns the first match, so of two columns with the same
    // name, the later one is never reached by name.
    for (int i = 0; i < sqlite3_column_count(statement_); ++i) {
        if (name.compare(QString::fromUtf8(sqlite3_column_name(statement_, i)),
                         Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QSqlRecord Rows::record() const {
    QSqlRecord r;
    // Each call builds a new record, converting every column of the current row through value().
    for (int i = 0; i < sqlite3_column_count(statement_); ++i) {
        QSqlField field(QString::fromUtf8(sqlite3_column_name(statement_, i)));
        field.setValue(value(i));
        r.append(field);
    }
    return r;
}

} // namespace ret::embedded
