/*
 * Reads one stored declaration, or its sent copy from the tables prefixed with H, and hands it to
 * a SheetWriter as four sheets in the order declarationSheets lists them. The header query both
 * proves the declaration is there and fills the first sheet, which then also takes every stored
 * box with its label and its typed value. The subjects, retention vouchers and payment vouchers
 * follow, each streamed through forEachRow in pages keyed by their table's key columns. Every
 * query uses the WHERE clause from detailWhere with the values from detailParams, so their
 * placeholders and values must stay in the same order.
 */
#include "export/DeclarationSheets.h"

#include "common/Database.h"
#include "export/SheetWriter.h"

#include <functional>
#include <map>

namespace ret::exporting {
namespace {

using Kind = Cell::Kind;

// Sheet names. declarationSheets lists them in the order writeDeclaration begins them, and a CSV
// export names its extra files after them, so changing one renames those files.
const QString kDeclaration = QString::fromUtf8("Declaración");
const QString kSubjects = QStringLiteral("Sujetos");
const QString kVouchers = QString::fromUtf8("Comprobantes de retención");
const QString kPayments = QStringLiteral("Comprobantes de pago");

// A box's label on the first sheet, and the kind its stored text is turned into.
struct BoxDef {
    const char* label;
    Kind kind;
};

// Every box the module stores, with what it holds: amounts in whole soles, counts, or texts
// (codes, the RUC, the period, versions).
const std::map<int, BoxDef>& boxDefs() {
    // Keyed by box number. A box missing here gets no label and is written as text. Boxes 599 and
    // 999 share a label.
    static const std::map<int, BoxDef> defs = {
        {2, {"RUC del declarante", Kind::Text}},
        {5, {"Rectificatoria", Kind::Text}},
        {7, {"Periodo (aaaamm)", Kind::Text}},
        {12, {"Número de cheque", Kind::Text}},
        {15, {"Código del banco", Kind::Text}},
        {401, {"Retenciones efectuadas", Kind::Amount}},
        {402, {"Pagos previos (efectivo, cheque o documento valorado)", Kind::Amount}},
        {403, {"Retención a pagar", Kind::Amount}},
        {404, {"Interés moratorio", Kind::Amount}},
        {405, {"Total deuda tributaria", Kind::Amount}},
        {410, {"Importe a pagar", Kind::Amount}},
        {500, {"Modalidad del agente de retención", Kind::Text}},
        {501, {"Número de sujetos de retención", Kind::Count}},
        {502, {"Total base imponible de los sujetos", Kind::Amount}},
        {503, {"Total retenciones de los sujetos", Kind::Amount}},
        {510, {"Número de comprobantes de retención", Kind::Count}},
        {511, {"Base imponible de los comprobantes de retención", Kind::Amount}},
        {512, {"Retenciones de los comprobantes de retención", Kind::Amount}},
        {513, {"Número de comprobantes de pago", Kind::Count}},
        {514, {"Importe de los comprobantes de pago", Kind::Amount}},
        {599, {"Forma de pago", Kind::Text}},
        {721, {"Versión del programa", Kind::Text}},
        {722, {"Suma de control de los parámetros", Kind::Text}},
        {790, {"Fecha de la versión del programa", Kind::Text}},
        {871, {"Rectifica", Kind::Text}},
        {999, {"Forma de pago", Kind::Text}},
    };
    return defs;
}

// An empty text becomes an empty cell rather than a text cell holding nothing, so blank database
// values stay blank in every sheet.
Cell text(const QString& t) {
    return t.isEmpty() ? Cell::empty() : Cell::ofText(t);
}

// A box's value as it is kept: a number when the box holds one and its text reads as one.
Cell boxValue(int box, const QString& stored) {
    // Example: box 501 stored as "12" parses as the amount 12, which equals itself rounded to
    // whole, so it is written as the count 12. "12.5" stays an amount. A text that does not parse
    // comes back from storedAmount as text and is left as it is.
    const auto it = boxDefs().find(box);
    const Kind kind = it == boxDefs().end() ? Kind::Text : it->second.kind;
    if (kind == Kind::Text)
        return text(stored);
    const Cell c = Cell::storedAmount(stored);
    if (kind == Kind::Count && c.kind == Kind::Amount && c.amount.rounded(0) == c.amount)
        return Cell::ofCount(c.amount.roundedToWhole());
    return c;
}

// State codes 0, 1 and 9 get their names; any other code is written as its number, so no state is
// hidden.
QString stateText(int estado) {
    switch (estado) {
    case 0:
        return QStringLiteral("Completa");
    case 1:
        return QStringLiteral("Enviada");
    case 9:
        return QStringLiteral("Incompleta");
    default:
        return QString::number(estado);
    }
}

// Only a trimmed "1" or "0" is translated. Any other flag is kept as trimmed, and a blank one
// becomes an empty cell at the caller.
QString yesNo(const QString& flag) {
    if (flag.trimmed() == QLatin1String("1"))
        return QString::fromUtf8("Sí");
    if (flag.trimmed() == QLatin1String("0"))
        return QStringLiteral("No");
    return flag.trimmed();
}

// Reads the value of box 999. E and C are named; any other code, a blank one or a missing box all
// read as no payment form.
QString paymentFormText(const QString& code) {
    if (code.trimmed() == QLatin1String("E"))
        return QStringLiteral("Efectivo");
    if (code.trimmed() == QLatin1String("C"))
        return QStringLiteral("Cheque");
    return QStringLiteral("Sin forma de pago");
}

// Table-name prefix for a sent copy, which is read from the history tables. The empty prefix reads
// the current tables.
QString history(const DeclarationId& id) {
    return id.sent ? QStringLiteral("H") : QString();
}

// The declaration's rows of a detail table: its number, period and form, and the copy's
// number for a sent copy (the payment vouchers' history has no document type in its key).
QString detailWhere(const DeclarationId& id) {
    // Three placeholders, or four for a sent copy. Any clause appended after this one must bind
    // its values after those of detailParams.
    return QStringLiteral(" WHERE doc_id_d = ? AND periodo = ? AND formulario = ?") +
           (id.sent ? QStringLiteral(" AND correl = ?") : QString());
}

// Example: a sent copy of period "202403" gives {ruc, "202403", form, correl}, one value for each
// of the four placeholders.
QVariantList detailParams(const DeclarationId& id) {
    QVariantList p{id.ruc.trimmed(), id.period, id.form};
    if (id.sent)
        p << id.correl;
    return p;
}

// A row of the first sheet. Its box column is left empty because the header data has no box
// number.
void row(SheetWriter& out, const QString& label, const Cell& value) {
    out.row({Cell::empty(), Cell::ofText(label), value});
}

// Returns false before any sheet is begun when there is no header row, so the writer gets nothing
// for a declaration that is not stored.
bool writeHeader(Database& db, const DeclarationId& id, SheetWriter& out) {
    // The sent copy's own columns go last in the select, so they sit at indexes 7 to 9 and are
    // read only when id.sent is true.
    const QString sentColumns = id.sent ? QStringLiteral(", norden, fec_env, control") : QString();
    Cursor h = db.query(QStringLiteral("SELECT estado, rectifica, fec_pro, bcolibrad, nrocheque, "
                                       "cheque, efectivo%1 FROM %2CAB")
                                .arg(sentColumns, history(id)) +
                            detailWhere(id) + QStringLiteral(" AND tip_doc_d = 6"),
                        detailParams(id));
    // No header row for document type 6 means the declaration or the copy is not there.
    if (!h.next())
        return false;
    // The name and box 999 are optional. A missing row gives an empty name and the no-payment-form
    // text.
    const auto name =
        db.scalar(QStringLiteral("SELECT nombre FROM CONT WHERE tip_doc_d = 6 AND doc_id_d = ?"),
                  {id.ruc.trimmed()});
    const auto payment = db.scalar(QStringLiteral("SELECT i_valor FROM %1DET").arg(history(id)) +
                                       detailWhere(id) + QStringLiteral(" AND casilla = '999'"),
                                   detailParams(id));

    out.beginSheet(kDeclaration, {{QStringLiteral("Casilla"), 7},
                                  {QStringLiteral("Concepto"), 52},
                                  {QStringLiteral("Valor"), 40}});
    row(out, QStringLiteral("RUC del declarante"), Cell::ofText(id.ruc.trimmed()));
    row(out, QString::fromUtf8("Razón social"),
        text(name ? name->toString().trimmed() : QString()));
    // The period is stored as yyyymm; for example "202403" is shown as "03/2024".
    row(out, QStringLiteral("Periodo"),
        Cell::ofText(id.period.right(2) + QLatin1Char('/') + id.period.left(4)));
    row(out, QStringLiteral("Formulario"), Cell::ofText(id.form));
    if (id.sent) {
        row(out, QStringLiteral("Correlativo del envío"), Cell::ofText(id.correl));
        row(out, QString::fromUtf8("Número de orden"), text(h.text(7).trimmed()));
        row(out, QStringLiteral("Fecha de envío"), Cell::storedDate(h.date(8)));
        row(out, QString::fromUtf8("Número de control"), text(h.text(9).trimmed()));
    }
    row(out, QStringLiteral("Estado"), Cell::ofText(stateText(h.value(0).toInt())));
    row(out, QStringLiteral("Rectificatoria"), text(yesNo(h.text(1))));
    // kept as the text dd/mm/yyyy by the save
    row(out, QStringLiteral("Fecha de proceso"),
        Cell::storedDate(QDate::fromString(h.text(2).trimmed(), QStringLiteral("dd/MM/yyyy"))));
    row(out, QStringLiteral("Forma de pago"),
        Cell::ofText(paymentFormText(payment ? payment->toString() : QString())));
    row(out, QStringLiteral("Banco del cheque"), text(h.text(3).trimmed()));
    row(out, QString::fromUtf8("Número de cheque"), text(h.text(4).trimmed()));
    row(out, QStringLiteral("Importe pagado con cheque"), Cell::storedAmount(h.value(5)));
    row(out, QStringLiteral("Importe pagado en efectivo"), Cell::storedAmount(h.value(6)));
    return true;
}

// Continues the sheet begun by writeHeader, so it must run right after it. Each row carries the
// box code in the first column, then the label (an empty cell for an unnamed box), then the value
// typed by boxValue. Rows follow the order of the stored box column.
void writeBoxes(Database& db, const DeclarationId& id, SheetWriter& out) {
    Cursor b = db.query(QStringLiteral("SELECT casilla, i_valor FROM %1DET").arg(history(id)) +
                            detailWhere(id) + QStringLiteral(" ORDER BY casilla"),
                        detailParams(id));
    while (b.next()) {
        const QString code = b.text(0).trimmed();
        out.row({Cell::ofText(code), text(boxLabel(code.toInt())),
                 boxValue(code.toInt(), b.text(1).trimmed())});
    }
}

// The rows of a detail table of the declaration, in the order of their key, handed to `each`
// one at a time. They are read a page of rows at a time, each page after the last key seen, so
// that memory stays flat whatever the number of vouchers on either engine (a server's read
// holds its whole result). `columns` are the ones `each` reads, by index; the key's columns
// follow them in the page's rows.
void forEachRow(Database& db, const DeclarationId& id, const QString& table, const QString& columns,
                const QStringList& key, const std::function<void(const Cursor&)>& each) {
    // The most rows any one query asks for.
    constexpr int kPage = 5000;
    // The number of columns `each` reads, counted by commas. Example: eight names with seven
    // commas give 8, so a three-column key's values sit at indexes 8, 9 and 10.
    const int wanted = int(columns.count(QLatin1Char(',')) + 1);
    // the declaration's number, period and form lead the tables' keys: with the document type
    // where the key has it (the history of payment vouchers has none), the key finds the rows
    const bool typed = !(id.sent && table == QLatin1String("F947RPDETDET"));
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(", ") +
                           key.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + history(id) +
                           table + detailWhere(id) +
                           (typed ? QStringLiteral(" AND tip_doc_d = 6") : QString());
    // Ordering by the whole key lets each page start exactly where the last one ended, provided
    // the key is unique for each row.
    const QString order = QStringLiteral(" ORDER BY ") + key.join(QStringLiteral(", ")) +
                          QStringLiteral(" LIMIT %1").arg(kPage);
    // Row-value comparison, so the next page starts strictly after the last key of the previous
    // page. Its placeholders come after those of detailParams, matching the order in which the
    // clauses appear.
    const QString after =
        QStringLiteral(" AND (") + key.join(QStringLiteral(", ")) + QStringLiteral(") > (") +
        QStringList(key.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    // Empty for the first page, so the first query carries no "after" clause.
    QVariantList last;
    for (;;) {
        Cursor c = db.query(select + (last.isEmpty() ? QString() : after) + order,
                            detailParams(id) + last);
        int rows = 0;
        while (c.next()) {
            each(c);
            ++rows;
            // Only the last row of a full page records its key. A shorter page ends the loop, so
            // its keys are never needed.
            if (rows == kPage) {
                last.clear();
                for (int k = 0; k < int(key.size()); ++k)
                    last << c.value(wanted + k);
            }
        }
        // Example: 12,000 rows come as pages of 5000, 5000 and 2000. Exactly 10,000 rows take a
        // third query, which returns no rows and ends the loop.
        if (rows < kPage)
            return;
    }
}

// One row for each subject, keyed by retention type, document type and number. A null voucher
// count stays empty instead of becoming 0.
void writeSubjects(Database& db, const DeclarationId& id, SheetWriter& out) {
    out.beginSheet(kSubjects, {{QStringLiteral("RUC del sujeto"), 15},
                               {QString::fromUtf8("Razón social"), 40},
                               {QStringLiteral("Apellido paterno"), 20},
                               {QStringLiteral("Apellido materno"), 20},
                               {QStringLiteral("Nombres"), 20},
                               {QString::fromUtf8("Número de comprobantes"), 8},
                               {QStringLiteral("Base imponible"), 16},
                               {QString::fromUtf8("Importe de la retención"), 16}});
    forEachRow(
        db, id, QStringLiteral("F947RPCAB"),
        QStringLiteral("num_doc_ret, des_razon, des_apellido_p, des_apellido_m, "
                       "des_nombres, ctd_docs, mto_base_rp, mto_imp_rp"),
        {QStringLiteral("tip_retencion"), QStringLiteral("tip_doc_ret"),
         QStringLiteral("num_doc_ret")},
        [&out](const Cursor& s) {
            out.row({text(s.text(0)), text(s.text(1)), text(s.text(2)), text(s.text(3)),
                     text(s.text(4)),
                     s.value(5).isNull() ? Cell::empty() : Cell::ofCount(s.value(5).toLongLong()),
                     Cell::storedAmount(s.value(6)), Cell::storedAmount(s.value(7))});
        });
}

// The rate column uses Kind::Rate so that it keeps its decimals instead of the two decimals of an
// amount.
void writeVouchers(Database& db, const DeclarationId& id, SheetWriter& out) {
    out.beginSheet(kVouchers, {{QStringLiteral("RUC del sujeto"), 15},
                               {QStringLiteral("Serie"), 5},
                               {QString::fromUtf8("Número"), 9},
                               {QString::fromUtf8("Fecha de emisión"), 11},
                               {QStringLiteral("Base imponible"), 16},
                               {QStringLiteral("Tasa"), 6},
                               {QString::fromUtf8("Importe de la retención"), 16}});
    forEachRow(
        db, id, QStringLiteral("F947RPDET"),
        QStringLiteral("num_doc_ret, num_serie_cp, num_cp, fec_emision_cp, mto_base_rp, "
                       "por_tasa_cr, mto_imp_rp"),
        {QStringLiteral("tip_retencion"), QStringLiteral("tip_doc_ret"),
         QStringLiteral("num_doc_ret"), QStringLiteral("num_serie_cp"), QStringLiteral("num_cp")},
        [&out](const Cursor& v) {
            out.row({text(v.text(0)), text(v.text(1)), text(v.text(2)), Cell::storedDate(v.date(3)),
                     Cell::storedAmount(v.value(4)), Cell::storedAmount(v.value(5), Kind::Rate),
                     Cell::storedAmount(v.value(6))});
        });
}

// This key has neither the retention type nor the document type. forEachRow drops the tip_doc_d
// filter for this table's history by matching the table's name, so renaming the table here changes
// that filter.
void writePayments(Database& db, const DeclarationId& id, SheetWriter& out) {
    out.beginSheet(kPayments, {{QStringLiteral("RUC del sujeto"), 15},
                               {QString::fromUtf8("Serie del comprobante de retención"), 5},
                               {QString::fromUtf8("Número del comprobante de retención"), 9},
                               {QStringLiteral("Tipo"), 4},
                               {QStringLiteral("Serie"), 5},
                               {QString::fromUtf8("Número"), 16},
                               {QString::fromUtf8("Fecha de emisión"), 11},
                               {QStringLiteral("Importe"), 16}});
    forEachRow(db, id, QStringLiteral("F947RPDETDET"),
               QStringLiteral("num_doc_ret, num_serie_cp, num_cp, tip_cp_det, num_serie_det, "
                              "num_cp_det, fec_emis_det, mto_cp_det"),
               {QStringLiteral("num_doc_ret"), QStringLiteral("num_serie_cp"),
                QStringLiteral("num_cp"), QStringLiteral("tip_cp_det"),
                QStringLiteral("num_serie_det"), QStringLiteral("num_cp_det")},
               [&out](const Cursor& p) {
                   out.row({text(p.text(0)), text(p.text(1)), text(p.text(2)), text(p.text(3)),
                            text(p.text(4)), text(p.text(5)), Cell::storedDate(p.date(6)),
                            Cell::storedAmount(p.value(7))});
               });
}

} // namespace

// Must list the sheets in the order writeDeclaration begins them, because a CSV export maps each
// sheet to a file by this list.
const std::vector<QString>& declarationSheets() {
    static const std::vector<QString> sheets{kDeclaration, kSubjects, kVouchers, kPayments};
    return sheets;
}

// Example: 403 gives its label; a number not in boxDefs gives an empty string.
QString boxLabel(int box) {
    const auto it = boxDefs().find(box);
    return it == boxDefs().end() ? QString() : QString::fromUtf8(it->second.label);
}

// Uses the same filter as the header query, so true here means writeHeader finds its row unless
// the row is deleted in between.
bool declarationStored(Database& db, const DeclarationId& id) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM %1CAB").arg(history(id)) + detailWhere(id) +
                    QStringLiteral(" AND tip_doc_d = 6"),
                detailParams(id))
        .has_value();
}

// Order matters: the boxes go on the header's sheet, and each later call begins its own sheet. A
// DbError thrown part way leaves whatever sheets were already written in the writer.
bool writeDeclaration(Database& db, const DeclarationId& id, SheetWriter& out) {
    if (!writeHeader(db, id, out))
        return false;
    writeBoxes(db, id, out);
    writeSubjects(db, id, out);
    writeVouchers(db, id, out);
    writePayments(db, id, out);
    return true;
}

} // namespace ret::exporting
