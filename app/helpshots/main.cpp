// The pictures of the help's pages: every window of the program opened offscreen as the program
// opens it, on the sample environment laid out in a scratch folder, and drawn into a PNG named
// after the window. Run at build time, so that a picture is never older than the window.
//
//     helpshots <folder>      writes <folder>/<window>.png, replacing the pictures there
#include "app/MainProgram.h"
#include "app/widgets/AppWindows.h"
#include "app/widgets/MDIFrm.h"
#include "common/Configuration.h"
#include "common/HelpBook.h"
#include "common/Messages.h"
#include "common/ProgramGuard.h"
#include "common/Session.h"
#include "common/widgets/MessageBoxes.h"
#include "common/widgets/WidgetWindows.h"
#include "declaration/widgets/DeclarationWindows.h"
#include "declaration/widgets/Frm947Dialog.h"
#include "detail/widgets/FrmAgeRetDialog.h"
#include "detail/widgets/FrmDetAgeRetDialog.h"
#include "detail/widgets/SubjectWindow.h"
#include "detail/widgets/VoucherWindows.h"
#include "detail/widgets/frmRetDetDialog.h"
#include "import/widgets/frmTransferenciaDialog.h"
#include "reports/widgets/frmImprimirDialog.h"
#include "tools/hub/Environment.h"
#include "tools/retsetup/Installer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

using namespace ret;

// Messages met while the windows are shown: said on standard error, and counted, for a picture
// taken over a message is not the window as the user meets it. Questions are answered "No",
// so that closing a window changes nothing.
class CountedMessages final : public MessageSink {
public:
    MsgAnswer show(const Message& message) override {
        const MsgAnswer answer = message.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
        if (!expected.isEmpty() && message.text.startsWith(expected))
            return answer;
        ++count;
        QTextStream(stderr) << "helpshots: [" << message.title << "] " << message.text << '\n';
        return answer;
    }
    int count = 0;
    QString expected; // the start of a message the run expects: neither said nor counted
};

class Shots {
public:
    Shots(QString folder, WidgetWindows& windows, CountedMessages& messages)
        : folder_(std::move(folder)), windows_(windows), messages_(messages) {}

    // Draws `widget` as it stands into <name>.png.
    void save(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        const QImage picture = widget.grab().toImage();
        const QString file = QDir(folder_).filePath(name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file, "PNG")) {
            fail(name, QStringLiteral("could not be drawn into ") + file);
            return;
        }
        ++saved_;
    }

    // Opens `window` as the program does, runs `inside` on it once it is shown, and closes it.
    // A window that does not show, or a message met on the way, fails the picture.
    void open(Window window, const QString& name, const std::function<void(QWidget&)>& inside) {
        const int before = messages_.count;
        bool shown = false;
        // a window that does not open leaves no timer behind to act on another one
        QObject pending;
        QTimer::singleShot(0, &pending, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr)
                return;
            shown = true;
            QApplication::setActiveWindow(w);
            inside(*w);
            w->close();
        });
        windows_.open(window);
        if (!shown)
            fail(name, QStringLiteral("did not open"));
        else if (messages_.count != before)
            fail(name, QStringLiteral("showed a message"));
    }

    // Runs `inside` on the window that `opening` opens over `under`, once it is shown, and
    // closes it if it is still open; a window that does not open fails the picture.
    void over(QWidget& under, const QString& name, const std::function<void()>& opening,
              const std::function<void(QWidget&)>& inside) {
        bool shown = false;
        // a window that does not open leaves no timer behind to act on another one
        QObject pending;
        QTimer::singleShot(0, &pending, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr || w == &under)
                return;
            shown = true;
            QApplication::setActiveWindow(w);
            inside(*w);
            if (QApplication::activeModalWidget() == w)
                w->close();
        });
        opening();
        if (!shown)
            fail(name, QStringLiteral("did not open"));
    }

    // Clicks the button `objectName` of `window`; a button that is not there fails `name`.
    void click(QWidget& window, const char* objectName, const QString& name) {
        if (auto* b = window.findChild<QPushButton*>(QLatin1String(objectName)))
            b->click();
        else
            fail(name, QStringLiteral("has no button ") + QLatin1String(objectName));
    }

    // Presses the shown button captioned `caption` in `window`, as the user does.
    void press(QWidget& window, const char* caption, const QString& name) {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            if (b->isVisible() && b->text() == QString::fromUtf8(caption))
                return b->click();
        }
        fail(name, QStringLiteral("has no button ") + QString::fromUtf8(caption));
    }

    void fail(const QString& name, const QString& why) {
        QTextStream(stderr) << "helpshots: " << name << ' ' << why << '\n';
        failed_ = true;
    }
    bool failed() const { return failed_; }
    int saved() const { return saved_; }

private:
    QString folder_;
    WidgetWindows& windows_;
    CountedMessages& messages_;
    bool failed_ = false;
    int saved_ = 0;
};

// The declaration of the first contributor for 07/2010 as the user starts it, paid in cash.
void typeDeclaration(Frm947& d) {
    d.chooseContributor(0);
    d.chooseModality(0);
    d.setPeriodText(QStringLiteral("07/2010"));
    PaymentForm cash;
    cash.formapago = QStringLiteral("E");
    d.setPayment(cash);
}

// One supplier typed through the detail's windows as the user types it, from the declaration's
// "&Nuevo": the subject, its retention voucher and the payment voucher it covers, each window
// drawn once filled in, then accepted.
const QString kIssued = QStringLiteral("05/07/2010");

void typePayment(Shots& shots, CountedMessages& messages, QWidget& window) {
    frmRetDet& payment = static_cast<frmRetDetDialog&>(window).model();
    for (int i = 0; i < payment.types().size(); ++i) {
        if (payment.types()[i].startsWith(QLatin1String("01")))
            payment.chooseType(i);
    }
    payment.setFecha(kIssued);
    payment.setSerie(QStringLiteral("0001"));
    payment.serieFocusOut();
    payment.setNumero(QStringLiteral("1234"));
    payment.numeroFocusOut();
    payment.setTotal(QStringLiteral("1000.00"));
    shots.save(window, QStringLiteral("frmRetDet"));
    // stored, and said so; the window clears for the next one, and "&Salir" leaves it
    messages.expected = QStringLiteral("La información se grabó satisfactoriamente");
    shots.press(window, "&Aceptar", QStringLiteral("frmRetDet"));
    messages.expected.clear();
    shots.press(window, "&Salir", QStringLiteral("frmRetDet"));
}

void typeVoucher(Shots& shots, CountedMessages& messages, QWidget& window) {
    FrmDetAgeRet& voucher = static_cast<FrmDetAgeRetDialog&>(window).model();
    voucher.setFecha(kIssued);
    voucher.setSerie(QStringLiteral("0001"));
    voucher.serieFocusOut();
    voucher.setNumero(QStringLiteral("41"));
    voucher.numeroFocusOut();
    voucher.setBase(QStringLiteral("1000.00"));
    voucher.baseFocusOut();
    shots.over(
        window, QStringLiteral("frmRetDet"), [&] { voucher.nuevo(); },
        [&](QWidget& payment) { typePayment(shots, messages, payment); });
    shots.save(window, QStringLiteral("FrmDetAgeRet"));
    shots.press(window, "&Aceptar", QStringLiteral("FrmDetAgeRet"));
}

void typeSubject(Shots& shots, CountedMessages& messages, QWidget& window) {
    FrmAgeRet& subject = static_cast<FrmAgeRetDialog&>(window).model();
    subject.rucKey('2');
    subject.setRuc(QStringLiteral("20512345671"));
    subject.setNombres(QStringLiteral("CONSTRUCTORA PEÑALOZA S.A.C."));
    shots.over(
        window, QStringLiteral("FrmDetAgeRet"), [&] { subject.nuevo(); },
        [&](QWidget& voucher) { typeVoucher(shots, messages, voucher); });
    shots.save(window, QStringLiteral("FrmAgeRet"));
    shots.press(window, "&Aceptar", QStringLiteral("FrmAgeRet"));
}

int run(const QString& folder) {
    CountedMessages messages;
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir().mkpath(folder)) {
        QTextStream(stderr) << "helpshots: no scratch folder or no " << folder << '\n';
        return 1;
    }
    const QString why = hub::prepareSampleEnvironment(scratch.path(), QStringLiteral("CONTADOR"));
    const Profile profile(scratch.path() + QStringLiteral("/HUB000.INI"));
    if (!why.isEmpty() || setup::Installer(profile, messages).run() != 0) {
        QTextStream(stderr) << "helpshots: the sample environment could not be laid out " << why
                            << '\n';
        return 1;
    }
    // the pictures of an earlier build go: a window renamed leaves none behind
    QDir out(folder);
    for (const QString& old : out.entryList({QStringLiteral("*.png")}, QDir::Files))
        out.remove(old);

    // the program as main() starts it, its windows registered the same way
    MainProgram program(messages);
    Session& session = program.session();
    WidgetWindows windows(messages);
    session.windows = &windows;
    windows.setHelpFolder([&session] { return helpFolder(session.config); });
    MDIFrm main(program, {[] {}, [](const QString&) { return QString(); }});
    windows.setMainWindow(&main);
    registerAppWindows(windows, session);
    registerDeclarationWindows(windows, session);
    registerSubjectWindow(windows, session);
    registerVoucherWindows(windows, session);
    reports::registerReportWindows(windows, session);
    registerImportWindow(windows, session, [](const QString&) {});
    if (!main.load(profile) || messages.count != 0) {
        QTextStream(stderr) << "helpshots: the main window did not load\n";
        return 1;
    }

    // a window that never closes would hold the build: the run ends instead, and says so
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QTextStream(stderr) << "helpshots: a window did not close in time\n";
        std::_Exit(1);
    });
    watchdog.start(60 * 1000);

    Shots shots(folder, windows, messages);
    shots.save(main, QStringLiteral("MDIFrm"));

    // the declaration on each of its tabs, then saved so that the lists show it; its validation
    // before the save shows the inconsistencies window
    session.OperationMode = 0;
    session.SentMode = false;
    shots.open(Window::Frm947, QStringLiteral("Frm947"), [&](QWidget& w) {
        auto& dialog = static_cast<Frm947Dialog&>(w);
        typeDeclaration(dialog.model());
        shots.over(
            w, QStringLiteral("FrmAgeRet"), [&] { dialog.model().nuevo(); },
            [&](QWidget& subject) { typeSubject(shots, messages, subject); });
        auto* tabs = dialog.findChild<QTabWidget*>();
        const struct {
            int tab;
            const char* name;
        } pictures[] = {{Frm947::TabIdentificacion, "Frm947"},
                        {Frm947::TabRetencion, "Frm947-retencion"},
                        {Frm947::TabDeuda, "Frm947-deuda"}};
        for (const auto& p : pictures) {
            tabs->setCurrentIndex(p.tab);
            shots.save(dialog, QLatin1String(p.name));
        }
        tabs->setCurrentIndex(Frm947::TabIdentificacion);
        shots.over(
            w, QStringLiteral("FrmConsist"), [&] { dialog.model().validar(); },
            [&](QWidget& consist) { shots.save(consist, QStringLiteral("FrmConsist")); });
        // saved as it stands, incomplete: the save says so, and that notice is expected
        messages.expected = QStringLiteral("La declaración ha sido grabada, pero tiene datos");
        if (!dialog.model().grabar())
            shots.fail(QStringLiteral("Frm947"), QStringLiteral("could not be saved"));
        messages.expected.clear();
    });

    session.QueryKind = QStringLiteral("B");
    const struct {
        Window window;
        int mode;
        bool sent;
        const char* name;
    } windowShots[] = {
        {Window::FrmContAbrirE, 1, true, "FrmContAbrirE"},
        {Window::FrmConsultas, 1, false, "FrmConsultas"},
        {Window::frmAcercade, 1, false, "frmAcercade"},
        {Window::frmTransferencia, 0, false, "frmTransferencia"},
    };
    for (const auto& s : windowShots) {
        session.OperationMode = s.mode;
        session.SentMode = s.sent;
        const QString name = QLatin1String(s.name);
        shots.open(s.window, name, [&](QWidget& w) { shots.save(w, name); });
    }

    // the registered list, and the record of the changes of the declaration it shows
    session.OperationMode = 1;
    session.SentMode = false;
    shots.open(Window::FrmContAbrir, QStringLiteral("FrmContAbrir"), [&](QWidget& list) {
        shots.save(list, QStringLiteral("FrmContAbrir"));
        shots.over(
            list, QStringLiteral("FrmHistorial"),
            [&] { shots.click(list, "CmdHistorial", QStringLiteral("FrmContAbrir")); },
            [&](QWidget& history) { shots.save(history, QStringLiteral("FrmHistorial")); });
    });
    // the print window, and its preview: the range of pages, then the viewer
    session.OperationMode = 0;
    shots.open(Window::frmImprimir, QStringLiteral("frmImprimir"), [&](QWidget& print) {
        shots.save(print, QStringLiteral("frmImprimir"));
        shots.over(
            print, QStringLiteral("frmImpxPag"),
            [&] { shots.click(print, "CmdImprimir0", QStringLiteral("frmImprimir")); },
            [&](QWidget& range) {
                // every page of the declaration, as the user types the range
                auto* count = range.findChild<QLineEdit*>(QStringLiteral("txtTotPaginas"));
                auto* from = range.findChild<QLineEdit*>(QStringLiteral("txtPagDesde"));
                auto* to = range.findChild<QLineEdit*>(QStringLiteral("txtPagHasta"));
                if (count == nullptr || from == nullptr || to == nullptr)
                    return shots.fail(QStringLiteral("frmImpxPag"), QStringLiteral("has no range"));
                from->setText(QStringLiteral("1"));
                to->setText(count->text().trimmed());
                shots.save(range, QStringLiteral("frmImpxPag"));
                shots.over(
                    range, QStringLiteral("frmPreview"),
                    [&] { shots.click(range, "cmdAccion0", QStringLiteral("frmImpxPag")); },
                    [&](QWidget& viewer) { shots.save(viewer, QStringLiteral("frmPreview")); });
            });
    });
    if (shots.failed())
        return 1;
    QTextStream(stdout) << "helpshots: " << shots.saved() << " pictures in " << folder << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ret::silenceToolkitLog();
    // drawn in memory: no display is needed, and none is touched
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // the windows are the main program's, and say so where they name the program
    QCoreApplication::setApplicationName(QStringLiteral("retdecl"));
    const std::unique_ptr<QTranslator> texts = ret::installSpanishTexts();
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: helpshots <folder>\n";
        return 2;
    }
    ret::HeadlessMessages messages;
    return ret::runGuarded(messages, 1, [&] { return run(app.arguments().at(1)); });
}
