// A PostgreSQL server through QtSql's driver.
#include "common/Engine.h"
#include "common/EngineErrors.h"

#include <QRegularExpression>

namespace ret {
namespace {

// The server locks of the module's writers to the shared tables, and of the program that gives
// a new database the objects the statements need.
constexpr int kWriteLock = 947;
constexpr int kInstallLock = 9470;

class ServerRunner final : public RowRunner {
public:
    explicit ServerRunner(DriverStatement statement) : statement_(std::move(statement)) {}
    int execute(const QVariantList& values) override {
        statement_.run(values);
        const int n = statement_.changed();
        statement_.finish();
        return n;
    }

private:
    DriverStatement statement_;
};

class ServerEngine final : public Engine {
public:
    explicit ServerEngine(QSqlDatabase db) : Engine(std::move(db)) {}

    const SqlDialect& dialect() const override { return dialect_; }

    DbError failure(const QSqlError& error, const QString& subject) const override {
        return serverError(error, subject);
    }

    DriverStatement prepare(const QString& sql) override {
        // the server prepares only queries and row changes; a savepoint and the like run as
        // they are. The driver reads a forward-only result row by row, which allows no other
        // statement on the connection until it ends: here the rows come whole.
        static const QRegularExpression preparable(
            QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH|VALUES)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return DriverStatement(*this, db_, sql, preparable.match(sql).hasMatch(), false);
    }

    int execute(const QString& sql, const QVariantList& params) override {
        // a statement without values (the schema's, a transaction's) goes as it is
        DriverStatement statement =
            params.isEmpty() ? DriverStatement(*this, db_, sql, false, false) : prepare(sql);
        statement.run(params);
        const int n = statement.changed();
        statement.finish();
        return n;
    }

    std::shared_ptr<RowSource> read(const QString& sql, const QVariantList& params) override {
        DriverStatement statement = prepare(sql);
        statement.run(params);
        return statement.rows();
    }

    std::unique_ptr<RowRunner> rowRunner(const QString& sql) override {
        return std::make_unique<ServerRunner>(prepare(sql));
    }

    // more values a statement, fewer round trips
    int valuesPerStatement() const override { return 1000; }

    void begin(bool sessionOnly) override {
        // a unit that only stages reads the shared tables (a declaration with its detail and
        // version) as one stored state, as a transaction on the file reads one snapshot
        execute(sessionOnly ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                            : QStringLiteral("BEGIN"),
                {});
        if (sessionOnly)
            return;
        // the writers of the module take turns, as on the file: one lock for the database,
        // waited for within the lock timeout and let go at the end of the transaction
        try {
            execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLock), {});
        } catch (const DbError&) {
            rollback();
            throw;
        }
    }

    QString tableListSql() const override {
        return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                              "table_schema = current_schema() AND table_type = 'BASE TABLE' "
                              "ORDER BY table_name");
    }

    void configure(int lockTimeoutMs, bool) override {
        // a statement that waits for another's lock gives up after the same time as on the file
        execute(QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs), {});
        // the server's notices are in English and for its administrator, never for a user
        execute(QStringLiteral("SET client_min_messages = warning"), {});
        const QString installed = QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'ret_num'");
        if (read(installed, {})->next())
            return;
        // Programs that reach a new database together install its objects one after another:
        // the lock makes the others wait, and they find them there when it is their turn.
        execute(QStringLiteral("BEGIN"), {});
        try {
            execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kInstallLock), {});
            if (!read(installed, {})->next()) {
                for (const QString& sql : dialect_.engineObjects())
                    execute(sql, {});
            }
            execute(QStringLiteral("COMMIT"), {});
        } catch (const DbError&) {
            rollback();
            throw;
        }
    }

private:
    SqlDialect dialect_{SqlDialect::Engine::Postgres};
};

} // namespace

std::unique_ptr<Engine> serverEngine(QSqlDatabase db) {
    return std::make_unique<ServerEngine>(std::move(db));
}

} // namespace ret
