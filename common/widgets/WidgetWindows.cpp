#include "common/widgets/WidgetWindows.h"

#include "common/HelpBook.h"
#include "common/Messages.h"
#include "common/widgets/HelpKey.h"
#include "common/widgets/HelpWindow.h"
#include "common/widgets/WaitCursor.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

namespace ret {

namespace {

// The help opens to the right of the main window when the screen has room for it there, so
// that the window it explains stays in view.
void placeBeside(QWidget& help, const QWidget* main) {
    if (main == nullptr || main->screen() == nullptr)
        return;
    const QRect room = main->screen()->availableGeometry();
    const QRect frame = main->frameGeometry();
    const int left = frame.right() + 1;
    if (room.right() - left >= 500)
        help.setGeometry(left, frame.top(), qMin(help.width(), room.right() - left), help.height());
}

} // namespace

int execBesideHelp(QDialog& dialog) {
    if (dialog.parentWidget() != nullptr)
        dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

WidgetWindows::~WidgetWindows() {
    delete help_.data();
}

void WidgetWindows::registerWindow(Window window, Factory factory) {
    factories_[window] = std::move(factory);
}

void WidgetWindows::open(Window window) {
    const auto found = factories_.find(window);
    if (found == factories_.end()) {
        messages_.inform(MsgIcon::Information, kWindowNotAvailable, windowTitle(window));
        return;
    }
    std::unique_ptr<QDialog> dialog;
    {
        WaitCursor wait;
        dialog = found->second(activeWindow());
    }
    if (!dialog)
        return;
    if (helpTopicOf(dialog.get()) < 0)
        setHelpTopic(dialog.get(), helpTopic(window));
    bindHelpKey(dialog.get(), *this);
    execBesideHelp(*dialog);
}

void WidgetWindows::openHelp(int topic) {
    const QString folder = helpFolder_ ? helpFolder_() : QString();
    if (!HelpBook(folder).available()) {
        messages_.inform(MsgIcon::Exclamation, helpMissingText(folder), kHelpCaption);
        return;
    }
    // one help window: F1 again shows the topic in it; another folder (a new configuration)
    // is another book
    if (help_ && help_->book().folder() != folder)
        delete help_.data();
    if (help_) {
        help_->showTopic(topic);
    } else {
        // no parent: a window modal to its parent would block a help that belongs to it
        help_ = new HelpWindow(folder, topic);
        help_->setAttribute(Qt::WA_DeleteOnClose, false);
        bindHelpKey(help_, *this);
        placeBeside(*help_, main_);
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

HelpWindow* WidgetWindows::helpWindow() const {
    return help_.data();
}

QWidget* WidgetWindows::activeWindow() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // the windows belong to the module's windows, never to the help beside them
    if (QWidget* active = QApplication::activeWindow(); active && active != help_)
        return active;
    return main_;
}

QString windowTitle(Window window) {
    switch (window) {
    case Window::Frm947:
        return QStringLiteral("0947 Agentes de Retención");
    case Window::FrmContAbrir:
        return QStringLiteral("Declaraciones Registradas");
    case Window::FrmContAbrirE:
        return QStringLiteral("Declaraciones Enviadas");
    case Window::FrmConsultas:
        return QStringLiteral("Bancos");
    case Window::frmAcercade:
        return QStringLiteral("Acerca de Velkar ");
    case Window::frmImprimir:
        return QStringLiteral("Imprimir");
    case Window::FrmAgeRet:
        return QStringLiteral("Información del Sujeto de Retención");
    case Window::FrmDetAgeRet:
        return QStringLiteral("Detalle de la Retención");
    case Window::frmRetDet:
        return QStringLiteral("0947 - Detalle del Comprobante de Pago Involucrado");
    case Window::frmTransferencia:
        return QStringLiteral("Importar");
    case Window::FrmConsist:
        return QStringLiteral("Inconsistencias detectadas");
    case Window::FrmHistorial:
        return QStringLiteral("Historial de cambios");
    }
    return {};
}

} // namespace ret
