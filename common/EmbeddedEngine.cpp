// The file's engine: the embedded engine through QtSql for single statements, and through its
// own interface (common/EmbeddedSql) for reads and for statements run with many rows.
#include "common/Decimal.h"
#include "common/EmbeddedSql.h"
#include "common/Engine.h"
#include "common/EngineErrors.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace ret {
namespace {

// decsum(x): SUM(x * 1) in exact decimals; the result is a decimal text, null for no values.
struct SumState {
    std::int64_t units;
    bool any;
};

void decsumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (st == nullptr || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString text = QString::fromUtf8(txt, sqlite3_value_bytes(argv[0]));
    try {
        st->units = (Decimal::fromUnits(st->units) + Decimal::leadingValue(text)).units();
        st->any = true;
    } catch (const DecimalOverflow&) {
        sqlite3_result_error(ctx, kSumOverflow, -1);
    }
}

void decsumFinal(sqlite3_context* ctx) {
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (st == nullptr || !st->any) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = Decimal::fromUnits(st->units).toShortString().toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

sqlite3* nativeHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// A statement of a batch of rows through the engine's own interface: binding a value through
// QtSql costs more than the engine's own work on it.
class NativeRunner final : public RowRunner {
public:
    NativeRunner(sqlite3* handle, const QString& sql)
        : handle_(handle), statement_(embedded::prepare(handle, sql)), sql_(sql) {}
    ~NativeRunner() override { sqlite3_finalize(statement_); }
    NativeRunner(const NativeRunner&) = delete;
    NativeRunner& operator=(const NativeRunner&) = delete;

    int execute(const QVariantList& values) override {
        embedded::bindAll(handle_, statement_, values, texts_, sql_);
        const int code = sqlite3_step(statement_);
        // reset at once: a statement left open would hold the engine's locks
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        texts_.clear();
        if (code != SQLITE_DONE && code != SQLITE_ROW)
            throw embedded::failure(handle_, code, sql_);
        return sqlite3_changes(handle_);
    }

private:
    sqlite3* handle_;
    sqlite3_stmt* statement_;
    QString sql_;
    std::vector<QByteArray> texts_; // the texts bound for the run in hand
};

class EmbeddedEngine final : public Engine {
public:
    explicit EmbeddedEngine(QSqlDatabase db) : Engine(std::move(db)), handle_(nativeHandle(db_)) {
        sqlite3_extended_result_codes(handle_, 1);
        sqlite3_create_function_v2(handle_, "decsum", 1, SQLITE_UTF8, nullptr, nullptr, decsumStep,
                                   decsumFinal, nullptr);
    }

    const SqlDialect& dialect() const override { return dialect_; }

    DbError failure(const QSqlError& error, const QString& subject) const override {
        return embeddedError(error, subject, false);
    }

    DriverStatement prepare(const QString& sql) override {
        return DriverStatement(*this, db_, sql, true, true);
    }

    int execute(const QString& sql, const QVariantList& params) override {
        NativeRunner statement(handle_, sql);
        return statement.execute(params);
    }

    std::shared_ptr<RowSource> read(const QString& sql, const QVariantList& params) override {
        return std::make_shared<embedded::Rows>(handle_, sql, params);
    }

    std::unique_ptr<RowRunner> rowRunner(const QString& sql) override {
        return std::make_unique<NativeRunner>(handle_, sql);
    }

    // the engine gains nothing past a few hundred (measured on 100,000 imported lines and on a
    // save: 1,000 or 4,000 values a statement were no faster than 256)
    int valuesPerStatement() const override { return 256; }

    void begin(bool sessionOnly) override {
        // one that writes shared tables takes the write lock at its start, so that it waits
        // for another writer there, within the busy timeout, instead of failing part-way
        execute(sessionOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), {});
    }

    QString tableListSql() const override {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                              "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    }

    sqlite3* embeddedHandle() const override { return handle_; }

    void configure(int, bool exclusive) override {
        if (exclusive) {
            // the write-ahead log's index lives in one machine's shared memory: across a
            // network the rollback journal, and the file held by one connection at a time
            execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), {});
            execute(QStringLiteral("PRAGMA journal_mode=DELETE"), {});
        } else {
            // readers and a writer of other processes go on side by side
            execute(QStringLiteral("PRAGMA journal_mode=WAL"), {});
        }
        read(QStringLiteral("SELECT count(*) FROM sqlite_master"), {})->next();
    }

private:
    SqlDialect dialect_{SqlDialect::Engine::Sqlite};
    sqlite3* handle_;
};

} // namespace

std::unique_ptr<Engine> embeddedEngine(QSqlDatabase db) {
    return std::make_unique<EmbeddedEngine>(std::move(db));
}

} // namespace ret
