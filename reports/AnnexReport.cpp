// texts joined with + are built in one go, without the copies in between: a large annex joins
// hundreds of thousands of them
#define QT_USE_QSTRINGBUILDER
#include "reports/AnnexReport.h"

#include "common/Database.h"
#include "common/FieldRules.h"
#include "common/NumberFormat.h"
#include "common/Parameters.h"
#include "common/PrintScript.h"
#include "reports/DeclarationReport.h"

#include <cstdint>
#include <vector>

namespace ret::reports {
namespace {

// Width that titles are centred and padded to. Text written over a title from column 146 on runs
// past this width.
constexpr int kWidth = 146;
const QString kMargin = QStringLiteral("  ");
// One blank and 154 underscores make 155 characters, wider than kWidth.
const QString kRule = QLatin1Char(' ') + QString(154, QLatin1Char('_'));
const QString kShortRule = QString(50, QLatin1Char('_')) + QLatin1Char(' ');
// Patterns handed to formatNumber and formatText. kPaid, used for the payment amount, has a second
// section after its semicolon, written in parentheses.
const QString kSum = QStringLiteral("###,###,###,###.00");
const QString kPaid = QStringLiteral("###,###,###,##0.00;(###,###,###,##0.00)");
const QString kDate = QStringLiteral("dd/MM/yyyy");

// A date as dd/MM/yyyy, the empty text for none: tens of thousands of them in a large annex,
// written here rather than through the locale's formatting.
QString dayMonthYear(const QDate& date) {
    // Only a valid date with a year from 0 to 9999 fits the four year digits written below. Any
    // other date goes through QDate::toString, which yields the empty text for an invalid date.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return date.toString(kDate);
    // Each field is split into decimal digits: day 7 gives '0','7', month 12 gives '1','2', and
    // year 987 gives '0','9','8','7'.
    const char16_t text[] = {char16_t(u'0' + date.day() / 10),
                             char16_t(u'0' + date.day() % 10),
                             u'/',
                             char16_t(u'0' + date.month() / 10),
                             char16_t(u'0' + date.month() % 10),
                             u'/',
                             char16_t(u'0' + date.year() / 1000),
                             char16_t(u'0' + date.year() / 100 % 10),
                             char16_t(u'0' + date.year() / 10 % 10),
                             char16_t(u'0' + date.year() % 10)};
    // The ten characters are passed with their count, so the array needs no terminator. Both
    // char16_t and QChar hold one UTF-16 unit.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

QString centred(const QString& text) {
    // Half of the free width goes in front and leftJustified fills the rest. A 40-character title
    // gets (146 - 40) / 2 = 53 blanks before it and 53 after.
    return QString(blanks((kWidth - int(text.size())) / 2) + text).leftJustified(kWidth);
}

// `line` with `text` written over it from 1-based `column` on, padded to reach it.
QString writtenOver(QString line, int column, const QString& text) {
    // The line is padded first so that replace never runs past its end. Writing 6 characters at
    // column 146 of a 146-character line pads it to 151 and puts them at indexes 145 to 150.
    if (line.size() < column - 1 + text.size())
        line = line.leftJustified(column - 1 + int(text.size()));
    line.replace(column - 1, text.size(), text);
    return line;
}

// The columns of the annex's one read: each subject with its vouchers and their payment
// vouchers, in the order they are printed. A subject without vouchers and a voucher without
// payment vouchers come once, with the missing side's columns null.
enum Column {
    // Each value is a position in annexSql's SELECT list. Positions 2 to 5 are the subject's name
    // columns, so kVoucherRuc starts again at 6.
    kTipDoc,
    kRuc,
    // kVoucherRuc and kPaymentRuc are tested for null: a null value marks a voucher or payment
    // voucher that the left join did not find.
    kVoucherRuc = 6,
    kSerie,
    kNumero,
    kEmision,
    kBase,
    kRetencion,
    kPaymentRuc,
    kTipoPago,
    kSeriePago,
    kNumeroPago,
    kEmisionPago,
    kMontoPago,
};

QString annexSql(const DeclarationId& id) {
    // A sent declaration is read from the H-prefixed tables, the same choice annexPageEstimate
    // makes for its count.
    const QString h = id.sent ? QStringLiteral("H") : QString();
    // the declaration's whole key in each join, the keys' leading columns, so that the engine
    // finds a subject's rows through the key instead of reading every row for each subject
    const QStringList declaration = QStringList{QStringLiteral("tip_doc_d")} + detailColumns(id);
    // `a`'s rows of the declaration of `b`'s row
    const auto sameDeclaration = [&declaration](const char* a, const char* b) {
        // For a declaration list of tip_doc_d and c, ("v", "s") gives " AND v.tip_doc_d =
        // s.tip_doc_d AND v.c = s.c". The placeholder %3 takes the column name at both places.
        QString on;
        for (const QString& c : declaration)
            on += QStringLiteral(" AND %1.%3 = %2.%3").arg(QLatin1String(a), QLatin1String(b), c);
        return on;
    };
    // The ORDER BY keeps each subject's rows together and, inside a subject, each voucher's
    // payment rows together. run() finds the end of a group only by comparing a row with the one
    // before it, so another order would split subjects and vouchers into repeated blocks.
    return QStringLiteral(
               "SELECT s.tip_doc_ret, s.num_doc_ret, s.des_razon, s.des_apellido_p, "
               "s.des_apellido_m, s.des_nombres, v.num_doc_ret, v.num_serie_cp, v.num_cp, "
               "v.fec_emision_cp, v.mto_base_rp, v.mto_imp_rp, p.num_doc_ret, p.tip_cp_det, "
               "p.num_serie_det, p.num_cp_det, p.fec_emis_det, p.mto_cp_det FROM %1F947RPCAB s "
               "LEFT JOIN %1F947RPDET v ON v.tip_retencion = 'R' AND v.tip_doc_ret = "
               "s.tip_doc_ret AND v.num_doc_ret = s.num_doc_ret")
               .arg(h) +
           sameDeclaration("v", "s") +
           QStringLiteral(" LEFT JOIN %1F947RPDETDET p ON p.num_doc_ret = v.num_doc_ret AND "
                          "p.num_serie_cp = v.num_serie_cp AND p.num_cp = v.num_cp")
               .arg(h) +
           sameDeclaration("p", "v") + detailWhere(id, QStringLiteral("s.")) +
           QStringLiteral(" AND s.tip_retencion = 'R' ORDER BY s.num_doc_ret, s.tip_doc_ret, "
                          "v.num_serie_cp, v.num_cp, p.tip_cp_det, p.num_serie_det, "
                          "p.num_cp_det");
}

// Writes the annex through out_ line by line. The page count is kept in state_ and the body lines
// on the current page in counter_.
class AnnexComposer {
public:
    AnnexComposer(Database& db, EstadoReporte& state, ImpLinea& out, const ReportInputs& in,
                  const FieldRules& rules, const QDateTime& now)
        : db_(db), state_(state), out_(out), in_(in), rules_(rules), now_(now) {}

    // The rows are read as they are printed, one at a time, so that memory does not grow with
    // the declaration.
    int run() {
        // The legend is read before any line is written, but only closing() prints it.
        loadLegend();
        state_.nCabecera = 2;
        // The header is stored in the shared state as a callback, and is also drawn here for the
        // first page.
        state_.pageHeader = [this] { pageHeader(); };
        pageHeader();
        // Declared outside the subject loop because closing() is handed them after the loop ends.
        // Each subject resets them to zero, and with no rows at all they stay zero.
        Decimal base;
        Decimal retention;
        Cursor row = db_.query(annexSql(in_.id), detailParams(in_.id));
        // more is true while row holds a row not yet handled. Every loop below advances only past
        // rows it has finished, so each outer pass starts on a new subject's first row.
        bool more = row.next();
        while (more) {
            const QString tipDoc = row.text(kTipDoc);
            const QString ruc = row.text(kRuc);
            body(kMargin + ruc + QStringLiteral("  ") + subjectName(row));
            base = Decimal();
            retention = Decimal();
            int count = 0;
            const auto sameSubject = [&] {
                return row.text(kTipDoc) == tipDoc && row.text(kRuc) == ruc;
            };
            // A subject without vouchers has one row with null voucher columns. This loop is
            // skipped for it, and that row is consumed below.
            while (more && sameSubject() && !row.value(kVoucherRuc).isNull()) {
                const QString part = voucherPart(row);
                const QString serie = row.text(kSerie);
                const QString numero = row.text(kNumero);
                // Summed once per voucher, before its payment rows, since the voucher's amounts
                // repeat on every payment row.
                base += Decimal::leadingValue(row.text(kBase));
                retention += Decimal::leadingValue(row.text(kRetencion));
                ++count;
                // The first payment line carries the voucher's part. Later lines put 64 blanks in
                // its place, which is the width voucherPart gives when serie and number fit their
                // 4 and 8: 2 + 4 + 1 + 8 + 1 + 10 + 19 + 19.
                bool first = true;
                do {
                    // A voucher with no payment vouchers prints no line, but it is still counted
                    // and summed.
                    if (!row.value(kPaymentRuc).isNull()) {
                        // counter_ is 10 after a header, so the break comes once 41 body lines are
                        // on the page and counter_ has reached 51.
                        if (counter_ > 50)
                            pageBreak();
                        body((first ? part : blanks(64)) + QStringLiteral("   ") +
                             paymentPart(row));
                        first = false;
                    }
                    // The do-while ends at the end of the read, at another subject, or at another
                    // serie or number, which starts the next voucher.
                    more = row.next();
                } while (more && sameSubject() && row.text(kSerie) == serie &&
                         row.text(kNumero) == numero);
            }
            if (more && sameSubject())
                more = row.next(); // the subject's one row: it has no vouchers
            if (counter_ > 50)
                pageBreak();
            body(kRule);
            // The count is right-aligned in 5 columns, then base and retention in 18 columns each
            // with the kSum pattern.
            body(rules_.PadLeftWith(QString::number(count), 5, u' ') +
                 QStringLiteral(" Registros ") + blanks(10) + QLatin1Char(' ') +
                 rules_.PadLeft(formatNumber(base, kSum), 18) + QLatin1Char(' ') +
                 rules_.PadLeft(formatNumber(retention, kSum), 18));
            body(kRule);
        }
        closing(base, retention);
        return state_.nHoja - 1;
    }

private:
    // Only PARAM group 233 rows whose funcion has "1" in the field ParamFieldRaw reads at 63 enter
    // the legend. Each is kept as a 2-character code and a 35-character description, in argumento
    // order.
    void loadLegend() {
        Cursor legend =
            db_.query(QStringLiteral("SELECT argumento, funcion FROM PARAM WHERE numero = '233' "
                                     "ORDER BY argumento"));
        while (legend.next()) {
            const QString f = legend.text(1);
            // the legend is for retentions; the page estimate counts the other kind's marks
            if (ParamFieldRaw(f, 63, 1) == QLatin1String("1"))
                legend_.emplace_back(legend.text(0).left(2), f.mid(0, 35));
        }
    }

    QString voucherPart(const Cursor& row) const {
        // A null amount becomes 19 blanks so that the next column stays in place.
        const auto amount = [&](int column) {
            const QVariant a = row.value(column);
            return a.isNull() ? blanks(19) : rules_.PadLeft(formatText(a.toString(), kSum), 19);
        };
        return QStringLiteral("  ") + rules_.PadRightWith(row.text(kSerie).trimmed(), 4, u' ') +
               QLatin1Char(' ') + rules_.PadRightWith(row.text(kNumero).trimmed(), 8, u' ') +
               QLatin1Char(' ') + dayMonthYear(row.date(kEmision)) + amount(kBase) +
               amount(kRetencion);
    }

    QString paymentPart(const Cursor& row) const {
        // The payment type goes through the "00" pattern and the serie is not padded. The number
        // is padded to 15 and the amount right-aligned in 15 with kPaid.
        return formatText(row.text(kTipoPago), QStringLiteral("00")) + QStringLiteral("  ") +
               row.text(kSeriePago) + QStringLiteral("  ") +
               rules_.PadRight(row.text(kNumeroPago), 15) + QLatin1Char(' ') +
               dayMonthYear(row.date(kEmisionPago)) + QStringLiteral("  ") +
               rules_.PadLeft(formatText(row.text(kMontoPago), kPaid), 15);
    }

    // Only lines written here move counter_. Header lines go straight to out_, and pageHeader sets
    // counter_ itself.
    void body(const QString& line) {
        out_.EscribeLinea(line);
        ++counter_;
    }

    void newPage() {
        ++state_.nHoja;
        out_.EscribeTexto(0, 0, QStringLiteral("pNuevaHoja"), false, 8, state_.nHoja - 1);
    }

    void pageBreak() {
        newPage();
        pageHeader();
        // The rule written next raises counter_ to 11, so a continued page starts one line further
        // on than the first page.
        counter_ = 10;
        body(kRule);
    }

    void pageHeader(bool fromTop = true) {
        // With fromTop false, as closing() calls it, nPosY and nLinea are kept so that the header
        // continues below what was already written.
        if (fromTop) {
            state_.nPosY = 0;
            state_.nLinea = 1;
        }
        state_.nAncho = kWidth;
        const auto line = [this](const QString& t) { out_.EscribeLinea(t); };
        for (int i = 0; i < 3; ++i)
            line(QString());
        // The title is centred in 146 columns. A label is written from column 1 and the form label
        // from column 146, which pads the line to 151 before kMargin.
        line(writtenOver(writtenOver(centred(QStringLiteral("Velkar 0947 - AGENTES DE RETENCION")),
                                     1, QStringLiteral("KORVA")),
                         146, QStringLiteral("F94701")) +
             kMargin);
        // The period is shown as its fifth and sixth characters, a slash, then its first four.
        // Today's date is written over column 1.
        const QString p = in_.id.period;
        QString period =
            writtenOver(centred(QStringLiteral("REPORTE DE AGENTES DE RETENCION - PERIODO ") +
                                p.mid(4, 2) + QLatin1Char('/') + p.left(4)),
                        1, now_.toString(kDate));
        const QString page = QStringLiteral("Pag:") +
                             formatNumber(Decimal::fromInt(state_.nHoja), QStringLiteral("##"));
        // The label starts at 146 - size + 6, so it always ends at column 151. A 6-character label
        // starts at 146, under the form label on the line above.
        line(writtenOver(period, 146 - int(page.size()) + 6, page) + kMargin);
        line(now_.toString(QStringLiteral("hh:mm:ss")) + kMargin);
        line(QString());
        line(QString());
        line(QString(kMargin + QStringLiteral("DECLARANTE   : ") + in_.id.ruc +
                     QStringLiteral("  ") + in_.name)
                 .leftJustified(105));
        line(kRule);
        line(QStringLiteral("  RETENCIONES - ") + modality_);
        line(kRule);
        line(blanks(15) + QStringLiteral("COMPROBANTE DE RETENCION EMITIDO ") + blanks(30) +
             QStringLiteral("COMPROBANTE DE PAGO"));
        line(kRule);
        line(QLatin1Char(' ') +
             QString::fromUtf8("SERIE  NÚMERO   FECHA DE   BASE IMPONIBLE      IMPORTE DE LA     "
                               "TIPO SERIE  NUMERO         FECHA DE       IMPORTE     "));
        line(QLatin1Char(' ') +
             QString::fromUtf8("                 EMISIÓN   DE LA RETENCIÓN       RETENCIÓN       "
                               "                           EMISIÓN    COMPROBANTE PAGO"));
        line(kRule);
        counter_ = 10;
    }

    void closing(Decimal base, Decimal retention) {
        // More than 45 body lines on the page leaves too little room for the legend block, so a
        // new page is started first.
        if (counter_ > 45) {
            pageBreak();
            // The sub-totals go straight to out_ and leave counter_ alone. pageHeader(false) then
            // sets counter_ back to 10.
            out_.EscribeLinea(QStringLiteral(" Sub-Totales:") + blanks(20) + blanks(29) +
                              fitAmount(base) + fitAmount(retention));
            out_.EscribeLinea(kRule);
            // the repeated header goes on below the sub-totals instead of over the page's
            // first lines, so that nothing is printed twice at one place
            pageHeader(false);
        }
        const auto line = [this](const QString& t) { out_.EscribeLinea(t); };
        line(QString());
        line(kShortRule);
        line(QStringLiteral(" DOC. QUE DIO ORIGEN A RETENCION"));
        line(kShortRule);
        line(QStringLiteral(" TIPO    DESCRIPCION"));
        line(kShortRule);
        // The first three descriptions are padded to 35 characters; the rest are trimmed.
        for (std::size_t i = 0; i < legend_.size(); ++i) {
            const QString& d = legend_[i].second;
            line(QStringLiteral("  ") + legend_[i].first + QStringLiteral("  ") +
                 (i < 3 ? rules_.PadRight(d, 35) : d.trimmed()));
        }
        line(kShortRule);
        // closing() ends with a page change of its own.
        newPage();
    }

    Database& db_;
    EstadoReporte& state_;
    ImpLinea& out_;
    const ReportInputs& in_;
    const FieldRules& rules_;
    const QDateTime now_;
    // Initialised from db_ and in_, so it must stay declared below them: members are initialised
    // in declaration order.
    const QString modality_ = modalityTitle(db_, in_.box(500).trimmed());
    std::vector<std::pair<QString, QString>> legend_;
    // A uint8_t holds up to 255, and the breaks at 50 and 45 keep counter_ far below that.
    std::uint8_t counter_ = 10; // body lines of the page, counted from 10 at each header
};

} // namespace

int annexPageEstimate(Database& db, const ReportInputs& in) {
    int legend = 0;
    Cursor c = db.query(QStringLiteral("SELECT funcion FROM PARAM WHERE numero = '233'"));
    while (c.next())
        if (ParamFieldRaw(c.text(0), 64, 1) == QLatin1String("1"))
            ++legend;
    const int vouchers = db.scalar(QStringLiteral("SELECT count(*) FROM %1F947RPDET")
                                           .arg(in.id.sent ? QStringLiteral("H") : QString()) +
                                       detailWhere(in.id),
                                   detailParams(in.id))
                             ->toInt();
    const long long subjects = in.boxNumber(501);
    // With 4 legend entries, 100 vouchers and 10 subjects: (4 + 7 + 200 + 10) / 42 = 5, plus 1
    // because there are subjects, gives 6. The 2LL makes the sum long long, so twice a large count
    // does not overflow int before the division.
    return int((subjects > 0 ? 1 : 0) + (legend + 7 + 2LL * vouchers + subjects) / 42);
}

int ImprimirAnexos(Database& db, EstadoReporte& state, ImpLinea& out, const ReportInputs& in,
                   const FieldRules& rules, const QDateTime& now) {
    // The composer lives only for this one call, so no page or line count carries over to the next
    // annex.
    return AnnexComposer(db, state, out, in, rules, now).run();
}

// Thousands separators are dropped from the left until the text fits in 15 characters. A text
// longer than 20 characters drops up to 5 of them.
QString fitAmount(Decimal amount) {
    constexpr int width = 15;
    QString t = formatNumber(amount, QStringLiteral("###,###,###,###,##0.00"));
    if (t.size() > width) {
        // "123,456,789,012.34" has 18 characters, so 3 commas go and "123456789012.34" fits
        // exactly. A 20-character text may drop up to 5 but has only 4 commas, so it ends at 16
        // characters and is returned unpadded.
        int drop = t.size() > 20 ? 5 : int(t.size()) - width;
        for (qsizetype i = 0; drop > 0 && i < t.size();) {
            if (t.at(i) == QLatin1Char(',')) {
                t.remove(i, 1);
                --drop;
            } else {
                ++i;
            }
        }
    }
    // The result is one blank plus at least 15 characters, right-aligned when it fits.
    return QLatin1Char(' ') + (t.size() <= width ? t.rightJustified(width) : t);
}

} // namespace ret::reports
