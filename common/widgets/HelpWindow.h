#pragma once

#include "common/HelpBook.h"
#include "common/HelpIndex.h"
#include "common/WholeFile.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace ret {

inline const QString kHelpCaption = QStringLiteral("Ayuda - 0947 Agentes de Retención");

// The help window: the module's pages in a browser of their own, with contents, back and
// forward, an A-Z index, a search over every page, and the page printed or saved as PDF. It is
// a window of its own beside the module's windows, never over them: no parent, so that the
// windows that are modal to their own parent do not block it. What it shows is the book's;
// this draws it.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    HelpWindow(const QString& folder, int topic, QWidget* parent = nullptr);

    const HelpBook& book() const { return book_; }
    QTextBrowser* browser() const { return browser_; }
    const QList<HelpIndexEntry>& index() const { return index_; }

    void showTopic(int topic);
    // Shows the index's entry: its anchor, or the page with the keyword marked.
    void showEntry(const HelpIndexEntry& entry);
    // Searches every page, shows the page shown if it has the words or else the first page
    // found, and marks the words' first place in it.
    void search(const QString& words);
    // The text marked in the page shown.
    QString marked() const;

    // The page shown as a PDF file, written whole; why not, when it could not be.
    std::optional<FileWriteError> savePdfTo(const QString& path);

private:
    void build();
    QWidget* buildIndex();
    void fillIndex();
    void followLink(const QUrl& url);
    void search();
    void showPage();
    void mark(const QString& words);
    void print();
    void chooseAndSavePdf();
    void tellNotSaved(const FileWriteError& failed);
    void findInIndex(const QString& typed);

    HelpBook book_;
    QList<HelpIndexEntry> index_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QLineEdit* words_ = nullptr;
    QListWidget* hits_ = nullptr;
    QTabWidget* side_ = nullptr;
    QLineEdit* indexWords_ = nullptr;
    QListWidget* indexList_ = nullptr;
};

} // namespace ret
