/*
 * Lists the current user's declarations of the session's form: registered ones from CAB or, in
 * sent mode, sent ones from HCAB with ESTADO 1. Selected declarations can be previewed, printed or
 * exported. requery() reads the rows into rows_ as string lists in the grid's column order, with
 * empty cells for fields the mode's query lacks. current_ is the selected row, which close() sets
 * to -1; moveTo() sets it and copies the row's values to the status bar and session. preliminar()
 * and imprimir() go through start(), which reads the declaration's boxes, composes and registers
 * the report, and returns its file and pages.
 */
#include "reports/frmImprimir.h"

#include "common/Database.h"
#include "common/Lookups.h"
#include "common/Messages.h"
#include "common/ReportRegister.h"
#include "common/Session.h"
#include "common/SqlDialect.h"
#include "declaration/DeclarationListSql.h"
#include "declaration/ListFormats.h"
#include "export/ExportFile.h"
#include "reports/Compose.h"
#include "reports/DeclarationReport.h"
#include "reports/ReportScreens.h"
#include "reports/frmImpxPag.h"

namespace ret::reports {
namespace {

// Both field lists and the grid's column list have 11 entries.
constexpr int kColumns = 11;
constexpr int kPrinting = 2;

std::vector<GridColumn> columnsOf(bool sent) {
    std::vector<GridColumn> c = {
        {QStringLiteral("RUC")},        {QStringLiteral("Razón Social")},
        {QStringLiteral("Periodo")},    {QStringLiteral("Periodo")},
        {QStringLiteral("Formulario")}, {QStringLiteral("Norden")},
        {QStringLiteral("Fec. envio")}, {QStringLiteral("Número de control")},
        {QStringLiteral("Corr")},       {QStringLiteral("Estado")},
        {QStringLiteral("Rectifica")},
    };
    // The raw period stays hidden, since the Periodof column shows it. Sent mode also hides Corr,
    // Estado and Rectifica, while registered mode hides the five columns from Norden to Estado.
    c[frmImprimir::Periodo].hidden = true;
    const std::vector<int> hidden =
        sent ? std::vector<int>{8, 9, 10} : std::vector<int>{5, 6, 7, 8, 9};
    for (const int i : hidden)
        c[size_t(i)].hidden = true;
    return c;
}

// The fields of each mode's list, in the grid's column order; empty where the mode's query
// delivers no such field.
const std::vector<QString>& fieldsOf(bool sent) {
    // The empty entries keep the registered list's positions equal to the grid's, so every row has
    // 11 cells in both modes.
    static const std::vector<QString> registered = {"DOC_ID_D",   "NOMBRE", "PERIODO",  "PERIODOF",
                                                    "FORMULARIO", {},       {},         {},
                                                    {},           "ESTADO", "RECTIFICA"};
    static const std::vector<QString> history = {"DOC_ID_D",   "NOMBRE", "PERIODO",  "PERIODOF",
                                                 "FORMULARIO", "NORDEN", "FEC_ENV",  "CONTROL",
                                                 "CORREL",     "ESTADO", "RECTIFICA"};
    return sent ? history : registered;
}

SqlText listQuery(const SqlDialect& d, bool sent, const QString& form, const QString& user) {
    // The two ? placeholders are bound to form and user, in that order.
    QString sql = QStringLiteral("SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, ") + monthYearPeriod(d) +
                  QStringLiteral(" AS PERIODOF, A.FORMULARIO, A.ESTADO, ");
    sql += sent ? QStringLiteral("A.FEC_ENV, A.CORREL, A.NORDEN, A.CONTROL, A.RECTIFICA "
                                 "FROM HCAB AS A, CONT AS B")
                : QStringLiteral("A.RECTIFICA FROM CAB AS A, CONT AS B");
    sql += QStringLiteral(" WHERE A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND "
                          "A.FORMULARIO=? AND B.USUARIO=?");
    sql += sent ? QStringLiteral(" AND A.ESTADO=1 ORDER BY A.DOC_ID_D ASC")
                : QStringLiteral(" ORDER BY A.DOC_ID_D ASC, A.PERIODO DESC");
    return {sql, {form, user}};
}

QStringList rowOf(const Cursor& c, bool sent) {
    QStringList row;
    // Fields are read by name, so the SELECT's column order does not matter. An empty name gives
    // an empty cell, and FEC_ENV goes through shownDate from its raw value.
    for (const QString& field : fieldsOf(sent)) {
        if (field.isEmpty())
            row << QString();
        else if (field == QLatin1String("FEC_ENV"))
            row << shownDate(c.value(field));
        else
            row << c.text(field);
    }
    return row;
}

} // namespace

frmImprimir::frmImprimir(Session& session, ReportScreens& screens)
    : QueriedList(session), screens_(screens), columns_(columnsOf(session.SentMode)) {}

QString frmImprimir::caption() const {
    return session_.SentMode ? QStringLiteral("Imprimir") : QStringLiteral("Imprimir ");
}

QString frmImprimir::frameCaption() const {
    return session_.SentMode ? QStringLiteral("Declaraciones Enviadas")
                             : QStringLiteral("Declaraciones registradas");
}

int frmImprimir::helpTopic() const {
    return session_.SentMode ? 1015 : 1016;
}

int frmImprimir::columnWidthTwips(int column) const {
    if (column == Nombre)
        return session_.SentMode ? 3300 : 4000;
    if (column == Periodof && !session_.SentMode)
        return 1000;
    return 0;
}

QString frmImprimir::displayText(int row, int column) const {
    // An out-of-range row or column gives the empty text instead of touching rows_.
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
        return {};
    const QString& text = rows_[size_t(row)][column];
    if (column == Periodof)
        return maskedPeriod(text);
    // Rectifica "0" and "1" are shown as NO and SI; any other value is shown as stored.
    if (column == Rectifica) {
        if (text == QLatin1String("0"))
            return QStringLiteral("NO");
        if (text == QLatin1String("1"))
            return QStringLiteral("SI");
    }
    return text;
}

QString frmImprimir::reportCode() const {
    return option_ == Declaracion ? QStringLiteral("RYP002") : QStringLiteral("RYP003");
}

void frmImprimir::load() {
    requery();
}

void frmImprimir::activate() {
    // reading again moves to the first row, which shows it in the status bar
    if (gridEnabled_)
        requery();
}

void frmImprimir::setCurrentRow(int row) {
    // Moving to the row that is already current is ignored, so the status and session values are
    // not written again.
    if (row < 0 || row >= rowCount() || row == current_)
        return;
    moveTo(row);
}

bool frmImprimir::selectDeclaration(const QString& ruc, const QString& period,
                                    const QString& correl) {
    for (int i = 0; i < rowCount(); ++i) {
        const QStringList& r = rows_[size_t(i)];
        // The RUC is compared trimmed and Periodo exactly, and an empty correl matches any row.
        // When nothing matches, current_ stays as it was and false is returned.
        if (r[Ruc].trimmed() == ruc.trimmed() && r[Periodo] == period &&
            (correl.isEmpty() || r[Correl] == correl)) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

void frmImprimir::preliminar() {
    if (current_ < 0)
        return;
    // Copied rather than referenced, because activate() reads the list again before the row is
    // used.
    const QStringList remembered = rows_[size_t(current_)];
    const std::optional<Started> started = start();
    if (!started)
        return;
    frmImpxPag dialog(screens_, *session_.messages);
    dialog.load(started->fileName, started->pages);
    screens_.chooseRange(dialog);
    // back in the print window: the list is read again and returns to the row it came from
    activate();
    selectDeclaration(remembered[Ruc], remembered[Periodo], remembered[Correl]);
}

bool frmImprimir::imprimir() {
    if (current_ < 0)
        return false;
    const std::optional<Started> started = start();
    // False when there is no current row or start() produced no report.
    return started && screens_.print(started->fileName);
}

bool frmImprimir::exportar(const QString& path) {
    if (current_ < 0 || path.isEmpty())
        return false;
    const QStringList& r = rows_[size_t(current_)];
    DeclarationId id;
    id.ruc = r[Ruc].trimmed();
    id.period = r[Periodo];
    id.form = session_.formulario;
    id.sent = session_.SentMode;
    id.correl = r[Correl];
    return exporting::exportDeclaration(*session_.db, id, path, exporting::Replace::Ask,
                                        *session_.messages);
}

QString frmImprimir::exportName() const {
    if (current_ < 0)
        return {};
    const QStringList& r = rows_[size_t(current_)];
    // Built as formulario-ruc-period, with -correl added in sent mode, ending in .xlsx.
    return session_.formulario + QLatin1Char('-') + r[Ruc].trimmed() + QLatin1Char('-') +
           r[Periodo] + (session_.SentMode ? QLatin1Char('-') + r[Correl] : QString()) +
           QStringLiteral(".xlsx");
}

void frmImprimir::close() {
    // With current_ at -1, the actions that check it return without doing anything.
    rows_.clear();
    current_ = -1;
}

bool frmImprimir::requery() {
    const bool sent = session_.SentMode;
    // sent is captured by value, so every row is shaped for the mode the query was built for.
    return readList(
        listQuery(session_.db->dialect(), sent, session_.formulario, session_.config.currentUser),
        [sent](const Cursor& c) { return rowOf(c, sent); });
}

void frmImprimir::moveTo(int row) {
    current_ = row;
    showInStatus(row);
    setHandOver(row);
}

void frmImprimir::showInStatus(int row) {
    const QStringList& r = rows_[size_t(row)];
    session_.setStatus({r[Ruc], r[Nombre], r[Formulario], maskedPeriod(r[Periodof])});
}

void frmImprimir::setHandOver(int row) {
    const QStringList& r = rows_[size_t(row)];
    session_.CurrentRuc = r[Ruc].trimmed();
    // Keeps the first four and the last two characters of the period, so a six-character period
    // passes through unchanged.
    session_.CurrentPeriod = r[Periodo].left(4) + r[Periodo].right(2);
}

std::optional<frmImprimir::Started> frmImprimir::start() {
    const QStringList r = rows_[size_t(current_)];
    session_.CurrentRuc = r[Ruc];
    session_.CurrentPeriod = r[Periodo];
    session_.SelectedCorrel = r[Correl];
    session_.SelectedOrderNumber = r[Norden];
    session_.SelectedControlNumber = r[Control];

    DeclarationId id;
    id.ruc = r[Ruc];
    id.period = r[Periodo];
    id.form = session_.formulario;
    id.sent = session_.SentMode;
    id.correl = r[Correl];
    const QDateTime at = now();
    ReportInputs inputs;
    try {
        // the boxes and payment data are read afresh for every report
        inputs = CargarCasillas(*session_.db, id, r[Nombre]);
        // An annex whose box 501 is empty stops here, before OperationMode or the last report is
        // touched.
        if (option_ == Anexos && inputs.box(501).isEmpty()) {
            session_.messages->inform(MsgIcon::Information, kNoAnnex, QStringLiteral("Anexos"));
            return std::nullopt;
        }
    } catch (const DbError& e) {
        showError(e);
        return std::nullopt;
    }
    session_.OperationMode = kPrinting;
    // Cleared before composing, so a failure below leaves no earlier report's name behind.
    lastReport_.clear();
    lastComposed_ = false;

    ComposeSettings settings;
    settings.kind = option_ == Declaracion ? ReportKind::Declaration : ReportKind::Annex;
    settings.id = id;
    settings.name = r[Nombre];
    settings.now = at;
    settings.inputs = &inputs;
    const ReportEntry entry{reportCode(), 6, r[Ruc].trimmed(), session_.config.currentUser, at};
    std::optional<RegisteredComposition> made;
    try {
        made = GenerarReporteRegistrado(*session_.db, settings, entry,
                                        session_.config.reportDirectory, *session_.messages);
    } catch (const DbError& e) {
        showError(e);
        return std::nullopt;
    }
    if (!made)
        return std::nullopt; // nothing registered: the message said why
    lastReport_ = made->fileName;
    lastComposed_ = made->composed;
    Started started{made->fileName, made->pages, made->composed};
    if (!started.composed) {
        // the pages written before the failure are what there is to see
        ReportDocument written;
        // When the file cannot be opened, the page count is 0.
        started.pages =
            written.open(reportFilePath(session_.config.reportDirectory, started.fileName))
                ? written.pageCount()
                : 0;
    }
    return started;
}

} // namespace ret::reports
