/*
 * Backs the two declaration list windows: rows read from the database in a chosen order, one
 * current row, and an action picked by the operation mode fixed at construction. requery fills
 * rows_ through readList and, in the same transaction, the versions that a later deletion is
 * checked against. moveTo tracks the current row and mirrors it into the session's status bar,
 * except while the declaration window is open. Opening a declaration remembers the row, and once
 * that window returns, activate reads the list afresh and goes back to it. A deletion runs its
 * statements and its change record in one transaction and then queries the list again.
 */
#include "app/DeclarationList.h"

#include "common/ChangeRecord.h"
#include "common/Database.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "common/Windows.h"
#include "declaration/DeclarationHistory.h"
#include "declaration/ListFormats.h"
#include "export/ExportFile.h"

#include <algorithm>

namespace ret {
namespace {

// These are the modes MainMenu sets: 1 from modificar and registrarNumeroOrden, 3 from eliminar
// and eliminarEnviada; any other mode leaves every caption but the frame empty, and act does
// nothing.
constexpr int kModify = 1;
constexpr int kDelete = 3;

// The registered list has six grid columns, the fifth with an empty caption, and the sent list has
// nine, matching the count of values rowOf reads for each kind.
std::vector<GridColumn> columnsOf(ListKind kind) {
    const GridColumn ruc{QStringLiteral("RUC")};
    const GridColumn name{QStringLiteral("Razón Social")};
    const GridColumn period{QStringLiteral("Periodo")};
    const GridColumn form{QStringLiteral("Formulario")};
    if (kind == ListKind::Registered)
        return {ruc, name, period, form, GridColumn{}, {QStringLiteral("rectifica")}};
    return {ruc,
            name,
            period,
            form,
            {QStringLiteral("N. Orden")},
            {QStringLiteral("Fecha Env.")},
            {QStringLiteral("Control")},
            {QStringLiteral("Correl"), true},
            {QStringLiteral("Rectifica")}};
}

// Reads the cursor's values by position, 6 or 9 of them as columnsOf lays out; in the sent list
// only the date sent (value 5) goes through shownDate, and every other value is kept as its text.
QStringList rowOf(const Cursor& c, ListKind kind) {
    QStringList row;
    const int count = kind == ListKind::Registered ? 6 : 9;
    for (int i = 0; i < count; ++i) {
        if (kind == ListKind::Sent && i == DeclarationList::SentDate)
            row << shownDate(c.value(i));
        else
            row << c.text(i);
    }
    return row;
}

} // namespace

DeclarationList::DeclarationList(Session& session, ListKind kind)
    : QueriedList(session), kind_(kind), mode_(session.OperationMode), columns_(columnsOf(kind)),
      order_(defaultOrder(kind)) {}

// The frame caption depends only on the list kind; the window, label and button captions also
// depend on the mode.
DeclarationList::Captions DeclarationList::captions() const {
    const QString select = QStringLiteral("Seleccione la Declaración que desea eliminar :");
    if (kind_ == ListKind::Registered) {
        const QString frame = QStringLiteral("Declaraciones Registradas");
        if (mode_ == kModify)
            return {QStringLiteral("Modificar Declaraciones"),
                    QStringLiteral("Seleccione la Declaración que desea modificar :"),
                    QStringLiteral("&Modificar"), frame};
        if (mode_ == kDelete)
            return {QStringLiteral("Eliminar Declaraciones"), select, QStringLiteral("&Eliminar"),
                    frame};
        return {{}, {}, {}, frame};
    }
    const QString frame = QStringLiteral("Declaraciones Enviadas");
    if (mode_ == kModify)
        return {QStringLiteral("Registrar número de orden"),
                QStringLiteral("Seleccione la Declaración en la que desea registrar el número "
                               "de orden asignado por KORVA :"),
                QStringLiteral("&Registrar"), frame};
    if (mode_ == kDelete)
        return {QStringLiteral("Eliminar Declaraciones Enviadas"), select,
                QStringLiteral("&Eliminar"), frame};
    return {{}, {}, {}, frame};
}

QSize DeclarationList::sizeTwips() const {
    return kind_ == ListKind::Registered ? QSize(7755, 4530) : QSize(9195, 4530);
}

int DeclarationList::helpContext() const {
    return kind_ == ListKind::Registered ? 1016 : 1015;
}

// A cell out of range gives an empty text; the period is masked only here for display, while the
// row keeps it as read and the other methods pass that raw value to storedPeriod.
QString DeclarationList::displayText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= int(columns_.size()))
        return {};
    const QString& text = rows_[size_t(row)][column];
    return column == Period ? maskedPeriod(text) : text;
}

void DeclarationList::activate() {
    // A failed or empty query leaves current_ as it was. The remembered row is clamped to the new
    // length: saved_ 7 with 5 rows read moves to row 4, and since saved_ starts at 0 the first
    // load goes to the first row.
    if (!requery(defaultOrder(kind_)) || rows_.empty())
        return;
    moveTo(std::min(saved_, rowCount() - 1));
}

// The sent list keeps its default order whatever header is clicked; in the registered list only
// the RUC and name headers re-sort, and that order is kept for the requery after a deletion.
void DeclarationList::headerClicked(int column) {
    if (kind_ != ListKind::Registered)
        return;
    if (column == Ruc)
        requery(kOrderByRuc);
    else if (column == Name)
        requery(kOrderByName);
}

void DeclarationList::setCurrentRow(int row) {
    // A row that is already current is ignored, so the status bar is not set again for the same
    // row.
    if (row < 0 || row >= rowCount() || row == current_)
        return;
    moveTo(row);
}

// Only database errors are caught here, so a failure while opening or deleting shows its message
// instead of leaving the window.
void DeclarationList::act() {
    try {
        if (mode_ == kModify)
            openDeclaration();
        else if (mode_ == kDelete)
            deleteDeclaration();
    } catch (const DbError& e) {
        showError(e);
    }
}

void DeclarationList::historial() {
    // Without a current row, as after close, no history is read and no window opens.
    if (rows_.empty() || current_ < 0)
        return;
    const QStringList& r = rows_[size_t(current_)];
    const QString periodo = storedPeriod(r[Period]);
    // The history text is put in the session before the window opens; a database error shows its
    // message and opens no window.
    try {
        session_.History =
            historyText(r[Ruc], periodo,
                        declarationHistory(*session_.db, r[Ruc], periodo, session_.formulario));
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    session_.windows->open(Window::FrmHistorial);
}

bool DeclarationList::exportar(const QString& path) {
    if (rows_.empty() || current_ < 0 || path.isEmpty())
        return false;
    const QStringList& r = rows_[size_t(current_)];
    DeclarationId id;
    id.ruc = r[Ruc].trimmed();
    id.period = storedPeriod(r[Period]);
    id.form = session_.formulario;
    id.sent = kind_ == ListKind::Sent;
    // The correlative is set only in the sent list; a registered declaration leaves it empty.
    id.correl = id.sent ? r[Correl] : QString();
    return exporting::exportDeclaration(*session_.db, id, path, exporting::Replace::Ask,
                                        *session_.messages);
}

bool DeclarationList::exportarLista(const QString& path) {
    if (path.isEmpty())
        return false;
    return exporting::exportList(*this, captions().frame, path, exporting::Replace::Ask,
                                 *session_.messages);
}

QString DeclarationList::exportName() const {
    if (rows_.empty() || current_ < 0)
        return {};
    const QStringList& r = rows_[size_t(current_)];
    // For a sent row with RUC " 20512345671 ", the name joins the form, the trimmed RUC, the
    // stored period and the correlative with hyphens before ".xlsx"; a registered row leaves out
    // the last part.
    return session_.formulario + QLatin1Char('-') + r[Ruc].trimmed() + QLatin1Char('-') +
           storedPeriod(r[Period]) +
           (kind_ == ListKind::Sent ? QLatin1Char('-') + r[Correl] : QString()) +
           QStringLiteral(".xlsx");
}

QString DeclarationList::listExportName() const {
    return kind_ == ListKind::Sent ? QStringLiteral("declaraciones-enviadas.xlsx")
                                   : QStringLiteral("declaraciones-registradas.xlsx");
}

void DeclarationList::close() {
    // Leaves only the form in the status bar and drops the rows; current_ at -1 makes historial,
    // exportar and exportName do nothing afterwards.
    session_.setStatus({QString(), QString(), session_.formulario, QString()});
    rows_.clear();
    current_ = -1;
}

bool DeclarationList::requery(const QString& order) {
    // order_ is set even when the query then fails, so the requery after a deletion keeps the
    // order last chosen.
    order_ = order;
    try {
        // the rows and their versions from one stored state: a deletion expects what was listed
        Transaction snapshot(*session_.db, Transaction::Writes::SessionTables);
        const bool read = readList(listQuery(session_.db->dialect(), kind_, order,
                                             session_.formulario, session_.config.currentUser),
                                   [this](const Cursor& c) { return rowOf(c, kind_); });
        // The versions are read only after the rows were read, inside the same transaction, so
        // they describe the stored state those rows came from.
        if (read)
            versions_ = ListedVersions::read(*session_.db, session_.formulario);
        snapshot.commit();
        return read;
    } catch (const DbError& e) {
        showError(e);
        return false;
    }
}

void DeclarationList::moveTo(int row) {
    current_ = row;
    // While the declaration window is open the row still moves, but the status bar keeps that
    // window's texts.
    if (windowEnabled_)
        showInStatus(row);
}

void DeclarationList::showInStatus(int row) {
    const QStringList& r = rows_[size_t(row)];
    session_.setStatus(
        {r[Ruc].trimmed(), r[Name].trimmed(), session_.formulario, maskedPeriod(r[Period])});
}

void DeclarationList::setSelectedValues() {
    // Needs a valid current_. It runs only for the sent list and hands the row's order number,
    // control number and correlative to the session; deleteDeclaration reads SelectedCorrel back
    // from there.
    const QStringList& r = rows_[size_t(current_)];
    session_.SelectedOrderNumber = r[OrderNumber];
    session_.SelectedControlNumber = r[ControlNumber];
    session_.SelectedCorrel = r[Correl];
}

void DeclarationList::openDeclaration() {
    if (rows_.empty())
        return;
    if (kind_ == ListKind::Sent)
        setSelectedValues();
    const QStringList& r = rows_[size_t(current_)];
    // The row as listed, period still raw, goes into the session for the declaration window, and
    // saved_ is the row that activate returns to afterwards.
    session_.listRow = {r[Ruc], r[Name], r[Period]};
    saved_ = current_;
    {
        // the declaration window's own status texts stay while it is open
        windowEnabled_ = false;
        // Sets the flag back when the scope ends, also when opening the window throws, so the
        // status bar does not stay frozen after an error.
        struct Reenable {
            bool& flag;
            ~Reenable() { flag = true; }
        } reenable{windowEnabled_};
        session_.windows->open(Window::Frm947);
    }
    // Reads the list again, since the declaration may have changed while its window was open, and
    // returns to the remembered row.
    activate();
}

bool DeclarationList::confirmDelete() {
    // The default answer is No.
    return session_.messages->askYesNo(MsgIcon::Question, kDeleteQuestion, captions().window,
                                       MsgAnswer::No);
}

void DeclarationList::deleteDeclaration() {
    if (rows_.empty())
        return;
    // This must run before the statements and the key are built, because the sent ones read
    // SelectedCorrel from the session.
    if (kind_ == ListKind::Sent)
        setSelectedValues();
    if (!confirmDelete())
        return;
    const QStringList& r = rows_[size_t(current_)];
    const SqlDialect& dialect = session_.db->dialect();
    const QString periodo = storedPeriod(r[Period]);
    const std::vector<SqlText> statements =
        kind_ == ListKind::Registered
            ? registeredDeleteStatements(dialect, r[Ruc], periodo, r[Form])
            : sentDeleteStatements(dialect, r[Ruc], periodo, session_.formulario,
                                   session_.SelectedCorrel);
    const bool sent = kind_ == ListKind::Sent;
    // A registered declaration is keyed by its own form and an empty correlative, a sent one by
    // the session's form and the trimmed correlative; versions_.of(key) passes RecordedChange the
    // version read with the listed rows.
    const RecordKey key{r[Ruc].trimmed(), periodo, sent ? session_.formulario : r[Form],
                        sent ? session_.SelectedCorrel.trimmed() : QString()};
    try {
        // all of the declaration goes with its entry in the record, or none of it
        Transaction tx(*session_.db);
        RecordedChange change(
            *session_.db, key, Actor::here(session_.config.currentUser, session_.program),
            sent ? action::kEliminadaEnviada : action::kEliminada, versions_.of(key));
        for (const SqlText& s : statements)
            session_.db->execute(s.sql, s.params);
        change.record();
        tx.commit();
    } catch (const ConflictError& e) {
        session_.messages->inform(MsgIcon::Critical,
                                  conflictMessage(e) +
                                      QString::fromUtf8("\nNo se eliminó la declaración; la "
                                                        "lista se muestra de nuevo."),
                                  captions().window);
    }
    // Runs after a deletion and after a conflict alike, in the current order, so the grid shows
    // what is now stored.
    requery(order_);
}

} // namespace ret
