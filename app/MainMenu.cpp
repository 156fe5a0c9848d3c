/*
 * Turns the main window's menu and toolbar commands into session state and window openings. Each
 * declaration command writes OperationMode and SentMode into the session and then opens the window
 * that reads them; DeclarationList takes the mode when it is constructed. Ending the program and
 * choosing a backup file go through MainMenuHooks, and the database goes through MainProgram.
 * Backup, restore and help report their outcome through the session's message sink.
 */
#include "app/MainMenu.h"

#include "app/BanksQuery.h"
#include "app/MainProgram.h"
#include "common/Backup.h"
#include "common/HelpBook.h"
#include "common/Messages.h"
#include "common/Windows.h"

namespace ret {

MainMenu::MainMenu(MainProgram& program, MainMenuHooks hooks)
    : program_(program), hooks_(std::move(hooks)) {}

void MainMenu::nueva() {
    // Mode 0 goes straight to the declaration window, not to a list.
    open(0, false, Window::Frm947);
}

void MainMenu::modificar() {
    open(1, false, Window::FrmContAbrir);
}

void MainMenu::eliminar() {
    open(3, false, Window::FrmContAbrir);
}

void MainMenu::imprimir() {
    print(false);
}

void MainMenu::salir() {
    // The database closes before the hook ends the program; unlike the toolbar's exit, this leaves
    // the field rules in place.
    program_.closeDatabase();
    hooks_.endProgram();
}

void MainMenu::registrarNumeroOrden() {
    open(1, true, Window::FrmContAbrirE);
}

void MainMenu::eliminarEnviada() {
    open(3, true, Window::FrmContAbrirE);
}

void MainMenu::imprimirEnviada() {
    print(true);
}

void MainMenu::copiaDeSeguridad() {
    Session& s = program_.session();
    const BackupTold told = makeBackup(*s.db, s.config);
    // The icon is Information when the backup was made and Critical otherwise, with makeBackup's
    // text in either case.
    s.messages->inform(told.made ? MsgIcon::Information : MsgIcon::Critical, told.text,
                       kBackupTitle);
}

void MainMenu::restaurarCopia() {
    Session& s = program_.session();
    // Without a chooseBackup hook no file is chosen and nothing happens; an empty choice or a No
    // answer also stops before the database is closed.
    const QString file =
        hooks_.chooseBackup ? hooks_.chooseBackup(backupFolder(s.config)) : QString();
    if (file.isEmpty())
        return;
    if (!s.messages->askYesNo(MsgIcon::Question, restoreQuestion(file), kRestoreTitle,
                              MsgAnswer::No))
        return;
    const MainProgram::Restored r = program_.restore(file);
    // A database that could not be opened again ends the program, and no restore outcome is told.
    if (!r.reopened) {
        hooks_.endProgram();
        return;
    }
    s.messages->inform(r.restored ? MsgIcon::Information : MsgIcon::Critical, r.text,
                       kRestoreTitle);
}

void MainMenu::bancos() {
    Session& s = program_.session();
    s.QueryKind = kBanksQueryKind;
    s.windows->open(Window::FrmConsultas);
}

void MainMenu::MostrarHelp() {
    Session& s = program_.session();
    const QString folder = helpFolder(s.config);
    if (!HelpBook(folder).available()) {
        tellHelpMissing(helpMissingText(folder));
        return;
    }
    s.windows->openHelp(kHelpContents);
}

void MainMenu::acercaDe() {
    program_.session().windows->open(Window::frmAcercade);
}

void MainMenu::toolbarButton(int index) {
    switch (index) {
    // Indexes 1 to 5 and 7 reach declaration commands and the toolbar's exit, and 10 reaches the
    // help; 6, 8, 9 and any other index do nothing.
    case 1:
        nueva();
        break;
    case 2:
        modificar();
        break;
    case 3:
        eliminar();
        break;
    case 4:
        imprimir();
        break;
    case 5:
        salirToolbar();
        break;
    case 7:
        registrarNumeroOrden();
        break;
    case 10:
        MostrarHelp();
        break;
    default:
        break; // 6, 8 and 9 are separators
    }
}

void MainMenu::clientAreaMouseMove() {
    Session& s = program_.session();
    // Returns early when the name is already empty, so repeated mouse moves do not rewrite the
    // status bar each time.
    if (s.status.name.isEmpty())
        return;
    StatusTexts t = s.status;
    t.name.clear();
    s.setStatus(t);
}

void MainMenu::open(int operationMode, bool sentMode, Window window) {
    Session& s = program_.session();
    // Both values are set before the window opens, because the opened window takes them when it is
    // built.
    s.OperationMode = operationMode;
    s.SentMode = sentMode;
    s.windows->open(window);
}

void MainMenu::print(bool sentMode) {
    // the print selection sets its own operation mode
    Session& s = program_.session();
    s.SentMode = sentMode;
    s.windows->open(Window::frmImprimir);
}

void MainMenu::salirToolbar() {
    // The toolbar's exit also releases the field rules, which salir leaves in place.
    program_.closeDatabase();
    program_.releaseFieldRules();
    hooks_.endProgram();
}

void MainMenu::tellHelpMissing(const QString& text) {
    program_.session().messages->inform(MsgIcon::Exclamation, text, kMainCaption);
}

} // namespace ret
