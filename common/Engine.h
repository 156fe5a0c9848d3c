#pragma once

// What the two engines do each their own way, behind one interface chosen once when the
// connection opens: the embedded file and the server each override only what differs. Nothing
// outside the implementations asks which engine it is on.
#include "common/DbError.h"
#include "common/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace ret {

// Rows of a read, forward only; a failure throws DbError.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual QVariant value(const QString& column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QSqlRecord record() const = 0;
};

// A row-changing statement run many times, each time with one value for each of its marks.
class RowRunner {
public:
    virtual ~RowRunner() = default;
    // The number of rows it changed.
    virtual int execute(const QVariantList& values) = 0;
};

class Engine;

// A statement of the engine's driver, prepared once (or run as it is, where the engine
// prepares no such statement), whose failures the engine maps.
class DriverStatement {
public:
    // `prepared`: prepared once, else run as it is each time; `forwardOnly`: its rows read once,
    // forward.
    DriverStatement(const Engine& engine, QSqlDatabase& db, const QString& sql, bool prepared,
                    bool forwardOnly);
    void run(const QVariantList& params);
    int changed() const { return query_->numRowsAffected(); }
    void finish() { query_->finish(); }
    // The rows of its last run.
    std::shared_ptr<RowSource> rows();

private:
    const Engine& engine_;
    std::shared_ptr<QSqlQuery> query_;
    QString direct_; // run as it is each time
};

class Engine {
public:
    explicit Engine(QSqlDatabase db) : db_(std::move(db)) {}
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    QSqlDatabase& connection() { return db_; }
    virtual const SqlDialect& dialect() const = 0;

    // A failure of the driver in the old engine's terms; `subject` names the file or server.
    virtual DbError failure(const QSqlError& error, const QString& subject = {}) const = 0;

    virtual DriverStatement prepare(const QString& sql) = 0;
    // A statement run once; `params` bound when there are any.
    virtual int execute(const QString& sql, const QVariantList& params) = 0;
    // The one read of rows: each value converted only when it is asked for where the engine
    // allows it.
    virtual std::shared_ptr<RowSource> read(const QString& sql, const QVariantList& params) = 0;
    virtual std::unique_ptr<RowRunner> rowRunner(const QString& sql) = 0;
    // How many values a statement of many rows takes.
    virtual int valuesPerStatement() const = 0;

    // A unit of work: one that writes shared tables takes the module's write lock; one that
    // only stages reads the shared tables as one stored state. Throws, with nothing begun.
    virtual void begin(bool sessionOnly) = 0;
    // Never throws: the engine undoes an unfinished transaction itself when the connection ends.
    void rollback() noexcept;

    // The shared tables, by name: neither views nor the engine's own tables nor a session's.
    virtual QString tableListSql() const = 0;
    // Sets the connection up once it is open: how long a statement waits for another's lock
    // (the server's; the file's is the driver's busy timeout) and, on the file, `exclusive`:
    // the rollback journal and this connection alone (a file in a network folder).
    virtual void configure(int lockTimeoutMs, bool exclusive) = 0;

    // The embedded engine's own connection; null on a server.
    virtual sqlite3* embeddedHandle() const { return nullptr; }

protected:
    QSqlDatabase db_;
};

// The file's engine: the embedded engine through QtSql, and its own interface where rows are
// many.
std::unique_ptr<Engine> embeddedEngine(QSqlDatabase db);
// A PostgreSQL server through QtSql's driver.
std::unique_ptr<Engine> serverEngine(QSqlDatabase db);

} // namespace ret
