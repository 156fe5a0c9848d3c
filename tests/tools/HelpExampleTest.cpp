// The worked declaration of the rate-and-totals page against the program: its detail, read from
// the page, is typed through the windows (and imported from the import page's example lines) and
// saved, and every figure the page states is the one the program computed and stored.
#include "common/Cp1252.h"
#include "common/HelpBook.h"
#include "common/WholeFile.h"
#include "declaration/DeclarationStore.h"
#include "declaration/Frm947.h"
#include "declaration/RetentionRate.h"
#include "detail/FrmAgeRet.h"
#include "detail/FrmDetAgeRet.h"
#include "detail/frmRetDet.h"
#include "import/ImportRun.h"

#include "tests/support/SampleEnvironment.h"

#include <QRegularExpression>

using namespace ret;

namespace {

QString sourcePage(const char* name) {
    QFile f(QStringLiteral(RET_SOURCE_DIR "/help/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "mm/yyyy" as the tables keep a period.
QString yyyymm(const QString& period) {
    return period.mid(3) + period.left(2);
}

Decimal amount(QString text) {
    return Decimal::leadingValue(text.remove(QLatin1Char(',')).trimmed());
}

// ---------------------------------------------------------------- what the page states

struct PagePayment {
    QString type;
    QString serie;
    QString number;
    QString amount; // as typed: a credit note without sign
};
struct PageVoucher {
    QString serie;
    QString number;
    QString date;
    QString paid;
    QString retention;
    std::vector<PagePayment> payments;
};
struct PageSupplier {
    QString ruc;
    QString name;
    PageVoucher voucher;
};

struct WorkedExample {
    QString rate;        // percent, as the page says it ("6")
    QString rateFrom;    // mm/yyyy of the installed row
    QString period;      // mm/yyyy
    QString modality;    // its name
    QString halfFrom;    // the rounding's example: a total to the cent ...
    QString halfTo;      // ... and the box it gives
    QString creditSaved; // a credit note's amount as the page says it is stored
    std::vector<PageSupplier> suppliers;
    std::map<int, QString> boxes; // every box of the example's table, as the page gives it
};

QString captured(const QString& html, const QString& pattern, int n = 1) {
    const QRegularExpressionMatch m =
        QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(html);
    EXPECT_TRUE(m.hasMatch()) << "the page no longer says " << pattern.toStdString();
    return m.captured(n);
}

WorkedExample readPage() {
    const QString html = sourcePage("1109.html");
    EXPECT_FALSE(html.isEmpty());
    WorkedExample w;
    w.rate = captured(html, QStringLiteral("es del (\\d+)% para la modalidad"));
    w.rateFrom =
        captured(html, QStringLiteral("para la modalidad \"PROVEEDORES\", desde (\\d\\d/\\d{4})"));
    w.halfFrom = captured(html, QStringLiteral("\\((\\d+\\.\\d\\d) da \\d+\\)"));
    w.halfTo = captured(html, QStringLiteral("\\(\\d+\\.\\d\\d da (\\d+)\\)"));
    w.creditSaved = captured(html, QStringLiteral("\\(se guarda (-[\\d,.]+)\\)"));
    w.period = captured(html, QStringLiteral("Periodo (\\d\\d/\\d{4}), modalidad \"[A-Z]+\""));
    w.modality = captured(html, QStringLiteral("Periodo \\d\\d/\\d{4}, modalidad \"([A-Z]+)\""));
    const QString example = html.mid(html.indexOf(QLatin1String("id=\"ejemplo\"")));
    static const QRegularExpression supplierRow(QStringLiteral(
        "<tr><td>(\\d{11}) ([^<]+)</td><td>([A-Z0-9]+)-(\\d+), (\\d\\d/\\d\\d/\\d{4})</td>"
        "<td>([\\d,.]+)</td><td>([\\d,.]+)</td><td>(.*?)</td></tr>"));
    static const QRegularExpression payment(
        QStringLiteral("(\\d\\d) ([A-Z0-9]+)-(\\d+) por ([\\d,]+\\.\\d\\d)"));
    for (auto it = supplierRow.globalMatch(example); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        PageSupplier s{
            m.captured(1),
            m.captured(2).trimmed(),
            {m.captured(3), m.captured(4), m.captured(5), m.captured(6), m.captured(7), {}}};
        for (auto p = payment.globalMatch(m.captured(8)); p.hasNext();) {
            const QRegularExpressionMatch pm = p.next();
            s.voucher.payments.push_back(
                {pm.captured(1), pm.captured(2), pm.captured(3), pm.captured(4)});
        }
        w.suppliers.push_back(s);
    }
    static const QRegularExpression boxRow(
        QStringLiteral("<tr><td>([\\d /]+)</td><td>([^<]+)</td>"));
    for (auto it = boxRow.globalMatch(example); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList codes = m.captured(1).split(QLatin1String(" / "));
        const QStringList values = m.captured(2).split(QLatin1String(" / "));
        EXPECT_EQ(codes.size(), values.size()) << m.captured(0).toStdString();
        for (qsizetype i = 0; i < codes.size() && i < values.size(); ++i)
            w.boxes[codes[i].trimmed().toInt()] = values[i].trimmed();
    }
    return w;
}

// ------------------------------------------------------------------ the program's road

class HelpExampleTest : public test::SampleEnvironmentTest {
protected:
    void SetUp() override {
        SampleEnvironmentTest::SetUp();
        if (!ready())
            return;
        page = readPage();
        ASSERT_EQ(page.suppliers.size(), 2u);
        ASSERT_FALSE(page.boxes.empty());
        rate = Decimal::fromInt(page.rate.toInt()) / Decimal::fromInt(100);
    }

    // A new declaration of the first sample contributor for the page's period and modality.
    void openNew() {
        session.OperationMode = 0;
        declaration.emplace(session);
        declaration->load();
        declaration->chooseContributor(0);
        int modality = -1;
        for (size_t i = 0; i < declaration->modalities().size(); ++i) {
            if (declaration->modalities()[i].entry.startsWith(page.modality))
                modality = int(i);
        }
        ASSERT_GE(modality, 0) << page.modality.toStdString();
        declaration->chooseModality(modality);
        declaration->setPeriodText(page.period);
        EXPECT_EQ(Decimal::leadingValue(session.RetentionRate), rate);
    }

    void typePayment(const PagePayment& p, const QString& date) {
        frmRetDet w(session);
        w.load();
        int index = -1;
        for (int i = 0; i < w.types().size(); ++i) {
            if (w.types()[i].startsWith(p.type))
                index = i;
        }
        ASSERT_GE(index, 0) << p.type.toStdString();
        w.chooseType(index);
        w.setSerie(p.serie);
        w.serieFocusOut();
        w.setNumero(p.number);
        w.numeroFocusOut();
        w.setFecha(date);
        w.setTotal(p.amount);
        EXPECT_FALSE(w.aceptar()); // stored; the window clears for the next
        EXPECT_TRUE(w.salir());
    }
    void typeVoucher(const PageVoucher& v) {
        FrmDetAgeRet w(session);
        w.load();
        w.setSerie(v.serie);
        w.serieFocusOut();
        w.setNumero(v.number);
        w.numeroFocusOut();
        w.setFecha(v.date);
        w.setBase(v.paid);
        w.baseFocusOut();
        // the window that shows the rate in use, and the retention it computes
        EXPECT_EQ(amount(w.tasa()), Decimal::fromInt(page.rate.toInt()));
        EXPECT_EQ(amount(w.retencion()), amount(v.retention)) << v.paid.toStdString();
        size_t next = 0;
        windows.behaviour[Window::frmRetDet] = [&] { typePayment(v.payments[next++], v.date); };
        for (size_t i = 0; i < v.payments.size(); ++i)
            w.nuevo();
        EXPECT_EQ(w.payments().size(), v.payments.size()) << texts().join(" / ").toStdString();
        EXPECT_TRUE(w.aceptar());
    }
    void typeSupplier(const PageSupplier& s) {
        FrmAgeRet w(session);
        w.load();
        w.rucKey('1');
        w.setRuc(s.ruc);
        if (s.ruc.startsWith(QLatin1String("20"))) {
            w.setNombres(s.name);
        } else { // a person: both surnames, then the names
            const QStringList words = s.name.split(QLatin1Char(' '));
            ASSERT_GE(words.size(), 3);
            w.setApellidoP(words[0]);
            w.setApellidoM(words[1]);
            w.setNombres(words.mid(2).join(QLatin1Char(' ')));
        }
        windows.behaviour[Window::FrmDetAgeRet] = [&] { typeVoucher(s.voucher); };
        w.nuevo();
        EXPECT_TRUE(w.aceptar());
    }
    void typeSuppliers(const std::vector<PageSupplier>& suppliers) {
        size_t next = 0;
        windows.behaviour[Window::FrmAgeRet] = [&] { typeSupplier(suppliers[next++]); };
        for (size_t i = 0; i < suppliers.size(); ++i)
            declaration->nuevo();
        ASSERT_EQ(declaration->subjects().size(), suppliers.size())
            << texts().join(" / ").toStdString();
    }

    // The boxes the user types, as the page gives them, then "&Grabar"; the boxes the window
    // computed and those the save stored are the page's.
    void saveAndCompare() {
        for (const int code : {402, 404, 410}) {
            ASSERT_TRUE(page.boxes.count(code)) << code;
            declaration->boxKey('0');
            declaration->setBox(code, page.boxes[code]);
        }
        for (const int code : {401, 403, 405})
            EXPECT_EQ(amount(declaration->box(code)), amount(page.boxes[code])) << code;
        PaymentForm cash;
        cash.formapago = QStringLiteral("E");
        declaration->setPayment(cash);
        ASSERT_TRUE(declaration->grabar()) << texts().join(" / ").toStdString();
        DeclarationId id;
        id.ruc = declaration->ruc();
        id.period = yyyymm(page.period);
        std::map<int, QString> stored;
        for (const auto& [code, value] : readStored(*db, id).boxes)
            stored[code.toInt()] = value;
        for (const auto& [code, value] : page.boxes) {
            // the page's figure as stored: without the thousands' commas, decimals only where
            // the box keeps them
            EXPECT_EQ(stored[code], QString(value).remove(QLatin1Char(',')))
                << "box " << code << ": the page says " << value.toStdString();
        }
        // each supplier's retention, its payment vouchers adding up to the amount paid (a
        // credit note taken off), and a credit note stored with its sign
        for (const PageSupplier& s : page.suppliers) {
            Decimal payments;
            Cursor c =
                db->query("SELECT mto_cp_det FROM F947RPDETDET WHERE num_doc_ret = ?", {s.ruc});
            while (c.next())
                payments += amount(c.text(0));
            EXPECT_EQ(payments, amount(s.voucher.paid)) << s.ruc.toStdString();
            EXPECT_EQ(
                amount(db->scalar("SELECT mto_imp_rp FROM F947RPCAB WHERE num_doc_ret = ?", {s.ruc})
                           ->toString()),
                amount(s.voucher.retention))
                << s.ruc.toStdString();
        }
        EXPECT_EQ(amount(db->scalar("SELECT mto_cp_det FROM F947RPDETDET WHERE tip_cp_det = '07'")
                             ->toString()),
                  amount(page.creditSaved));
    }

    WorkedExample page;
    Decimal rate;
    std::optional<Frm947> declaration;
};

} // namespace

// Where the rate comes from: the installer's row of table 969 rules from the month the page
// names, and a period before it has no rate.
TEST_F(HelpExampleTest, TheRateIsTheInstalledRowFromTheMonthThePageNames) {
    if (!ready())
        return;
    const QString from = yyyymm(page.rateFrom);
    const QDate first = QDate::fromString(from + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(first.isValid());
    const QString before = first.addMonths(-1).toString(QStringLiteral("yyyyMM"));
    openNew();
    const QString cls =
        declaration->modalities()[size_t(declaration->modalityIndex())].modalityClass();
    EXPECT_EQ(Decimal::leadingValue(BuscaTasaRetencion(*db, cls, from)), rate);
    EXPECT_EQ(BuscaTasaRetencion(*db, cls, before), "0");
    EXPECT_TRUE(sourcePage("1109.html").contains(QString::fromUtf8("no tiene tasa (0)")));
    // the window the page names as showing the rate is the retention voucher's
    EXPECT_TRUE(sourcePage("1109.html")
                    .contains(QStringLiteral("<a href=\"%1\">comprobante de retención</a>")
                                  .arg(helpPageName(helpTopic(Window::FrmDetAgeRet)))));
}

// The detail of the page's table typed through the windows: the retention of each voucher, the
// boxes the window computes and the ones the save stores are the page's.
TEST_F(HelpExampleTest, TypedThroughTheWindowsGivesThePagesFigures) {
    if (!ready())
        return;
    openNew();
    typeSuppliers(page.suppliers);
    saveAndCompare();
}

// The import page's example lines are the same declaration: imported and saved, every box is the
// rate page's.
TEST_F(HelpExampleTest, TheImportPagesLinesGiveTheSameFigures) {
    if (!ready())
        return;
    const QString html = sourcePage("1102.html.in");
    const QString lines = captured(html, QStringLiteral("<pre>(\\d{11}\\|.*?)</pre>"))
                              .replace(QLatin1String("&amp;"), QLatin1String("&"));
    ASSERT_FALSE(lines.isEmpty());
    openNew();
    const QString dir = path(QStringLiteral("import"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/0947") + declaration->ruc() + yyyymm(page.period) +
                         QStringLiteral(".TXT");
    ASSERT_FALSE(writeWholeFile(file, cp1252::encode(lines.split(QLatin1Char('\n')).join("\r\n") +
                                                     QStringLiteral("\r\n")))
                     .has_value());
    import::RunResult run;
    windows.behaviour[Window::frmTransferencia] = [&] {
        run = import::Transferencia(session, dir);
    };
    declaration->importar();
    ASSERT_EQ(run.outcome, import::Outcome::Done) << run.failure.toStdString();
    EXPECT_EQ(run.rejected, 0);
    ASSERT_EQ(declaration->subjects().size(), page.suppliers.size());
    saveAndCompare();
}

// A total of the subjects' retentions with half a sol rounds up, as the page's own example says.
TEST_F(HelpExampleTest, HalfASolRoundsUpAsThePageSays) {
    if (!ready())
        return;
    openNew();
    PageSupplier one = page.suppliers.back();
    one.voucher.retention = page.halfFrom;
    one.voucher.paid = (amount(page.halfFrom) / rate).toPlainString(2);
    ASSERT_EQ(one.voucher.payments.size(), 1u);
    one.voucher.payments[0].amount = one.voucher.paid;
    typeSuppliers({one});
    EXPECT_EQ(declaration->box(401), page.halfTo);
}
