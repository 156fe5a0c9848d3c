#include "common/Engine.h"

#include "common/EngineErrors.h"
#include "common/Schema.h"

namespace ret {
namespace {

QVariant bindable(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return storedValue(ColumnType::Date, v);
    return v;
}

// The rows of a driver's query; a row that fails to be read (an overflowing sum, a lock)
// throws like any failed statement instead of passing for the end of the rows.
class DriverRows final : public RowSource {
public:
    DriverRows(const Engine& engine, std::shared_ptr<QSqlQuery> query)
        : engine_(engine), query_(std::move(query)) {}
    bool next() override {
        if (query_->next())
            return true;
        if (query_->lastError().isValid())
            throw failureOf(engine_, *query_);
        return false;
    }
    QVariant value(int column) const override { return query_->value(column); }
    QVariant value(const QString& column) const override { return query_->value(column); }
    QString text(int column) const override { return query_->value(column).toString(); }
    QSqlRecord record() const override { return query_->record(); }

    static DbError failureOf(const Engine& engine, const QSqlQuery& q) {
        traceEngine(q.lastError().text(), q.lastError().nativeErrorCode(), q.lastQuery());
        DbError error = engine.failure(q.lastError());
        return error.fromEngine(q.lastError().nativeErrorCode().toInt(), q.lastQuery());
    }

private:
    const Engine& engine_;
    std::shared_ptr<QSqlQuery> query_;
};

} // namespace

DriverStatement::DriverStatement(const Engine& engine, QSqlDatabase& db, const QString& sql,
                                 bool prepared, bool forwardOnly)
    : engine_(engine), query_(std::make_shared<QSqlQuery>(db)) {
    query_->setForwardOnly(forwardOnly);
    if (!prepared) {
        direct_ = sql;
        return;
    }
    // preparing can itself meet another process's lock; a failure here must not surface later
    // as a misleading binding error
    if (!query_->prepare(sql))
        throw DriverRows::failureOf(engine_, *query_);
}

void DriverStatement::run(const QVariantList& params) {
    if (!direct_.isEmpty()) {
        if (!query_->exec(direct_))
            throw DriverRows::failureOf(engine_, *query_);
        return;
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        query_->bindValue(int(i), bindable(params[i]));
    if (!query_->exec())
        throw DriverRows::failureOf(engine_, *query_);
}

std::shared_ptr<RowSource> DriverStatement::rows() {
    return std::make_shared<DriverRows>(engine_, query_);
}

Engine::~Engine() {
    const QString name = db_.connectionName();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void Engine::rollback() noexcept {
    // a failed rollback has nothing to add to the failure that brought us here
    QSqlQuery q(db_);
    q.exec(QStringLiteral("ROLLBACK"));
}

} // namespace ret
