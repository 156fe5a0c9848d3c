/*
 * Installs or updates the module's database and then its help pages. run reads the installer
 * configuration and connects. It refuses a database whose schema version is newer than this
 * program's, then writes the seeded rows, reconnects, creates or upgrades the tables and writes
 * the rows again. Each statement runs alone under a savepoint inside a larger transaction, so one
 * failure does not spoil the others. Failures are kept in three flags (catalogue, statement, help)
 * that make the exit code 1.
 */
#include "tools/retsetup/Installer.h"

#include "common/Backup.h"
#include "common/Connection.h"
#include "common/HelpBook.h"
#include "common/Messages.h"
#include "common/Parameters.h"
#include "common/Schema.h"
#include "common/SchemaVersion.h"
#include "tools/retsetup/Catalogue.h"
#include "tools/retsetup/HelpPages.h"

#include <optional>

namespace ret::setup {

int Installer::run() {
    // Without the system path nothing is connected or written.
    config_ = ReadConfiguration(Deliverable::Installer, profile_);
    if (config_.sysPath.isEmpty()) {
        messages_.inform(MsgIcon::Information, QStringLiteral("Debe instalar primero el Velkar "),
                         kTitle);
        return 1;
    }
    if (!connect())
        return 1;
    // True both for a newer schema and for a failure to read the version, so either stops the run
    // before any write.
    if (refusesNewerTables())
        return 1;
    // The rows are written before and after table creation; the second pass fills tables created
    // in between, and the catalogue is not reported twice.
    writeRows();
    // the old installer opened the database afresh before creating the tables
    db_.reset();
    if (!connect())
        return 1;
    createTables();
    writeRows();
    // The connection is closed before the help is installed; installing the pages needs no
    // database.
    db_.reset();
    installHelp();
    return catalogueFailed_ || statementFailed_ || helpFailed_ ? 1 : 0;
}

void Installer::installHelp() {
    // where the main program looks for it, by the main program's reading of the profile
    const QString folder = helpFolder(ReadConfiguration(Deliverable::MainProgram, profile_));
    // On failure the write error's own message is shown and the exit code becomes 1.
    if (const auto failed = installHelpPages(folder)) {
        messages_.inform(MsgIcon::Critical, failed->message(), kTitle);
        helpFailed_ = true;
    }
}

bool Installer::connect() {
    db_ = OpenSharedDatabase(Deliverable::Installer, config_, profile_, messages_, options_);
    return db_ != nullptr;
}

// release runs only when the statement returns; a thrown DbError leaves with the savepoint
// unreleased and reaches the caller's catch.
void Installer::alone(const std::function<void()>& statement) {
    // a failed statement spoils the rest of a server's transaction unless it is undone alone
    Savepoint part(*db_, QStringLiteral("sentencia"));
    statement();
    part.release();
}

// True only when the query returned a value. A database error gives false, so callers go on to
// INSERT, and that statement's error is the one reported.
bool Installer::exists(const QString& sql, const QVariantList& params) {
    bool found = false;
    try {
        alone([&] { found = db_->scalar(sql, params).has_value(); });
    } catch (const DbError&) {
        // the statement that follows reports what is wrong with the table
    }
    return found;
}

// Returns false on any DbError. TableExists asks the user, but the answer changes nothing;
// PrimaryKeyExists is silent; every other error is shown and sets statementFailed_.
bool Installer::execute(const QString& sql, const QVariantList& params) {
    try {
        alone([&] { db_->execute(sql, params); });
        return true;
    } catch (const DbError& e) {
        if (e.number() == dberr::TableExists) {
            // whatever the answer, nothing is overwritten
            messages_.askYesNo(MsgIcon::Question,
                               QStringLiteral("Se  detectado que ya existen las tablas del "
                                              "Marvolo\n Desea Sobreescribirlas?"),
                               kTitle, MsgAnswer::No);
        } else if (e.number() != dberr::PrimaryKeyExists) {
            reportSqlError(e);
        }
        return false;
    }
}

// Setting statementFailed_ here is what makes run return 1 for any reported SQL error.
void Installer::reportSqlError(const DbError& e) {
    statementFailed_ = true;
    messages_.inform(MsgIcon::Critical,
                     QStringLiteral("Error Número : %1\n%2").arg(e.number()).arg(e.description()),
                     kSqlErrorTitle);
}

// If the transaction cannot start, the work is skipped. The statements inside the work catch their
// own errors, so one failing does not prevent the commit of the rest.
void Installer::inOneTransaction(const std::function<void()>& work) {
    std::optional<Transaction> tx;
    try {
        tx.emplace(*db_);
    } catch (const DbError& e) {
        reportSqlError(e);
        return;
    }
    work();
    try {
        tx->commit();
    } catch (const DbError& e) {
        reportSqlError(e);
    }
}

// Parameters, report codes and the catalogue share one transaction, in that order.
void Installer::writeRows() {
    inOneTransaction([this] {
        writeParameters();
        writeReportCodes();
        writeCatalogue();
    });
}

// Upsert keyed on numero and argumento: an existing row gets its funcion and correl_param
// replaced.
void Installer::writeParameters() {
    for (const ParamRow& p : seededParameters()) {
        if (exists(QStringLiteral("SELECT 1 FROM PARAM WHERE numero = ? AND argumento = ?"),
                   {p.numero, p.argumento}))
            execute(QStringLiteral("UPDATE PARAM SET funcion = ?, correl_param = ? WHERE "
                                   "numero = ? AND argumento = ?"),
                    {p.funcion, p.correlParam, p.numero, p.argumento});
        else
            execute(QStringLiteral("INSERT INTO PARAM VALUES (?, ?, ?, ?)"),
                    {p.numero, p.argumento, p.funcion, p.correlParam});
    }
}

// A report code is only added when missing; an existing row, including its title, is left as it
// is.
void Installer::writeReportCodes() {
    for (const ReportCode& r : reportCodes()) {
        if (!exists(QStringLiteral("SELECT 1 FROM reportes WHERE codrep = ?"), {r.code}))
            execute(QStringLiteral("INSERT INTO reportes VALUES (?, ?, 1)"), {r.code, r.title});
    }
}

void Installer::writeCatalogue() {
    // After the first failure, later calls return here without reading the file again.
    if (catalogueFailed_)
        return; // reported once; the second pass has nothing to add
    const QString path = resolveEntry(config_.temporaryDirectory, QStringLiteral("env947.txt"));
    const Catalogue cat = readCatalogue(path);
    if (cat.error) {
        catalogueFailed_ = true;
        const QString where =
            cat.error->line > 0 ? QStringLiteral(", línea %1").arg(cat.error->line) : QString();
        messages_.inform(MsgIcon::Critical,
                         QStringLiteral("No se pudo cargar el catálogo de envío %1%2: %3.\n"
                                        "No se cargó ninguna de sus líneas.")
                             .arg(path, where, cat.error->reason),
                         kTitle);
        return;
    }
    // Upsert keyed on form and tabla_o. The UPDATE's 13 placeholders take 2 texts, row.numbers and
    // the 2 keys, and the INSERT's 4 values plus row.numbers, so row.numbers must hold 9 values.
    for (const CatalogueRow& row : cat.rows) {
        if (exists(QStringLiteral("SELECT 1 FROM envio_t WHERE formulario = ? AND tabla_o = ?"),
                   {kForm, row.tablaO})) {
            execute(QStringLiteral("UPDATE envio_t SET tabla_d = ?, tabla_ext = ?, indice = ?, "
                                   "obliga = ?, c_tip_doc_d = ?, c_doc_id_d = ?, c_Formulario = ?, "
                                   "c_periodo = ?, c_estado = ?, c_envio = ?, c_semana = ? "
                                   "WHERE formulario = ? AND tabla_o = ?"),
                    QVariantList{row.tablaD, row.tablaExt} + row.numbers +
                        QVariantList{kForm, row.tablaO});
        } else {
            execute(QStringLiteral("INSERT INTO envio_t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?)"),
                    QVariantList{kForm, row.tablaO, row.tablaD, row.tablaExt} + row.numbers);
        }
    }
}

// For example, a stored version 5 against kSchemaVersion 4 shows the newer-schema message and
// returns true; a version of 4 or lower returns false.
bool Installer::refusesNewerTables() {
    try {
        const int version = storedSchemaVersion(*db_);
        if (version <= kSchemaVersion)
            return false;
        messages_.inform(MsgIcon::Critical, newerSchemaText(databaseName(config_), version),
                         kTitle);
    } catch (const DbError& e) {
        reportSqlError(e);
    }
    return true;
}

void Installer::createTables() {
    // an earlier version's tables are brought along step by step, each step whole or not at
    // all; a database without the module's tables gets this version's at once
    try {
        // A stored version of 0 (no module tables) or equal to kSchemaVersion needs no backup;
        // only versions 1 to kSchemaVersion-1 do.
        const int stored = storedSchemaVersion(*db_);
        // the tables of an earlier version change only once a proven backup of them exists
        if (stored > 0 && stored < kSchemaVersion) {
            const BackupTold backup = makeBackup(*db_, config_);
            // Without a backup, neither the upgrade nor the table creation runs.
            if (!backup.made) {
                statementFailed_ = true;
                messages_.inform(MsgIcon::Critical,
                                 backup.text + QString::fromUtf8(" Las tablas no se cambiaron."),
                                 kTitle);
                return;
            }
        }
        upgradeSchema(*db_);
    } catch (const DbError& e) {
        reportSqlError(e);
        return;
    }
    // Missing tables are created and the version is written in one transaction. The version is
    // only ever raised, never lowered.
    inOneTransaction([this] {
        createMissingTables();
        try {
            alone([&] {
                if (storedSchemaVersion(*db_) < kSchemaVersion)
                    writeSchemaVersion(*db_, kSchemaVersion);
            });
        } catch (const DbError& e) {
            reportSqlError(e);
        }
    });
}

// Creates each module and record table that is missing. It then makes F947BITACORA append-only and
// lets the three F947RPCAB tables store empty names.
void Installer::createMissingTables() {
    // Names are uppercased on both sides, so a table is found whatever case the server reports.
    QStringList existing;
    try {
        alone([&] {
            for (const QString& t : db_->tableNames())
                existing << t.toUpper();
        });
    } catch (const DbError& e) {
        // Without the list of existing tables, nothing is created, so no table is made twice.
        reportSqlError(e);
        return;
    }
    const SqlDialect& dialect = db_->dialect();
    // Module tables are created before record tables.
    for (const auto* tables : {&moduleTables(), &recordTables()}) {
        for (const TableDef& t : *tables) {
            if (existing.contains(t.name.toUpper()))
                continue;
            for (const QString& sql : dialect.createTable(t))
                execute(sql);
        }
    }
    // the record of changes is only added to, on new databases and on those made before it
    for (const QString& sql : dialect.appendOnly(QStringLiteral("F947BITACORA"), kRecordRefusal))
        execute(sql);
    const QStringList names = {QStringLiteral("des_razon"), QStringLiteral("des_apellido_p"),
                               QStringLiteral("des_apellido_m"), QStringLiteral("des_nombres")};
    for (const char* t : {"F947RPCAB", "HF947RPCAB", "TMPF947RPCAB"}) {
        // Each statement runs under its own savepoint, so one failing does not stop the others or
        // the transaction.
        for (const QString& sql : dialect.allowEmptyText(tableDef(QLatin1String(t)), names)) {
            try {
                alone([&] { db_->execute(sql); });
            } catch (const DbError&) {
                // a missing table has nothing to allow
            }
        }
    }
}

} // namespace ret::setup
