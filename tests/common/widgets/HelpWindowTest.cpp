// The help window as a person meets it, offscreen: beside the module's modal windows and usable
// while they are open, one window for every F1, the index and the search leading into the page,
// the page printed and saved as PDF.
#include "common/widgets/HelpWindow.h"
#include "common/widgets/MessageBoxes.h"
#include "common/widgets/WidgetWindows.h"

#include "tests/support/ScriptedMessages.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace ret;

namespace {

class HelpWindowTest : public test::TempDirTest {
protected:
    void SetUp() override {
        QDir().mkpath(path("ayuda"));
        writeFile("ayuda/index.html", "<title>Contenido</title><h1>Ayuda</h1>"
                                      "<a href=\"1020.html\">Identificación</a>");
        writeFile("ayuda/1020.html",
                  "<title>Identificación</title><h1>Identificación</h1>"
                  "<p>Escriba el periodo.</p><h2>El número de orden</h2>"
                  "<p>Una <dfn id=\"cdp\">CDP</dfn> es un comprobante de pago.</p>"
                  "<p>El Número\nde orden se registra después del envío.</p>");
        writeFile("ayuda/1030.html", "<title>Sujeto</title><h1>Sujeto de retención</h1>"
                                     "<p>El RUC del proveedor.</p>");
        windows.setMainWindow(&main);
        windows.setHelpFolder([this] { return path("ayuda"); });
        main.resize(300, 200);
        main.show();
    }

    // Clicks the button as the window system would: a window that a modal one blocks takes
    // no such click (a click sent to the widget itself would pass whatever blocks it).
    static void clickThroughWindow(QWidget& window, const char* button) {
        auto* b = window.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          b->mapTo(&window, b->rect().center()));
        QApplication::processEvents();
    }

    test::ScriptedMessages messages;
    WidgetWindows windows{messages};
    QWidget main;
};

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    // the PDF's fonts join "fi" into one glyph; the text as it reads
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

// The module's windows are modal to their parent: the help opened from one takes clicks while
// it is open, and the window under it does not. A window modal to the whole program, as the
// windows were, blocks the help, which is what the click tells apart.
TEST_F(HelpWindowTest, TheHelpTakesClicksWhileAWindowModalToItsParentIsOpen) {
    struct Case {
        bool beside;
        const char* pageAfterClick;
    };
    for (const Case c : {Case{true, "index.html"}, Case{false, "1020.html"}}) {
        SCOPED_TRACE(c.beside ? "modal to its parent" : "modal to the program");
        QDialog window(&main);
        auto* mainButton = new QPushButton(QStringLiteral("x"), &main);
        mainButton->setObjectName(QStringLiteral("cmdMain"));
        mainButton->show();
        int mainClicks = 0;
        QObject::connect(mainButton, &QPushButton::clicked, [&] { ++mainClicks; });
        QString page;
        QTimer::singleShot(0, [&] {
            windows.openHelp(1020);
            HelpWindow* help = windows.helpWindow();
            ASSERT_NE(help, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
            clickThroughWindow(*help, "cmdContenido");
            clickThroughWindow(main, "cmdMain");
            page = help->book().current();
            window.reject();
        });
        QTimer::singleShot(5000, &window, &QDialog::reject); // never hangs
        if (c.beside) {
            execBesideHelp(window);
        } else {
            window.setModal(true);
            window.exec();
        }
        EXPECT_EQ(page, QString::fromLatin1(c.pageAfterClick));
        EXPECT_EQ(mainClicks, 0); // the window under the modal one waits for it either way
        delete mainButton;
        windows.helpWindow()->close();
    }
}

TEST_F(HelpWindowTest, F1AgainShowsTheTopicInTheOneHelpWindowEvenOnceClosed) {
    windows.openHelp(1020);
    HelpWindow* help = windows.helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), nullptr);
    windows.openHelp(1030);
    EXPECT_EQ(windows.helpWindow(), help);
    EXPECT_EQ(help->book().current(), "1030.html");
    EXPECT_TRUE(help->book().canGoBack()); // the same book: what was read is still behind

    help->findChild<QPushButton*>(QStringLiteral("cmdCerrar"))->click();
    EXPECT_FALSE(help->isVisible());
    windows.openHelp(1020);
    EXPECT_EQ(windows.helpWindow(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->book().current(), "1020.html");

    // the help is no window of the module's: what opens next belongs to the main window
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HelpWindowTest, SearchAndIndexOpenThePlaceAndMarkTheWords) {
    HelpWindow help(path("ayuda"), 1030);
    help.show();
    // the page shown lacks the words: the first page that has them, marked where they begin
    help.search(QStringLiteral("numero de orden"));
    EXPECT_EQ(help.book().current(), "1020.html");
    EXPECT_EQ(help.marked(), QStringLiteral("número de orden"));
    // the page shown has them: it stays, the mark on the first place
    help.search(QStringLiteral("comprobante"));
    EXPECT_EQ(help.book().current(), "1020.html");
    EXPECT_EQ(help.marked(), QStringLiteral("comprobante"));
    auto* hits = help.findChild<QListWidget*>(QStringLiteral("lstEncontradas"));
    ASSERT_EQ(hits->count(), 1);
    EXPECT_EQ(hits->item(0)->text(), QStringLiteral("Identificación"));
    help.search(QStringLiteral("inexistente"));
    EXPECT_EQ(hits->item(0)->flags(), Qt::NoItemFlags); // the "nothing found" line

    // the index: the letters as heads, each keyword under its own
    auto* list = help.findChild<QListWidget*>(QStringLiteral("lstIndice"));
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    EXPECT_EQ(lines, QStringList({"A", "Ayuda", "C", "CDP", "E", "El número de orden", "I",
                                  "Identificación", "S", "Sujeto de retención"}));
    // typing picks the entry, Enter opens it: its anchor, or its page with the keyword marked
    auto* typed = help.findChild<QLineEdit*>(QStringLiteral("txtIndice"));
    help.showTopic(1030);
    QTest::keyClicks(typed, QStringLiteral("cdp"));
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(help.book().current() + "#" + help.book().anchor(), "1020.html#cdp");
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("el num"));
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(help.book().anchor(), QString());
    EXPECT_EQ(help.marked(), QStringLiteral("El número de orden"));
}

TEST_F(HelpWindowTest, ThePageSavedAsPdfHoldsItsTextAndTitleAndAFolderThatIsNotThereSaysSo) {
    HelpWindow help(path("ayuda"), 1020);
    ASSERT_FALSE(help.savePdfTo(path("pagina.pdf")).has_value());
    const QString text = pdfText(path("pagina.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Escriba el periodo."))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Identificación")), 2); // the heading and the foot
    EXPECT_FALSE(text.contains(QStringLiteral("RUC del proveedor")));

    const auto failed = help.savePdfTo(path("nada/pagina.pdf"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->message().contains(path("nada/pagina.pdf")));

    // a print sent to a file instead of a printer, as for every print of the module
    qputenv("RET_PRINT_TO_PDF", path("impresa.pdf").toLocal8Bit());
    help.findChild<QPushButton*>(QStringLiteral("cmdImprimir"))->click();
    qunsetenv("RET_PRINT_TO_PDF");
    EXPECT_TRUE(pdfText(path("impresa.pdf")).contains(QStringLiteral("Escriba el periodo.")));
}

TEST_F(HelpWindowTest, ThePrintDialogSpeaksSpanish) {
    const auto texts = installSpanishTexts();
    ASSERT_NE(texts, nullptr);
    HelpWindow help(path("ayuda"), 1020);
    help.show();
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        captions << dialog->windowTitle();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty())
                captions << b->text().remove(QLatin1Char('&'));
        dialog->reject();
    });
    help.findChild<QPushButton*>(QStringLiteral("cmdImprimir"))->click();
    EXPECT_TRUE(captions.contains(QStringLiteral("Imprimir"))) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Cancelar"))) << captions.join('|').toStdString();
    for (const QString& english : {"Print", "Cancel", "Options >>", "Properties"})
        EXPECT_FALSE(captions.contains(english)) << english.toStdString();
}
