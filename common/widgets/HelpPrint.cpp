/*
 * Lays help pages out on a paged device and wraps that into an in-memory A4 PDF. paintHelpPages
 * reads the folder's style sheet once. For each page it builds a rich-text document laid out
 * against the device, cuts it into sheet-high slices, and paints each slice with a foot carrying
 * the page's title and a sheet number that runs on across pages. helpPagesPdf points a PDF writer
 * at a buffer, sets its page layout and calls paintHelpPages.
 */
#include "common/widgets/HelpPrint.h"

#include "common/Configuration.h"
#include "common/HelpBook.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace ret {
namespace {

// An empty string when the file cannot be opened, so the pages are drawn without the folder's
// styles.
QString styleSheet(const QString& folder) {
    QFile css(joinPath(folder, QStringLiteral("ayuda.css")));
    return css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString();
}

// The pictures a page names, given to the document itself: a document that is not a
// browser's finds no file by a relative name.
void addPictures(QTextDocument& doc, const QString& folder, const QString& html) {
    // Static, so it is compiled once. It captures only a double-quoted src value: in <img
    // class="a" src="x.png">, group 1 is x.png.
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*\\bsrc\\s*=\\s*\"([^\"]+)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        const QImage picture(joinPath(folder, name));
        // A picture that cannot be loaded is left out, and the page is still drawn.
        if (!picture.isNull())
            doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    }
}

void paintFoot(QPainter& painter, const QRectF& foot, const QString& title, int sheet) {
    // Saved and restored so the smaller grey font does not carry over into the next sheet's text.
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(Qt::darkGray);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, title);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1").arg(sheet));
    painter.restore();
}

} // namespace

bool paintHelpPages(const QString& folder, const QStringList& pages, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QString css = styleSheet(folder);
    const HelpBook book(folder);
    // the foot's line below the text, in the device's units
    const qreal footHeight = device.logicalDpiY() * 0.3;
    const QSizeF text(device.width(), device.height() - footHeight);
    int sheet = 0;
    for (const QString& page : pages) {
        const QString html = readHelpPage(joinPath(folder, page));
        QTextDocument doc;
        // the fonts measured as the device draws them, not as the screen would
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDefaultStyleSheet(css);
        addPictures(doc, folder, html);
        doc.setHtml(html);
        // The document paginates to the text area, so pageCount() is the number of sheets this
        // help page fills.
        doc.setPageSize(text);
        const QString title = book.title(page);
        for (int i = 0; i < doc.pageCount(); ++i) {
            // The device opens with one sheet ready, so a new one is asked for only from the
            // second sheet on; each help page therefore starts on a sheet of its own.
            if (sheet > 0 && !device.newPage())
                return false;
            ++sheet;
            const QRectF shown(0, i * text.height(), text.width(), text.height());
            painter.save();
            // Shifting up by the slice's top draws slice i at the sheet's top. With a text height
            // of 3000, i = 2 draws y 6000 to 9000.
            painter.translate(0, -shown.top());
            doc.drawContents(&painter, shown);
            painter.restore();
            paintFoot(painter, QRectF(0, text.height(), text.width(), footHeight), title, sheet);
        }
    }
    return painter.end();
}

QByteArray helpPagesPdf(const QString& folder, const QStringList& pages, const QString& title) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("0947 Agentes de Retención"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter));
        // A painting failure yields an empty array, which callers take as "could not be made".
        if (!paintHelpPages(folder, pages, pdf))
            return {};
    }
    return out.data();
}

} // namespace ret
