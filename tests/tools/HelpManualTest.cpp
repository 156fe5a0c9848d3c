// The printable manual as the installer lays it out beside the pages: every page, in the order
// of the contents page, each sheet's foot naming its page and numbering the sheets.
#include "tools/retsetup/HelpPages.h"

#include "common/Configuration.h"
#include "common/HelpBook.h"
#include "common/HelpIndex.h"

#include "tests/support/TempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace ret;

namespace {

class HelpManualTest : public test::TempDirTest {};

// The sheets' text, as a reader copies it out ("fi" as two letters, not the font's one glyph).
QStringList sheetsOf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList sheets = QString::fromUtf8(p.readAllStandardOutput())
                             .normalized(QString::NormalizationForm_KC)
                             .split(QLatin1Char('\f'));
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast();
    return sheets;
}

} // namespace

TEST_F(HelpManualTest, TheManualHoldsEveryPageInTheOrderOfTheContents) {
    const QString folder = path("0947/ayuda");
    ASSERT_FALSE(setup::installHelpPages(folder).has_value());
    const QString manual = joinPath(folder, QStringLiteral("manual.pdf"));
    ASSERT_TRUE(QFileInfo(manual).size() > 0);

    const HelpBook book(folder);
    QStringList expected;
    for (const QString& page : pagesInContentsOrder(folder))
        expected << book.title(page).normalized(QString::NormalizationForm_KC);
    ASSERT_GT(expected.size(), 10);

    static const QRegularExpression foot(QStringLiteral("^\\s*(.*\\S)\\s+(\\d+)\\s*$"));
    QStringList pages;
    int sheet = 0;
    for (const QString& text : sheetsOf(manual)) {
        ++sheet;
        QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        ASSERT_FALSE(lines.isEmpty()) << "sheet " << sheet;
        const QRegularExpressionMatch m = foot.match(lines.last());
        ASSERT_TRUE(m.hasMatch()) << lines.last().toStdString();
        EXPECT_EQ(m.captured(2).toInt(), sheet);
        if (pages.isEmpty() || pages.last() != m.captured(1))
            pages << m.captured(1);
        if (sheet == 1) // the contents page's heading on the first sheet, not only its foot
            EXPECT_EQ(text.count(expected.first()), 2);
    }
    EXPECT_EQ(pages, expected);
}
