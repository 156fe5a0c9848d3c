/*
 * Turns failures of both engines into DbError values that carry the old engine's error numbers and
 * user-facing messages. For the file, embeddedNumber picks a number from the engine's result code
 * and, for generic errors, from its English message. For the server, serverNumber picks one from
 * the SQLSTATE, and serverConnectionNumber from libpq's text when connecting fails. embeddedError
 * and serverError then choose the message's subject, taking a table name out of the engine's text
 * when the number concerns a table, and describeDbError builds the text. traceEngine writes the
 * raw failure to stderr when asked.
 */
#include "common/EngineErrors.h"

#include <QSqlError>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace ret {

// The subject fills %1 only in the messages that have it. Every number without a case, 0 included,
// gets the generic text.
QString describeDbError(int number, const QString& subject) {
    switch (number) {
    case dberr::TableExists:
        return QStringLiteral("La tabla '%1' ya existe.").arg(subject);
    case dberr::DuplicateKey:
        return QStringLiteral("Los cambios solicitados en la tabla no se realizaron "
                              "correctamente porque crearían valores duplicados en el índice, "
                              "clave principal o relación.");
    case dberr::FileNotFound:
        return QStringLiteral("No se encuentra el archivo '%1'.").arg(subject);
    case dberr::Locked:
        return QStringLiteral("No se puede abrir el archivo '%1': está bloqueado o abierto en "
                              "forma exclusiva por otro usuario, o no tiene permiso para verlo.")
            .arg(subject);
    case dberr::FieldTooSmall:
        return QStringLiteral("El campo es demasiado pequeño para aceptar la cantidad de datos "
                              "que intentó agregar.");
    case dberr::RecordLocked:
        return QStringLiteral("No se pudo actualizar; bloqueado actualmente.");
    case dberr::NotADatabase:
        return QStringLiteral("Formato de base de datos no reconocido '%1'.").arg(subject);
    case dberr::NumericOverflow:
        return QStringLiteral("Desbordamiento numérico.");
    case dberr::DiskFull:
        return QStringLiteral("No hay suficiente espacio en disco.");
    case dberr::ReadOnly:
        return QStringLiteral("No se puede actualizar. La base de datos o el objeto es de sólo "
                              "lectura.");
    case dberr::DiskError:
        return QStringLiteral("Error de red o de disco.");
    case dberr::BadAccount:
        return QStringLiteral("No es un nombre de cuenta o una contraseña válidos (servidor "
                              "'%1').")
            .arg(subject);
    case dberr::NoPermission:
        return QStringLiteral("No tiene los permisos necesarios para usar la base de datos '%1'.")
            .arg(subject);
    case dberr::ServerUnreachable:
        return QStringLiteral("No se pudo conectar con el servidor de la base de datos '%1': no "
                              "responde o no se encuentra en la red.")
            .arg(subject);
    case dberr::ServerDatabaseMissing:
        return QStringLiteral("No se encuentra la base de datos en el servidor '%1'.").arg(subject);
    case dberr::TableNotFound:
        return QStringLiteral("No se encuentra la tabla o consulta de entrada '%1'.").arg(subject);
    default:
        // the engine's own text is in English: the user is told the number only
        return QStringLiteral("Error de la base de datos.");
    }
}

// Maps an engine failure to the old engine's number; 0 when there is no equivalent.
int embeddedNumber(int code, const QString& text, bool opening) {
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, which is SQLITE_CONSTRAINT.
    const int primary = code & 0xff;
    // While opening, a busy or refused file means the file could not be opened at all. These codes
    // therefore map to Locked ahead of the general switch below, where busy means RecordLocked.
    if (opening) {
        switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return dberr::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return dberr::NotADatabase;
        default:
            break;
        }
    }
    // Extended codes are matched whole first, because the constraint kinds share one primary code
    // but map differently.
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return dberr::DuplicateKey;
    case SQLITE_CONSTRAINT_CHECK:
        // A failed CHECK is told apart by the constraint's name within the engine's message. A
        // check named otherwise has no equivalent.
        if (text.contains(QLatin1String("len_")))
            return dberr::FieldTooSmall;
        if (text.contains(QLatin1String("range_")))
            return dberr::NumericOverflow;
        return 0;
    default:
        break;
    }
    // The remaining codes are matched by primary code: SQLITE_IOERR_WRITE (778) has primary 10,
    // SQLITE_IOERR, and so becomes DiskError.
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return dberr::RecordLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return dberr::NotADatabase;
    case SQLITE_FULL:
        return dberr::DiskFull;
    case SQLITE_READONLY:
        return dberr::ReadOnly;
    case SQLITE_IOERR:
        return dberr::DiskError;
    default:
        break;
    }
    // Only a generic SQLITE_ERROR has its text examined. Any other unmatched code, a trigger's
    // SQLITE_CONSTRAINT_TRIGGER among them, gives 0.
    if (primary != SQLITE_ERROR)
        return 0;
    // kSumOverflow is the message that decsumStep reports when a sum overflows.
    if (text.contains(QLatin1String(kSumOverflow)))
        return dberr::NumericOverflow;
    // any object of that name ("table X already exists", "view X already exists")
    if (text.contains(QLatin1String(" already exists")))
        return dberr::TableExists;
    if (text.startsWith(QLatin1String("no such table: ")))
        return dberr::TableNotFound;
    return 0;
}

namespace {

QString tableNameIn(int number, const QString& text) {
    // The section runs from the fourth space-separated field to the end: "no such table: main.t"
    // yields "main.t", and a name containing spaces is kept whole.
    if (number == dberr::TableNotFound) // "no such table: X"
        return text.section(QLatin1Char(' '), 3).trimmed();
    // "table X already exists"
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(QStringLiteral("already"));
    // Takes the word before "already": "table t already exists" yields "t". A text that lacks
    // "already" or begins with it yields an empty name.
    return at >= 1 ? words[at - 1] : QString();
}

} // namespace

DbError embeddedError(int code, const QString& text, const QString& subject, bool opening) {
    const int number = embeddedNumber(code, text, opening);
    // a rule of the database's owner speaks for itself; the engine's own texts are not shown
    if (number == 0 && code == SQLITE_CONSTRAINT_TRIGGER)
        return DbError(code, text);
    // An unmapped failure keeps the engine's code as its number but shows only the generic text.
    if (number == 0)
        return DbError(code, describeDbError(0, subject));
    // For the two table numbers, the caller's subject is replaced by the name found in the
    // engine's text.
    const bool aboutTable = number == dberr::TableExists || number == dberr::TableNotFound;
    return DbError(number,
                   describeDbError(number, aboutTable ? tableNameIn(number, text) : subject));
}

DbError embeddedError(const QSqlError& error, const QString& subject, bool opening) {
    bool ok = false;
    // The driver reports the engine's code as text. When that text does not parse, as for a
    // failure inside the driver itself, only the message is matched, as if the code were a generic
    // SQLITE_ERROR.
    const int code = error.nativeErrorCode().toInt(&ok);
    // The engine's own text is preferred over QSqlError::text, which combines it with the driver's
    // text.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (ok)
        return embeddedError(code, text, subject, opening);
    // a failure of the driver itself, without the engine's code
    const int number = embeddedNumber(SQLITE_ERROR, text, opening);
    // -1 marks a failure that has neither an engine code nor a mapped number.
    return DbError(number != 0 ? number : -1, describeDbError(number, subject));
}

namespace {

// The server's failures by their SQLSTATE; 0 when there is no equivalent.
int serverNumber(const QString& state, const QString& text) {
    if (state == QLatin1String("23505"))
        return dberr::DuplicateKey;
    // A failed CHECK is split by constraint name in the message, the same way as on the file.
    if (state == QLatin1String("23514")) {
        if (text.contains(QLatin1String("len_")))
            return dberr::FieldTooSmall;
        if (text.contains(QLatin1String("range_")))
            return dberr::NumericOverflow;
        return 0;
    }
    if (state == QLatin1String("22003"))
        return dberr::NumericOverflow;
    if (state == QLatin1String("42P07"))
        return dberr::TableExists;
    if (state == QLatin1String("42P01"))
        return dberr::TableNotFound;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001"))
        return dberr::RecordLocked;
    if (state == QLatin1String("53100"))
        return dberr::DiskFull;
    if (state == QLatin1String("25006"))
        return dberr::ReadOnly;
    if (state == QLatin1String("42501"))
        return dberr::NoPermission;
    // Whole classes match by prefix, so any state of class 08, and any state beginning with 57P,
    // maps to DiskError.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return dberr::DiskError; // the connection was lost
    return 0;
}

} // namespace

// A failed connection to the server, from libpq's English text.
int serverConnectionNumber(const QString& text) {
    // Checked in order, and the first match wins. A text that matches none is reported as an
    // unreachable server, so this never returns 0.
    if (text.contains(QLatin1String("password")) || text.contains(QLatin1String("role \"")))
        return dberr::BadAccount;
    if (text.contains(QLatin1String("database \"")) &&
        text.contains(QLatin1String("does not exist")))
        return dberr::ServerDatabaseMissing;
    if (text.contains(QLatin1String("permission denied")))
        return dberr::NoPermission;
    return dberr::ServerUnreachable;
}

namespace {

// "relation \"x\" already exists", "relation \"x\" does not exist": the quoted name.
QString quotedName(const QString& text) {
    // With no quote, from is -1 and the second search starts at 0, so it finds none either. A
    // single quote leaves to at -1. Both cases give an empty name.
    const qsizetype from = text.indexOf(QLatin1Char('"'));
    const qsizetype to = text.indexOf(QLatin1Char('"'), from + 1);
    return from >= 0 && to > from ? text.mid(from + 1, to - from - 1) : QString();
}

} // namespace

DbError serverError(const QString& state, const QString& text, const QString& subject) {
    const int number = serverNumber(state, text);
    // a rule of the database's owner speaks for itself, as on the file
    if (state == QLatin1String("P0001")) {
        // "ERROR:  text", then the server's context lines
        QString message = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        // Only the first line is kept, without its prefix: "ERROR:  stock below zero\nCONTEXT:
        // ..." gives "stock below zero".
        if (message.startsWith(QLatin1String("ERROR:")))
            message = message.mid(6).trimmed();
        // The file's trigger code is reused, so a raised rule gets the same number on either
        // engine.
        return DbError(SQLITE_CONSTRAINT_TRIGGER, message);
    }
    // An unmapped server failure gets -1 as its number, not its state.
    if (number == 0)
        return DbError(-1, describeDbError(0, subject));
    const bool aboutTable = number == dberr::TableExists || number == dberr::TableNotFound;
    return DbError(number, describeDbError(number, aboutTable ? quotedName(text) : subject));
}

DbError serverError(const QSqlError& error, const QString& subject) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The driver's native code is passed on as the SQLSTATE text.
    return serverError(error.nativeErrorCode(), text, subject);
}

// The static is initialized once, at the first trace, so later changes to the variable are not
// seen. Only the exact value 1 turns the log on.
void traceEngine(const QString& text, const QString& code, const QString& sql) {
    // the engine's own words, for a developer who asks for them; never for the user
    static const bool logged = qEnvironmentVariable("RET_ENGINE_LOG") == QLatin1String("1");
    if (logged)
        std::fprintf(stderr, "engine: %s [%s] in: %s\n", qPrintable(text), qPrintable(code),
                     qPrintable(sql));
}

} // namespace ret
