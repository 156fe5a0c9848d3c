/*
 * Shows a DeclarationList in a table dialog and routes every user action back to it. The
 * constructor builds the widgets, sizes and centres the window, loads the list and then shows its
 * rows, while the grid reads the list through a GridModel. The action button, a double-click,
 * Enter and header clicks each go to the list first and then to showRows. showRows reloads the
 * model and puts the grid's current row where the list says. The showing_ flag keeps that
 * repositioning from being written back to the list as if the user had moved.
 */
#include "app/widgets/DeclarationListDialog.h"

#include "common/widgets/FormHelpers.h"
#include "common/widgets/HelpKey.h"
#include "common/widgets/WaitCursor.h"
#include "reports/widgets/ExportFileDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ret {
namespace {

// The widest text of each column of the lists: RUCs of 11 digits, periods "mm/yyyy", order
// numbers of 10 digits, dates, control numbers of 8 digits, one-digit states.
WidestTexts widestTexts(ListKind kind) {
    // The widest text for a column of n digits is a string of n zeros: digits(11) is
    // "00000000000", for an 11-digit RUC.
    const auto digits = [](int n) { return QString(n, QLatin1Char('0')); };
    WidestTexts widest{{DeclarationList::Ruc, digits(11)},
                       {DeclarationList::Period, QStringLiteral("00/0000")},
                       {DeclarationList::Form, QStringLiteral("0947")}};
    // The registered list sizes only RUC, period and form from these texts; the sent list also
    // sizes order number, sent date and control number.
    if (kind == ListKind::Registered)
        return widest;
    widest[DeclarationList::OrderNumber] = digits(10);
    widest[DeclarationList::SentDate] = QStringLiteral("00/00/0000");
    widest[DeclarationList::ControlNumber] = digits(8);
    return widest;
}

} // namespace

// list_ is built before model_ because the header declares it first, so the model is given a list
// that already exists.
DeclarationListDialog::DeclarationListDialog(Session& session, ListKind kind, const QWidget* main,
                                             QWidget* parent)
    : QDialog(parent), list_(session, kind), model_(list_) {
    setHelpTopic(this, list_.helpContext());
    // The wait cursor stays until the constructor returns, covering the build and the list's load.
    WaitCursor wait;
    build();
    const QSize size = list_.sizeTwips();
    setSizeTwips(*this, size.width(), size.height());
    CentraFormulario(main, *this);
    // The list is loaded only after build, so showRows finds the grid and its selection model
    // ready.
    list_.load();
    showRows();
}

void DeclarationListDialog::build() {
    const DeclarationList::Captions c = list_.captions();
    setWindowTitle(c.window);
    workButtonsFromKeyboard(*this);

    label_ = new QLabel(c.label, this);
    label_->setObjectName(QStringLiteral("Label1"));
    frame_ = new QGroupBox(c.frame, this);
    frame_->setObjectName(QStringLiteral("Frame1"));

    // The grid sits in the frame and reads its cells from model_.
    grid_ = newListGrid(frame_, QStringLiteral("grdContrib"), model_);
    // Key presses on the grid reach eventFilter before the grid acts on them.
    grid_->installEventFilter(this);
    const auto& columns = list_.columns();
    // Column i of the grid is column i of the list, so each column is hidden or shown as the
    // list's columns say.
    for (size_t i = 0; i < columns.size(); ++i)
        grid_->setColumnHidden(int(i), columns[i].hidden);
    fitColumns(*grid_, DeclarationList::Name, widestTexts(list_.kind()));

    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(4, 4, 4, 4); // the grid's columns take the room
    frameLayout->addWidget(grid_);

    action_ = new QPushButton(c.action, this);
    action_->setObjectName(QStringLiteral("CmdOpciones0"));
    history_ = new QPushButton(QStringLiteral("&Historial..."), this);
    history_->setObjectName(QStringLiteral("CmdHistorial"));
    exportDeclaration_ = new QPushButton(QStringLiteral("E&xportar..."), this);
    exportDeclaration_->setObjectName(QStringLiteral("CmdExportar"));
    exportList_ = new QPushButton(QStringLiteral("Exportar &lista..."), this);
    exportList_->setObjectName(QStringLiteral("CmdExportarLista"));
    exit_ = new QPushButton(QStringLiteral("&Salir"), this);
    exit_->setObjectName(QStringLiteral("CmdOpciones1"));
    for (QPushButton* b : {action_, history_, exportDeclaration_, exportList_, exit_})
        b->setAutoDefault(false); // Enter in the grid is the grid's own

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(history_);
    buttons->addWidget(exportDeclaration_);
    buttons->addWidget(exportList_);
    buttons->addStretch();
    buttons->addWidget(action_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(frame_);
    layout->addLayout(buttons);

    connect(action_, &QPushButton::clicked, this, &DeclarationListDialog::act);
    connect(exit_, &QPushButton::clicked, this, &DeclarationListDialog::reject);
    connect(history_, &QPushButton::clicked, this, [this] { list_.historial(); });
    connect(exportDeclaration_, &QPushButton::clicked, this, [this] {
        // Without a current row there is no declaration to export, so no file is asked for.
        if (list_.currentRow() < 0)
            return;
        const QString file = reports::chooseExportFile(this, list_.exportName());
        WaitCursor wait;
        list_.exportar(file);
    });
    connect(exportList_, &QPushButton::clicked, this, [this] {
        // The list export needs no current row, because it writes the whole list.
        const QString file = reports::chooseExportFile(this, list_.listExportName());
        WaitCursor wait;
        list_.exportarLista(file);
    });
    // A double-click does what the action button and Enter do.
    connect(grid_, &QTableView::doubleClicked, this, &DeclarationListDialog::act);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only moves made by the user change the list's row. While showRows repositions
                // the grid, showing_ is set and the change is ignored.
                if (!showing_ && current.isValid())
                    list_.setCurrentRow(current.row());
            });
    // Only the registered list sorts by a clicked column header; the sent list's headers stay
    // unclickable.
    if (list_.kind() == ListKind::Registered) {
        grid_->horizontalHeader()->setSectionsClickable(true);
        connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &DeclarationListDialog::sortBy);
    }
}

void DeclarationListDialog::reject() {
    // The list is closed and the model reloaded before the dialog itself is rejected.
    list_.close();
    model_.reload();
    QDialog::reject();
}

bool DeclarationListDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid are filtered, and a true result from handleGridKey consumes the
    // key.
    if (watched == grid_ && event->type() == QEvent::KeyPress)
        return handleGridKey(static_cast<const QKeyEvent&>(*event));
    return QDialog::eventFilter(watched, event);
}

bool DeclarationListDialog::handleGridKey(const QKeyEvent& key) {
    // Enter or Return acts on the current row in either list, and the key is consumed.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        act();
        return true;
    }
    // the registered grid takes no typed character (no search by the first letters); moving
    // through the rows stays
    if (list_.kind() != ListKind::Registered)
        return false;
    const QString text = key.text();
    // A key is swallowed when it types a printable character or is Backspace. Typing "a" is
    // dropped, while Down or Page Up carry no printable text, so they reach the grid and move it
    // as usual.
    return !text.isEmpty() && (text.at(0).isPrint() || key.key() == Qt::Key_Backspace);
}

void DeclarationListDialog::act() {
    // The action can change the list's rows or its current row, so the grid is redrawn from the
    // list afterwards.
    list_.act();
    showRows();
}

void DeclarationListDialog::sortBy(int column) {
    WaitCursor wait;
    // The list reorders its rows by the clicked column; showRows then shows them with the list's
    // current row selected.
    list_.headerClicked(column);
    showRows();
}

void DeclarationListDialog::showRows() {
    // This is set while the grid is repositioned, so currentRowChanged does not send the row back
    // to the list.
    showing_ = true;
    model_.reload();
    grid_->setEnabled(list_.gridEnabled());
    const int row = list_.currentRow();
    // A negative row means the list has no current row, and the grid's selection is left as the
    // reload leaves it.
    if (row >= 0)
        grid_->setCurrentIndex(model_.index(row, 0));
    showing_ = false;
    // Focus goes to the grid only when it is enabled, since a disabled widget cannot take focus.
    if (list_.gridEnabled())
        grid_->setFocus();
}

} // namespace ret
