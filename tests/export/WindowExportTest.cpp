/*
 * Checks that "Exportar..." in the print window and in the sent list writes the declaration or
 * copy that was chosen, and that "Exportar lista..." writes the list as it shows, reading each
 * workbook back through readSheets. SetUp sends the sample declaration twice and gives each copy's
 * payment vouchers its own amount (11.11, then 22.22). It then sets the registered declaration's
 * vouchers to 99.99, so the one distinct amount in an exported sheet names its source.
 * RET_ON_BOTH_ENGINES instantiates every test for each engine that OnEachEngine provides.
 */
#include "app/DeclarationList.h"
#include "reports/ReportScreens.h"
#include "reports/frmImprimir.h"
#include "tools/hub/Sending.h"

#include "tests/export/SheetReadBack.h"
#include "tests/support/SampleDeclaration.h"
#include "tests/support/SampleEnvironment.h"

#include <QFileInfo>

namespace ret::test {
namespace {

const QString kRuc = QStringLiteral("20100070970");
const QString kPeriod = QStringLiteral("201007");

class NoScreens final : public reports::ReportScreens {
public:
    void chooseRange(reports::frmImpxPag&) override {}
    void preview(const QString&, const RangoPaginas&) override {}
    bool print(const QString&) override { return false; }
};

// "Exportar..." of the print window and of the lists exports the row chosen there: in the sent
// lists, that copy's own rows; "Exportar lista..." the list as it shows.
class WindowExportTest : public OnEachEngine<SampleEnvironmentTest> {
protected:
    void SetUp() override {
        OnEachEngine<SampleEnvironmentTest>::SetUp();
        // When ready() is false no sample data or sendings are made, and the test body gets
        // nothing to work on.
        if (!ready())
            return;
        SampleDeclaration sample(*db);
        // two sendings that differ in a payment voucher's amount, and a registered declaration
        // that differs from both
        for (const char* amount : {"11.11", "22.22"}) {
            const hub::SendResult sent =
                hub::sendDeclaration(*db, kRuc, kPeriod, QDate(2010, 8, 10));
            ASSERT_TRUE(sent.ok) << sent.error.toStdString();
            // Only the rows carrying this sending's correl change, so the first copy keeps 11.11
            // after the second is sent and set to 22.22.
            db->execute("UPDATE HF947RPDETDET SET mto_cp_det = ? WHERE correl = ?",
                        {QString(amount), sent.correl});
            correls << sent.correl;
        }
        // This runs after both sendings and has no WHERE clause, so every registered voucher reads
        // 99.99 while the two copies keep their own amounts.
        db->execute("UPDATE F947RPDETDET SET mto_cp_det = '99.99'");
    }

    // The amounts of the exported payment vouchers.
    QStringList paymentAmounts(const QString& file) {
        QStringList amounts;
        const QJsonArray rows =
            sheetNamed(readSheets("xlsx", {file}), "Comprobantes de pago")["rows"].toArray();
        // Row 0 is the header, so reading starts at row 1, and column 7 holds the voucher amount.
        for (qsizetype r = 1; r < rows.size(); ++r)
            amounts << rows[r][7]["v"].toString();
        // Every voucher from one source carries the same amount, so a correct export collapses to
        // one element, e.g. {"22.22"} for the second copy.
        amounts.removeDuplicates();
        return amounts;
    }

    QStringList correls;
    NoScreens screens;
};

TEST_P(WindowExportTest, ThePrintWindowExportsTheChosenDeclarationOrCopy) {
    session.SentMode = false;
    reports::frmImprimir registered(session, screens);
    registered.load();
    ASSERT_TRUE(registered.selectDeclaration(kRuc, kPeriod));
    // The registered declaration's name is 0947-RUC-period.xlsx, and a sent copy adds "-" and its
    // correl before the ending.
    EXPECT_EQ(registered.exportName(), "0947-20100070970-201007.xlsx");
    ASSERT_TRUE(registered.exportar(path("registrada.xlsx"))) << texts().join('|').toStdString();
    EXPECT_EQ(paymentAmounts(path("registrada.xlsx")), QStringList{"99.99"});

    session.SentMode = true;
    reports::frmImprimir sent(session, screens);
    sent.load();
    // correls[1] is the second sending, the one whose vouchers were set to 22.22.
    ASSERT_TRUE(sent.selectDeclaration(kRuc, kPeriod, correls[1]));
    EXPECT_EQ(sent.exportName(), "0947-20100070970-201007-" + correls[1] + ".xlsx");
    ASSERT_TRUE(sent.exportar(path("enviada.xlsx"))) << texts().join('|').toStdString();
    EXPECT_EQ(paymentAmounts(path("enviada.xlsx")), QStringList{"22.22"});

    // the question about the file already there: No keeps it as it was
    messages.answers = {MsgAnswer::No};
    // registrada.xlsx already exists, so the overwrite question appears; answering No makes
    // exportar return false and leaves the file holding 99.99.
    EXPECT_FALSE(sent.exportar(path("registrada.xlsx")));
    EXPECT_EQ(messages.shown.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages.shown.back().defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(paymentAmounts(path("registrada.xlsx")), QStringList{"99.99"});
}

TEST_P(WindowExportTest, TheSentListExportsItsChosenCopyAndItselfAsShown) {
    session.OperationMode = 1;
    DeclarationList list(session, ListKind::Sent);
    list.load();
    ASSERT_EQ(list.rowCount(), 2);
    int second = -1;
    // The list's row order is not assumed, so the row of the second copy is found by its correl.
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.row(r)[DeclarationList::Correl] == correls[1])
            second = r;
    }
    ASSERT_GE(second, 0);
    list.setCurrentRow(second);
    ASSERT_TRUE(list.exportar(path("copia.xlsx"))) << texts().join('|').toStdString();
    EXPECT_EQ(paymentAmounts(path("copia.xlsx")), QStringList{"22.22"});

    ASSERT_TRUE(list.exportarLista(path("lista.xlsx"))) << texts().join('|').toStdString();
    const QJsonObject sheet =
        sheetNamed(readSheets("xlsx", {path("lista.xlsx")}), list.captions().frame);
    const QJsonArray rows = sheet["rows"].toArray();
    std::vector<int> shown;
    // Hidden columns are not exported, so sheet column i corresponds to list column shown[i].
    for (int c = 0; c < int(list.columns().size()); ++c) {
        if (!list.columns()[size_t(c)].hidden)
            shown.push_back(c);
    }
    // One header row plus one row for each list row.
    ASSERT_EQ(rows.size(), list.rowCount() + 1);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(rows[0][qsizetype(i)]["v"].toString(), list.columns()[size_t(shown[i])].caption);
    for (int r = 0; r < list.rowCount(); ++r) {
        for (size_t i = 0; i < shown.size(); ++i) {
            const QString text = list.displayText(r, shown[i]);
            const QJsonValue cell = rows[r + 1][qsizetype(i)];
            SCOPED_TRACE(list.columns()[size_t(shown[i])].caption.toStdString());
            // The sent date comes back as a date cell, and it is compared with the list's
            // dd/MM/yyyy text.
            if (shown[i] == DeclarationList::SentDate) {
                EXPECT_EQ(cell["t"].toString(), "d");
                EXPECT_EQ(QDate::fromString(cell["v"].toString(), Qt::ISODate),
                          QDate::fromString(text, "dd/MM/yyyy"));
            } else if (text.isEmpty()) {
                EXPECT_TRUE(cell.isNull());
            } else {
                EXPECT_EQ(cell["t"].toString(), "s");
                EXPECT_EQ(cell["v"].toString(), text); // "07/2010", control numbers as text
            }
        }
    }
}

RET_ON_BOTH_ENGINES(WindowExportTest);

} // namespace
} // namespace ret::test
