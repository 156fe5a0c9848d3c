/*
 * Drives the Qt widgets of the print window and the page-range dialog over a sample declaration.
 * SetUp points kPrintToPdfVariable at out.pdf so that each print writes a PDF into the temporary
 * directory. printedPages inspects that PDF with regular expressions and pdfText with pdftotext,
 * and TearDown clears the variable again. The tests cover printing two reports, exporting through
 * the replaceable nextExportFile chooser, and the key filtering and focus order of the range
 * boxes. The values typed into those boxes end up in the range of the frmImpxPag model.
 */
#include "reports/widgets/frmImprimirDialog.h"
#include "reports/frmImpxPag.h"
#include "reports/widgets/ExportFileDialog.h"
#include "reports/widgets/ReportPrinting.h"
#include "reports/widgets/frmImpxPagDialog.h"

#include "tests/support/SampleDeclaration.h"
#include "tests/support/SampleEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace ret {
namespace {

class NoScreens final : public reports::ReportScreens {
public:
    void chooseRange(reports::frmImpxPag&) override {}
    void preview(const QString&, const RangoPaginas&) override {}
    bool print(const QString&) override { return false; }
};

class frmImprimirDialogTest : public test::SampleEnvironmentTest {
protected:
    void SetUp() override {
        test::SampleEnvironmentTest::SetUp();
        test::SampleDeclaration sample(*db);
        // The variable has to be set before any print happens in a test, and TearDown unsets it so
        // later tests print normally.
        qputenv(kPrintToPdfVariable, path("out.pdf").toLocal8Bit());
    }
    void TearDown() override { qunsetenv(kPrintToPdfVariable); }

    // The pages of the PDF the last print wrote, and whether the first is landscape.
    std::pair<int, bool> printedPages() const {
        const QString pdf = QString::fromLatin1(readFile("out.pdf"));
        // The negative lookahead skips "/Type /Pages", the page tree node, so only the leaf pages
        // are counted.
        const int pages = int(pdf.count(QRegularExpression("/Type\\s*/Page(?!s)")));
        const auto box =
            QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)").match(pdf);
        // Only the first MediaBox is read, and the page counts as landscape when width exceeds
        // height; with no match both captures are empty and 0 > 0 gives false.
        return {pages, box.captured(1).toDouble() > box.captured(2).toDouble()};
    }
    // The text of the PDF as a reader extracts it.
    QString pdfText() const {
        QProcess extract;
        // "-" sends the extracted text to standard output, and "-layout" keeps lines as they sit
        // on the page.
        extract.start("pdftotext", {"-layout", path("out.pdf"), "-"});
        EXPECT_TRUE(extract.waitForFinished(20000)) << "pdftotext (poppler-utils) is needed";
        return QString::fromUtf8(extract.readAllStandardOutput());
    }
};

TEST_F(frmImprimirDialogTest, PrintsTheChosenReportOfTheChosenDeclaration) {
    reports::frmImprimirDialog window(session, nullptr, nullptr);
    EXPECT_EQ(window.windowTitle(), "Imprimir ");
    ASSERT_EQ(window.grid()->model()->rowCount(), 1);
    EXPECT_FALSE(window.grid()->isColumnHidden(reports::frmImprimir::Rectifica));
    // Rectifica is shown and Periodo hidden, while column 3 shows period 201007 as "07/2010".
    EXPECT_TRUE(window.grid()->isColumnHidden(reports::frmImprimir::Periodo));
    EXPECT_EQ(window.grid()->model()->index(0, 3).data().toString(), "07/2010");
    EXPECT_TRUE(window.option(0)->isChecked());

    // button(1) prints; the first option's report fits on one portrait page and must contain these
    // texts.
    window.button(1)->click();
    EXPECT_EQ(printedPages(), std::make_pair(1, false));
    const QString text = pdfText();
    for (const char* expected : {"AGENTES DE RETENCION", "20100070970", "DISTRIBUIDORA ANDINA DEL",
                                 "RETENCIONES - PROVEEDORES", "1,201", "TOTAL DEUDA TRIBUTARIA"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // The second option selects report RYP003, which prints landscape, and after the two prints
    // SPOOL holds two rows.
    window.option(1)->click();
    EXPECT_EQ(window.model().reportCode(), "RYP003");
    window.button(1)->click();
    const auto [pages, landscape] = printedPages();
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(landscape);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SPOOL"), 2);
    EXPECT_TRUE(messages.shown.empty());
}

// "Exportar..." offers the chosen declaration's name, writes the file chosen (a workbook when
// the name has no ending) and nothing when the choice is cancelled.
TEST_F(frmImprimirDialogTest, ExportWritesTheChosenFileOrNothing) {
    reports::frmImprimirDialog window(session, nullptr, nullptr);
    QString offered;
    QString answer = path("julio");
    // The hook stands in for the file dialog: it records the suggested name and returns answer,
    // and an empty answer acts as a cancel.
    reports::nextExportFile = [&](const QString& suggested) {
        offered = suggested;
        return answer;
    };
    window.exportButton()->click();
    EXPECT_EQ(offered, "0947-20100070970-201007.xlsx");
    // "julio" has no ending, so ".xlsx" is added; the file starts with "PK" because a workbook is
    // a zip archive.
    EXPECT_TRUE(readFile("julio.xlsx").startsWith("PK")); // a workbook is a zip archive
    answer.clear();
    window.exportButton()->click();
    // The hook is reset so that later code gets the real dialog back.
    reports::nextExportFile = nullptr;
    // The cancelled second export adds no file, so julio.xlsx is still the only workbook.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.xlsx"}), QStringList{"julio.xlsx"});
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(frmImprimirDialogTest, RangeBoxesTakeOnlyTheirKeysAndShowTheCountInTheSentence) {
    NoScreens screens;
    reports::frmImpxPag model(screens, messages);
    model.load("00000001.PRN", 12);
    reports::frmImpxPagDialog dialog(model, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Impresión de 12 páginas");
    EXPECT_EQ(dialog.totPaginas()->text(), "12");
    // The count box can't be reached with Tab.
    EXPECT_FALSE(dialog.totPaginas()->focusPolicy() & Qt::TabFocus);
    // over the run of blanks after "contiene", on the first line
    const QRect count = dialog.totPaginas()->geometry();
    const QFontMetrics fm = dialog.text1()->fontMetrics();
    // The count box sits past the text before the count and within the first line of the sentence.
    EXPECT_GE(count.left(), fm.horizontalAdvance(reports::frmImpxPag::textBeforeCount()));
    EXPECT_LT(count.top(), fm.lineSpacing());

    dialog.desde()->setFocus();
    dialog.desde()->clear();
    // Letters and the minus are rejected, so "a2x.5-" keeps only "2.5"; Return then moves the
    // focus on to the Hasta box.
    QTest::keyClicks(dialog.desde(), "a2x.5-");
    EXPECT_EQ(dialog.desde()->text(), "2.5");
    QTest::keyClick(dialog.desde(), Qt::Key_Return);
    EXPECT_TRUE(dialog.hasta()->hasFocus());
    QTest::keyClicks(dialog.hasta(), "1 1");
    // "1 1" loses its blank and gives 11, and the model takes "2.5" as page 2.
    dialog.preliminar();
    EXPECT_EQ(model.range().nDesde, 2);
    EXPECT_EQ(model.range().nHasta, 11);
}

} // namespace
TEST_F(frmImprimirDialogTest, TheLastRangeBoxHandsTheFocusToPreliminarWhereEnterPressesIt) {
    NoScreens screens;
    reports::frmImpxPag model(screens, messages);
    model.load("00000001.PRN", 12);
    reports::frmImpxPagDialog dialog(model, nullptr);
    dialog.show();
    // The dialog has to be the active window for QApplication::focusWidget to report its focus.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.desde()->setFocus();
    dialog.desde()->clear();
    QTest::keyClicks(dialog.desde(), "3");
    QTest::keyClick(dialog.desde(), Qt::Key_Return);
    dialog.hasta()->clear();
    QTest::keyClicks(dialog.hasta(), "9");
    QTest::keyClick(dialog.hasta(), Qt::Key_Return);
    // Return in the last range box hands the focus to the Preliminar button, and a further Return
    // presses it, storing 3 to 9.
    auto* preliminar = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(preliminar, nullptr);
    EXPECT_EQ(preliminar->text(), "&Preliminar");
    QTest::keyClick(preliminar, Qt::Key_Return);
    EXPECT_EQ(model.range().nDesde, 3);
    EXPECT_EQ(model.range().nHasta, 9);
}

} // namespace ret
