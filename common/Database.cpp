#include "common/Database.h"

#include "common/Engine.h"
#include "common/EngineErrors.h"
#include "common/FileSystem.h"
#include "common/Schema.h"
#include "common/WholeFile.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace ret {
namespace {

QAtomicInt connectionCounter;

QDate storedDate(const QVariant& stored) {
    const QVariant v = dateFromStored(stored);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QString newConnectionName() {
    return QStringLiteral("ret-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

} // namespace

bool Cursor::next() {
    return rows_->next();
}

QVariant Cursor::value(int column) const {
    return rows_->value(column);
}

QVariant Cursor::value(const QString& column) const {
    return rows_->value(column);
}

QString Cursor::text(int column) const {
    return rows_->text(column);
}

QDate Cursor::date(const QString& column) const {
    return storedDate(value(column));
}

QDate Cursor::date(int column) const {
    return storedDate(value(column));
}

QSqlRecord Cursor::record() const {
    return rows_->record();
}

int Statement::execute(const QVariantList& params) {
    statement_->run(params);
    const int n = statement_->changed();
    statement_->finish();
    return n;
}

Cursor Statement::query(const QVariantList& params) {
    statement_->run(params);
    return Cursor(statement_->rows());
}

Database::Database(std::unique_ptr<Engine> engine, QString path)
    : engine_(std::move(engine)), path_(std::move(path)) {}

Database::~Database() = default;

const SqlDialect& Database::dialect() const {
    return engine_->dialect();
}

std::unique_ptr<Database> Database::open(const QString& path, const OpenOptions& options) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        throw DbError(dberr::FileNotFound, describeDbError(dberr::FileNotFound, path));
    return connect(path, false, options);
}

std::unique_ptr<Database> Database::create(const QString& path, const OpenOptions& options) {
    // the file made with its mode before the engine makes its journal files, which take the
    // database file's mode: an empty file is a new database to the engine
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !restrictToUserAndGroup(file.handle()))
            throw DbError(dberr::ReadOnly, describeDbError(dberr::ReadOnly, path));
    }
    return connect(path, true, options);
}

namespace {

// The file system of a database file: a network folder is refused unless the office takes the
// risk with one PC at a time. True when the file is in a network folder.
bool checkFolder(const QString& path, const OpenOptions& options) {
    const std::optional<unsigned long> type =
        options.fileSystemOf ? options.fileSystemOf(path) : fileSystemType(path);
    const FileSystemKind fs = type ? fileSystemKind(*type) : FileSystemKind{};
    if (!fs.network || options.oneComputerOnNetworkFolder)
        return fs.network;
    throw DbError(
        dberr::NetworkFolder,
        QString::fromUtf8("La base de datos '%1' está en una carpeta de red (%2): varios equipos "
                          "que trabajan sobre un mismo archivo en una carpeta de red pueden "
                          "dañarlo, y no se abrió. Use un servidor de base de datos (la clave "
                          "DBServer del perfil) o, si un solo equipo la usa a la vez, agregue "
                          "DBUnSoloEquipo=1 a la sección [Options] del perfil.")
            .arg(path, fs.name));
}

// A failure while the file is opened and set up, as the old engine told it: a file held by
// another process or not to be opened is locked, a damaged one is not a database.
DbError openingFailure(const DbError& e, const QString& path) {
    if (e.engineCode() == 0)
        return e;
    const int number = embeddedNumber(e.engineCode(), QString(), true);
    if (number != dberr::Locked && number != dberr::NotADatabase)
        return e;
    return DbError(number, describeDbError(number, path));
}

} // namespace

std::unique_ptr<Database> Database::connect(const QString& path, bool create,
                                            const OpenOptions& options) {
    const bool networkFolder = checkFolder(path, options);
    const QString name = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // a URI with mode=rw opens an existing file only; a plain open would create an empty one
    QString uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += create             ? QStringLiteral("?mode=rwc")
           : options.readOnly ? QStringLiteral("?mode=ro")
                              : QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db.open()) {
        const DbError error = embeddedError(db.lastError(), path, true);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw error;
    }
    std::unique_ptr<Database> result(new Database(embeddedEngine(std::move(db)), path));
    try {
        // before the journal mode is set, which would write to a file that is not ours
        if (!create)
            result->requireTables(options.requiredTables);
        if (!options.readOnly)
            result->engine_->configure(options.busyTimeoutMs, networkFolder);
    } catch (const DbError& e) {
        throw openingFailure(e, path);
    }
    return result;
}

std::unique_ptr<Database> Database::openServer(const QString& conninfo,
                                               const OpenOptions& options) {
    const QString name = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // the whole connection string goes to libpq, so that services and password files serve
    db.setConnectOptions(conninfo);
    db.setUserName(options.user);
    db.setPassword(options.password);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        const int number = serverConnectionNumber(text);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(number, describeDbError(number, conninfo));
    }
    std::unique_ptr<Database> result(new Database(serverEngine(std::move(db)), conninfo));
    result->requireTables(options.requiredTables);
    result->engine_->configure(options.busyTimeoutMs, false);
    return result;
}

void Database::requireTables(const QStringList& names) {
    if (names.isEmpty())
        return;
    const QStringList present = tableNames();
    for (const QString& name : names) {
        if (!present.contains(name, Qt::CaseInsensitive))
            throw DbError(dberr::NotADatabase, describeDbError(dberr::NotADatabase, path_));
    }
}

std::map<QString, qint64> Database::backupInto(const QString& path) {
    sqlite3* source = engine_->embeddedHandle();
    if (source == nullptr || inTransaction_)
        throw DbError(-1, QString::fromUtf8("La copia se hace de la base de datos del archivo, "
                                            "fuera de una transacción."));
    // the counts and the copy read one snapshot: a read transaction holds it for both
    execute(QStringLiteral("BEGIN"));
    struct EndRead {
        Database& db;
        ~EndRead() {
            try {
                db.execute(QStringLiteral("COMMIT"));
            } catch (const DbError&) {
                // a read has nothing to keep
            }
        }
    } endRead{*this};
    std::map<QString, qint64> counts;
    // the shared tables themselves, not this connection's session copies of the same names
    for (const QString& table : tableNames())
        counts[table] = scalar(QStringLiteral("SELECT count(*) FROM main.") + table)->toLongLong();

    sqlite3* target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (backup == nullptr) {
            rc = sqlite3_extended_errcode(target);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    if (rc == SQLITE_OK && !restrictToUserAndGroup(path))
        rc = SQLITE_PERM;
    // the copy stands alone: its journal in itself, whatever the original's
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(target);
    if (rc == SQLITE_OK)
        rc = closed;
    if (rc != SQLITE_OK) {
        const int number = embeddedNumber(rc, QString(), false);
        throw DbError(number != 0 ? number : rc, describeDbError(number, path));
    }
    return counts;
}

Statement Database::prepare(const QString& sql) {
    return Statement(std::make_shared<DriverStatement>(engine_->prepare(sql)));
}

Cursor Database::query(const QString& sql, const QVariantList& params) {
    return Cursor(engine_->read(sql, params));
}

int Database::execute(const QString& sql, const QVariantList& params) {
    return engine_->execute(sql, params);
}

std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& params) {
    Cursor c = query(sql, params);
    if (!c.next())
        return std::nullopt;
    return c.value(0);
}

bool Database::tableExists(const QString& name) {
    return tableNames().contains(name, Qt::CaseInsensitive);
}

QStringList Database::tableNames() {
    Cursor c = query(engine_->tableListSql());
    QStringList out;
    while (c.next())
        out << c.text(0);
    return out;
}

void Database::createSessionTables(const std::vector<TableDef>& tables) {
    for (const TableDef& t : tables) {
        for (const QString& sql : dialect().createTable(t, SqlDialect::Visibility::Session))
            execute(sql);
    }
    sessionTables_ = true;
}

Transaction::Transaction(Database& db, Writes writes) : db_(db) {
    if (db_.inTransaction_)
        throw DbError(-1, QStringLiteral("Ya hay una transacción en curso."));
    // without session tables of its own the connection stages in the shared ones
    db_.engine_->begin(writes == Writes::SessionTables && db_.sessionTables_);
    db_.inTransaction_ = true;
    open_ = true;
}

void Transaction::commit() {
    if (!open_)
        return;
    db_.execute(QStringLiteral("COMMIT"));
    open_ = false;
    db_.inTransaction_ = false;
}

Transaction::~Transaction() {
    if (!open_)
        return;
    db_.engine_->rollback();
    db_.inTransaction_ = false;
}

Savepoint::Savepoint(Database& db, QString name) : db_(db), name_(std::move(name)) {
    db_.execute(QStringLiteral("SAVEPOINT ") + name_);
}

void Savepoint::release() {
    db_.execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    open_ = false;
}

Savepoint::~Savepoint() {
    if (!open_)
        return;
    try {
        db_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
        db_.execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    } catch (const DbError&) {
        // the transaction is lost with its connection: its rollback undoes this part too
    }
}

} // namespace ret
