/*
 * Shows the help pages in a top-level window whose navigation state lives in HelpBook, while this
 * class only draws it. Every route to a page goes through the book (follow, back, forward or
 * openTopic) and, when the book moved, through showPage. The routes are the toolbar, the A-Z
 * index, the search hits and links clicked in the browser. showPage reloads the browser from the
 * book's current path and anchor and refreshes back and forward. Index rows store an entry's
 * position in index_, and hit rows store a page name. Printing and PDF saving hand only the
 * current page to HelpPrint.
 */
#include "common/widgets/HelpWindow.h"

#include "common/Configuration.h"
#include "common/WholeFile.h"
#include "common/widgets/FormHelpers.h"
#include "common/widgets/HelpPrint.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ret {

namespace {

// Where a print goes instead of a printer when the environment says so, as for the reports.
const char* const kPrintToPdfVariable = "RET_PRINT_TO_PDF";

} // namespace

HelpWindow::HelpWindow(const QString& folder, int topic, QWidget* parent)
    : QWidget(parent, Qt::Window), book_(folder), index_(buildHelpIndex(folder)) {
    // book_ and index_ are built before this body runs, and fillIndex inside build() reads both.
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(kHelpCaption);
    // the help open beside the module does not keep it running once its main window closes
    setAttribute(Qt::WA_QuitOnClose, false);
    // build() must come before showTopic, because showPage uses browser_, back_ and forward_.
    build();
    resize(900, 650);
    showTopic(topic);
}

void HelpWindow::build() {
    auto* contents = new QPushButton(QStringLiteral("&Contenido"), this);
    contents->setObjectName(QStringLiteral("cmdContenido"));
    back_ = new QPushButton(QStringLiteral("&Atrás"), this);
    back_->setObjectName(QStringLiteral("cmdAtras"));
    forward_ = new QPushButton(QStringLiteral("A&delante"), this);
    forward_->setObjectName(QStringLiteral("cmdAdelante"));
    words_ = new QLineEdit(this);
    words_->setObjectName(QStringLiteral("txtBuscar"));
    words_->setPlaceholderText(QStringLiteral("Palabras a buscar"));
    auto* find = new QPushButton(QStringLiteral("&Buscar"), this);
    find->setObjectName(QStringLiteral("cmdBuscar"));
    auto* print = new QPushButton(QStringLiteral("&Imprimir..."), this);
    print->setObjectName(QStringLiteral("cmdImprimir"));
    auto* pdf = new QPushButton(QStringLiteral("Guardar como &PDF..."), this);
    pdf->setObjectName(QStringLiteral("cmdPdf"));
    auto* close = new QPushButton(QStringLiteral("C&errar"), this);
    close->setObjectName(QStringLiteral("cmdCerrar"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addSpacing(12);
    auto* wordsLabel = new QLabel(QStringLiteral("&Palabras:"), this);
    wordsLabel->setBuddy(words_);
    bar->addWidget(wordsLabel);
    bar->addWidget(words_, 1);
    bar->addWidget(find);
    bar->addSpacing(12);
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("pagina"));
    // the book follows the links, so that back and forward are its own and nothing leaves
    // the folder
    browser_->setOpenLinks(false);
    // the browser does not read a page's linked style sheet: the folder's is every page's
    QFile css(joinPath(book_.folder(), QStringLiteral("ayuda.css")));
    // Without the file, pages are shown unstyled.
    if (css.open(QIODevice::ReadOnly))
        browser_->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    hits_ = new QListWidget(this);
    hits_->setObjectName(QStringLiteral("lstEncontradas"));
    side_ = new QTabWidget(this);
    side_->setObjectName(QStringLiteral("panel"));
    side_->addTab(buildIndex(), QStringLiteral("Índice A-Z"));
    side_->addTab(hits_, QStringLiteral("Encontradas"));

    // Enter belongs to the field it is typed in (the search's words), never to a button
    for (QPushButton* b : {contents, back_, forward_, find, print, pdf, close}) {
        // Both flags are off, so Enter in the words field is not taken by a button. It reaches
        // returnPressed instead, which runs the search.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* split = new QSplitter(this);
    split->addWidget(side_);
    split->addWidget(browser_);
    // The browser gets three times the index pane's share of any extra width.
    split->setStretchFactor(1, 3);
    split->setSizes({240, 720}); // the index beside the page, not half of it

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    browser_->setFocus();

    connect(contents, &QPushButton::clicked, this, [this] { showTopic(kHelpContents); });
    // Only a move the book actually made redraws. showPage then refreshes whether back and forward
    // can be pressed again.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (book_.back())
            showPage();
    });
    connect(forward_, &QPushButton::clicked, this, [this] {
        if (book_.forward())
            showPage();
    });
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(words_, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(print, &QPushButton::clicked, this, &HelpWindow::print);
    connect(pdf, &QPushButton::clicked, this, &HelpWindow::chooseAndSavePdf);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // A hit's UserRole is its page name. After the jump, the words still in the search field are
    // marked.
    const auto showHit = [this](QListWidgetItem* item) {
        if (book_.follow(item->data(Qt::UserRole).toString())) {
            showPage();
            mark(words_->text());
        }
    };
    connect(hits_, &QListWidget::itemActivated, this, showHit);
    connect(hits_, &QListWidget::itemClicked, this, showHit);
}

QWidget* HelpWindow::buildIndex() {
    auto* pane = new QWidget(this);
    indexWords_ = new QLineEdit(pane);
    indexWords_->setObjectName(QStringLiteral("txtIndice"));
    indexWords_->setPlaceholderText(QStringLiteral("Escriba la palabra clave"));
    indexList_ = new QListWidget(pane);
    indexList_->setObjectName(QStringLiteral("lstIndice"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indexWords_);
    layout->addWidget(indexList_, 1);
    fillIndex();

    // Letter headings carry no UserRole, so clicking one does nothing.
    const auto showItem = [this](QListWidgetItem* item) {
        const QVariant at = item->data(Qt::UserRole);
        if (at.isValid())
            showEntry(index_[at.toInt()]);
    };
    connect(indexList_, &QListWidget::itemActivated, this, showItem);
    connect(indexList_, &QListWidget::itemClicked, this, showItem);
    connect(indexWords_, &QLineEdit::textEdited, this, &HelpWindow::findInIndex);
    // Enter in the keyword field opens the highlighted entry through the same path as activating
    // it in the list.
    connect(indexWords_, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = indexList_->currentItem())
            emit indexList_->itemActivated(item);
    });
    return pane;
}

void HelpWindow::fillIndex() {
    // A bold, unselectable heading is added whenever the letter changes. Entries Alta (A), Anexo
    // (A) and Baja (B) give the rows A, Alta, Anexo, B, Baja. This relies on index_ being grouped
    // by letter.
    QString letter;
    for (qsizetype i = 0; i < index_.size(); ++i) {
        const HelpIndexEntry& e = index_[i];
        if (e.letter != letter) {
            letter = e.letter;
            auto* head = new QListWidgetItem(letter, indexList_);
            QFont bold = head->font();
            bold.setBold(true);
            head->setFont(bold);
            head->setFlags(Qt::NoItemFlags);
        }
        // a keyword of several pages says which page each of its lines leads to
        const bool shared = (i > 0 && index_[i - 1].keyword == e.keyword) ||
                            (i + 1 < index_.size() && index_[i + 1].keyword == e.keyword);
        const QString title = book_.title(e.page);
        auto* item = new QListWidgetItem(
            shared ? QStringLiteral("%1 (%2)").arg(e.keyword, title) : e.keyword, indexList_);
        item->setToolTip(title);
        // The position in index_ is stored rather than the row, because heading rows make the two
        // differ.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

void HelpWindow::findInIndex(const QString& typed) {
    // A negative position means nothing matches, and the current selection is left where it was.
    const qsizetype at = indexEntryFor(index_, typed);
    if (at < 0)
        return;
    // The list is scanned for the row holding that position, since headings shift rows away from
    // positions.
    for (int row = 0; row < indexList_->count(); ++row) {
        QListWidgetItem* item = indexList_->item(row);
        if (item->data(Qt::UserRole).isValid() && item->data(Qt::UserRole).toInt() == at) {
            indexList_->setCurrentItem(item);
            indexList_->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::showEntry(const HelpIndexEntry& entry) {
    // An entry with an anchor becomes a link such as "alta.htm#paso2", and the book scrolls to it.
    const QString link =
        entry.anchor.isEmpty() ? entry.page : entry.page + QLatin1Char('#') + entry.anchor;
    if (!book_.follow(link))
        return;
    showPage();
    // The keyword is marked only when there is no anchor. Marking moves the cursor and would
    // scroll away from the anchor.
    if (entry.anchor.isEmpty())
        mark(entry.keyword);
}

void HelpWindow::showTopic(int topic) {
    if (book_.openTopic(topic))
        showPage();
}

void HelpWindow::followLink(const QUrl& url) {
    // the browser hands the link resolved against the page shown; the book takes it as the
    // page's own relative link, and only when it stays in the help's folder
    if (!url.isLocalFile()) {
        // A relative link is handed to the book as it stands.
        if (url.isRelative() && book_.follow(url.toString()))
            showPage();
        return;
    }
    const QFileInfo target(url.toLocalFile());
    if (target.absolutePath() != QFileInfo(book_.folder()).absoluteFilePath())
        return;
    QString link = target.fileName();
    if (url.hasFragment())
        link += QLatin1Char('#') + url.fragment();
    if (book_.follow(link))
        showPage();
}

void HelpWindow::search() {
    search(words_->text());
}

void HelpWindow::search(const QString& words) {
    // When a search is started from outside, this keeps the field showing the words searched.
    if (words_->text() != words)
        words_->setText(words);
    // Blank words return before the hit list is cleared, so the previous hits stay.
    if (words.trimmed().isEmpty())
        return;
    hits_->clear();
    const QList<HelpBook::Hit> found = book_.search(words);
    if (found.isEmpty()) {
        hits_->addItem(QStringLiteral("No se encontró ninguna página con esas palabras."));
        // The "nothing found" line is disabled, so it cannot be selected.
        hits_->item(0)->setFlags(Qt::NoItemFlags);
    }
    bool here = false;
    for (const HelpBook::Hit& hit : found) {
        auto* item = new QListWidgetItem(hit.title, hits_);
        item->setData(Qt::UserRole, hit.page);
        // Records whether the page being read is among the hits, so the reader is not moved off
        // it.
        here = here || hit.page == book_.current();
    }
    // The hits tab is brought forward even when nothing was found, so the message is seen.
    side_->setCurrentWidget(hits_);
    if (found.isEmpty())
        return;
    // the page being read when it has the words, else the first page that has them
    if (!here && book_.follow(found.first().page))
        showPage();
    mark(words);
}

void HelpWindow::mark(const QString& words) {
    // firstHit works on the document's plain text. Its start and length are then used as cursor
    // positions in the same document.
    const TextSpan span = firstHit(browser_->document()->toPlainText(), words);
    if (!span.found())
        return;
    QTextCursor cursor(browser_->document());
    cursor.setPosition(static_cast<int>(span.start));
    cursor.setPosition(static_cast<int>(span.start + span.length), QTextCursor::KeepAnchor);
    browser_->setTextCursor(cursor);
    browser_->ensureCursorVisible();
    // a background of its own, so that the mark stays when the focus goes back to the words
    QTextEdit::ExtraSelection shown;
    shown.cursor = cursor;
    shown.format.setBackground(QColor(255, 230, 120));
    // The list is replaced, so at most one mark is ever shown.
    browser_->setExtraSelections({shown});
}

QString HelpWindow::marked() const {
    const QList<QTextEdit::ExtraSelection> shown = browser_->extraSelections();
    // The text under the first extra selection, or empty when nothing is marked.
    return shown.isEmpty() ? QString() : shown.first().cursor.selectedText();
}

void HelpWindow::print() {
    if (book_.current().isEmpty())
        return;
    // When the variable names a path, the page is written there as a PDF with no dialog, and a
    // failure is reported in a message box.
    const QString toPdf = qEnvironmentVariable(kPrintToPdfVariable);
    if (!toPdf.isEmpty()) {
        if (const auto failed = savePdfTo(toPdf))
            tellNotSaved(*failed);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(book_.title(book_.current()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir la página de ayuda"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the current page is printed, not the whole help.
    if (!paintHelpPages(book_.folder(), {book_.current()}, printer))
        QMessageBox::critical(this, QStringLiteral("Imprimir"),
                              QStringLiteral("No se pudo imprimir la página de ayuda."));
}

std::optional<FileWriteError> HelpWindow::savePdfTo(const QString& path) {
    const QByteArray pdf =
        helpPagesPdf(book_.folder(), {book_.current()}, book_.title(book_.current()));
    // An empty PDF is reported as error 75 on the target path. Otherwise the result is whatever
    // writeWholeFile reports.
    if (pdf.isEmpty())
        return FileWriteError{75, QStringLiteral("Error de acceso a ruta o archivo"), path};
    return writeWholeFile(path, pdf);
}

void HelpWindow::tellNotSaved(const FileWriteError& failed) {
    QMessageBox::critical(this, QStringLiteral("Guardar como PDF"), failed.message());
}

void HelpWindow::chooseAndSavePdf() {
    if (book_.current().isEmpty())
        return;
    const QString chosen = choosePdfFile(this, book_.current());
    if (chosen.isEmpty())
        return;
    if (const auto failed = savePdfTo(chosen))
        tellNotSaved(*failed);
}

void HelpWindow::showPage() {
    // Marks belong to the old page's document and are cleared before the new one loads.
    browser_->setExtraSelections({});
    // Loading through a file URL lets relative picture names resolve against the page's own
    // folder.
    browser_->setSource(QUrl::fromLocalFile(book_.currentPath()), QTextDocument::HtmlResource);
    if (!book_.anchor().isEmpty())
        browser_->scrollToAnchor(book_.anchor());
    else
        browser_->verticalScrollBar()->setValue(0);
    back_->setEnabled(book_.canGoBack());
    forward_->setEnabled(book_.canGoForward());
}

} // namespace ret
