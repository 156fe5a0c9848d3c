/*
 * Shows the frmImprimir model as a dialog: option radio buttons, a grid over the model's rows
 * through a GridModel, and the Exportar, Preliminar, Imprimir and Salir buttons. Each button hands
 * its work to the model. showRows then reloads the grid and puts the cursor on the model's current
 * row. The showing_ flag keeps those repositionings from reaching the model as if the user had
 * moved.
 */
#include "reports/widgets/frmImprimirDialog.h"

#include "common/Session.h"
#include "common/WindowPlacement.h"
#include "common/widgets/FormHelpers.h"
#include "common/widgets/HelpKey.h"
#include "common/widgets/WaitCursor.h"
#include "common/widgets/WidgetWindows.h"
#include "reports/widgets/ExportFileDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ret::reports {
namespace {

// The widest text of each shown column: RUCs of 11 digits, periods "mm/yyyy", order numbers of
// 10 digits, dates, control numbers of 8 digits, "NO" and "SI".
WidestTexts widestTexts() {
    const auto digits = [](int n) { return QString(n, QLatin1Char('0')); };
    return {{frmImprimir::Ruc, digits(11)},
            {frmImprimir::Periodof, QStringLiteral("00/0000")},
            {frmImprimir::Formulario, QStringLiteral("0947")},
            {frmImprimir::Norden, digits(10)},
            {frmImprimir::FecEnv, QStringLiteral("00/00/0000")},
            {frmImprimir::Control, digits(8)},
            {frmImprimir::Rectifica, QStringLiteral("NO")}};
}

} // namespace

// Members are built in declaration order: screens_ exists before model_ takes it, and model_
// exists before gridModel_ wraps it.
frmImprimirDialog::frmImprimirDialog(Session& session, const QWidget* main, QWidget* parent)
    : QDialog(parent), session_(session), screens_(session, this), model_(session, screens_),
      gridModel_(model_) {
    setHelpTopic(this, model_.helpTopic());
    build();
    setSizeTwips(*this, 9900, 5200); // the shown columns fit without scrolling
    CentraFormulario(main, *this);
    {
        // The wait cursor covers only the first read of the list; showRows runs after it is
        // restored.
        WaitCursor wait;
        model_.load();
    }
    showRows();
}

QPushButton* frmImprimirDialog::button(int index) const {
    return buttons_[index];
}

void frmImprimirDialog::build() {
    setWindowTitle(model_.caption());
    workButtonsFromKeyboard(*this);

    auto* options = new QGroupBox(QStringLiteral("Opciones"), this);
    options->setObjectName(QStringLiteral("Frame1"));
    declaracion_ = new QRadioButton(QStringLiteral("Declaración"), options);
    declaracion_->setObjectName(QStringLiteral("OptImp0"));
    declaracion_->setChecked(true);
    anexos_ = new QRadioButton(QStringLiteral("Anexos"), options);
    anexos_->setObjectName(QStringLiteral("OptImp1"));
    auto* optionLayout = new QHBoxLayout(options);
    optionLayout->addWidget(declaracion_);
    optionLayout->addWidget(anexos_);
    optionLayout->addStretch();
    // With only two radio buttons in the group, the first one's toggled signal is enough to tell
    // which option is on.
    connect(declaracion_, &QRadioButton::toggled, this, [this](bool on) {
        model_.setOption(on ? frmImprimir::Declaracion : frmImprimir::Anexos);
    });

    auto* list = new QGroupBox(model_.frameCaption(), this);
    list->setObjectName(QStringLiteral("Frame2"));
    grid_ = newListGrid(list, QStringLiteral("grdContrib"), gridModel_);
    // Key presses in the grid pass through eventFilter, which turns Enter into a preview.
    grid_->installEventFilter(this);
    const auto& columns = model_.columns();
    for (size_t i = 0; i < columns.size(); ++i)
        grid_->setColumnHidden(int(i), columns[i].hidden);
    // the name takes what the other columns leave, so that every one is read without scrolling
    fitColumns(*grid_, frmImprimir::Nombre, widestTexts());
    // In sent mode the grid gets the sent list's minimum width, converted from twips to pixels.
    if (session().SentMode)
        grid_->setMinimumWidth(twipsToPixels(frmImprimir::kSentGridWidthTwips, 0).width());
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(grid_);
    connect(grid_, &QTableView::doubleClicked, this, &frmImprimirDialog::preliminar);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Moves made by showRows are not passed on to the model, and neither is an invalid
                // index.
                if (!showing_ && current.isValid())
                    model_.setCurrentRow(current.row());
            });

    const char* captions[] = {"&Preliminar", "&Imprimir", "&Salir"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    exportButton_ = new QPushButton(QStringLiteral("E&xportar..."), this);
    exportButton_->setObjectName(QStringLiteral("CmdExportar"));
    exportButton_->setAutoDefault(false);
    buttons->addWidget(exportButton_);
    connect(exportButton_, &QPushButton::clicked, this, &frmImprimirDialog::exportar);
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        buttons_[i]->setObjectName(QStringLiteral("CmdImprimir%1").arg(i));
        buttons_[i]->setAutoDefault(false); // Enter in the grid is the grid's own
        buttons->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QPushButton::clicked, this, &frmImprimirDialog::preliminar);
    connect(buttons_[1], &QPushButton::clicked, this, &frmImprimirDialog::imprimir);
    // Salir goes through reject, so Salir and Escape both close the model before the dialog
    // closes.
    connect(buttons_[2], &QPushButton::clicked, this, &frmImprimirDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(list);
    layout->addLayout(buttons);
}

Session& frmImprimirDialog::session() const {
    return session_;
}

void frmImprimirDialog::preliminar() {
    model_.preliminar();
    showRows();
}

void frmImprimirDialog::imprimir() {
    model_.imprimir();
    showRows();
}

void frmImprimirDialog::exportar() {
    // Without a current row there is nothing to export, so no file dialog opens.
    if (model_.currentRow() < 0)
        return;
    const QString file = chooseExportFile(this, model_.exportName());
    if (file.isEmpty())
        return;
    WaitCursor wait;
    // The model asks about replacing an existing file and shows its own messages; this dialog only
    // supplies the name.
    model_.exportar(file);
}

void frmImprimirDialog::reject() {
    // The model closes first, and the grid is reloaded from what the model then holds before the
    // dialog goes away.
    model_.close();
    gridModel_.reload();
    QDialog::reject();
}

bool frmImprimirDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter both preview. The event is consumed, so no button and no grid handler
        // also gets it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            preliminar();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmImprimirDialog::showRows() {
    // showing_ stays set through both the reload and the repositioning, since either can emit
    // currentRowChanged.
    showing_ = true;
    gridModel_.reload();
    grid_->setEnabled(model_.gridEnabled());
    // A negative current row means none, so the grid's cursor stays where the reload left it.
    if (const int row = model_.currentRow(); row >= 0)
        grid_->setCurrentIndex(gridModel_.index(row, 0));
    showing_ = false;
    // Focus goes to the grid only when it is enabled; an empty list leaves it disabled.
    if (model_.gridEnabled())
        grid_->setFocus();
}

void registerReportWindows(WidgetWindows& windows, Session& session) {
    // The factory keeps pointers to the window opener and the session, so both must outlive the
    // registration.
    WidgetWindows* w = &windows;
    Session* s = &session;
    windows.registerWindow(Window::frmImprimir, [w, s](QWidget* parent) {
        return std::make_unique<frmImprimirDialog>(*s, w->mainWindow(), parent);
    });
}

} // namespace ret::reports
