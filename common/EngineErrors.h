#pragma once

// The engines' failures in the old engine's numbers and Spanish texts: mapped once, where they
// arise, by the engine that met them. The engines' own texts are in English and never reach a
// user; a developer reads them with RET_ENGINE_LOG=1.
#include "common/DbError.h"

#include <QString>

class QSqlError;

namespace ret {

// The text with which the exact sum fails, so that its failure maps to the overflow number.
constexpr char kSumOverflow[] = "decsum: overflow";

// The user's text of an old engine's number; `subject` names the file, server or table.
QString describeDbError(int number, const QString& subject);

// The embedded engine's result code and text as the old engine's number; 0 when there is no
// equivalent. `opening`: the failure of opening the file.
int embeddedNumber(int code, const QString& text, bool opening);
DbError embeddedError(int code, const QString& text, const QString& subject, bool opening);
DbError embeddedError(const QSqlError& error, const QString& subject, bool opening);

// A server's failure by its SQLSTATE and text.
DbError serverError(const QString& state, const QString& text, const QString& subject);
DbError serverError(const QSqlError& error, const QString& subject);
// A failed connection to the server, from libpq's text.
int serverConnectionNumber(const QString& text);

// Writes the engine's own words on standard error when RET_ENGINE_LOG=1.
void traceEngine(const QString& text, const QString& code, const QString& sql);

} // namespace ret
