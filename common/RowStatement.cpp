/*
 * Runs every statement through the runner its database's engine prepares once for the statement's
 * text.
 */
#include "common/RowStatement.h"

#include "common/Engine.h"

namespace ret {

RowStatement::RowStatement(Database& db, const QString& sql)
    : runner_(db.engine_->rowRunner(sql)) {}

RowStatement::~RowStatement() = default;

int RowStatement::execute(const QVariantList& values) {
    return runner_->execute(values);
}

} // namespace ret
