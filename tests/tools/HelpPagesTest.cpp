#include "tools/retsetup/HelpPages.h"

#include "common/HelpBook.h"
#include "common/Lookups.h"
#include "common/Windows.h"
#include "import/ImportCodes.h"
#include "import/ImportFields.h"
#include "tools/helpgen/CodeTable.h"

#include "tests/support/SampleEnvironment.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <set>

using namespace ret;

namespace {

// The pages as the installer lays them out, read back from the folder.
class HelpPagesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        folder = path("0947/ayuda");
        ASSERT_FALSE(setup::installHelpPages(folder).has_value());
    }
    QString page(const QString& name) const {
        QFile f(joinPath(folder, name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString folder;
};

// Every topic a window can be on when F1 is pressed, and the task pages.
std::set<int> everyTopic() {
    std::set<int> topics = {kHelpContents,         topics::kBanks,
                            topics::kSent,         topics::kRegistered,
                            topics::kDebtTab,      topics::kIdentificationTab,
                            topics::kRetentionTab, topics::kPageRange,
                            topics::kViewer,       topics::kFirstDeclaration,
                            topics::kImportFile,   topics::kPrinting,
                            topics::kOrderNumber,  topics::kRectifying,
                            topics::kMessages,     topics::kSendCheck,
                            topics::kRateAndTotals};
    for (int w = int(Window::Frm947); w <= int(Window::FrmConsist); ++w)
        topics.insert(helpTopic(Window(w)));
    return topics;
}

struct Link {
    QString page;
    QString target;
};

QList<Link> linksOf(const QString& name, const QString& html) {
    static const QRegularExpression re(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QList<Link> out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out.append({name, it.next().captured(1)});
    return out;
}

} // namespace

TEST_F(HelpPagesTest, EveryTopicOfEveryWindowHasItsPage) {
    for (const int topic : everyTopic()) {
        SCOPED_TRACE(topic);
        HelpBook book(folder);
        ASSERT_TRUE(book.openTopic(topic));
        // a topic without its own page would land on the contents
        EXPECT_EQ(book.current(), helpPageName(topic));
    }
    // the contents lists every page there is, so that none is reachable by F1 alone
    const QString contents = page(QStringLiteral("index.html"));
    for (const QString& name : setup::helpPageNames()) {
        if (name.endsWith(QLatin1String(".html")) && name != QLatin1String("index.html")) {
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(name)))
                << name.toStdString();
        }
    }
}

TEST_F(HelpPagesTest, EveryLinkAndAnchorResolvesAndEveryPageIsWholeUtf8) {
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GE(names.size(), 20);
    int links = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(joinPath(folder, name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString html = utf8.decode(bytes);
        EXPECT_FALSE(utf8.hasError());
        EXPECT_TRUE(html.contains(QLatin1String("<meta charset=\"utf-8\">")));
        EXPECT_NE(HelpBook(folder).title(name), name) << "no <title>";
        EXPECT_TRUE(html.trimmed().endsWith(QLatin1String("</html>")));
        for (const Link& l : linksOf(name, html)) {
            ++links;
            const QUrl url(l.target);
            ASSERT_TRUE(url.isRelative()) << l.target.toStdString() << ": the help works offline";
            const QString target = url.path().isEmpty() ? name : url.path();
            const QString linked = page(target);
            EXPECT_FALSE(linked.isEmpty()) << l.target.toStdString();
            if (url.hasFragment()) {
                EXPECT_TRUE(linked.contains(QStringLiteral("id=\"%1\"").arg(url.fragment())))
                    << l.target.toStdString();
            }
        }
    }
    EXPECT_GT(links, 60);
}

// The generated table against the import's own: same codes, in the same order, with the texts
// the import shows, and every code the import's checks can leave is in it.
TEST_F(HelpPagesTest, TheImportFilePageTellsTheImportsOwnCodesAndTexts) {
    const QString html = page(QStringLiteral("1102.html"));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_FALSE(html.contains(helpgen::kMarker));
    static const QRegularExpression row(QStringLiteral(
        "<tr class=\"codigo\" "
        "id=\"c\\d{4}\"><td>(\\d{4})</td><td>[^<]*</td><td>[^<]*</td><td>(.*?)</td>"));
    QStringList codes;
    QStringList texts;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        codes << m.captured(1);
        texts << m.captured(2);
    }
    // the text is the one the import shows in the sample environment: the module's own, or the
    // sample error table's (the unknown code's text where it has no row), said to be the table's
    test::SampleEnvironment sample(test::Engine::Sqlite);
    ASSERT_EQ(sample.prepare(path("velkar"), QStringLiteral("CONTADOR")), QString());
    const std::unique_ptr<Database> db = sample.open();
    const auto& table = import::importCodes();
    ASSERT_EQ(codes.size(), qsizetype(table.size()));
    int fromTable = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString code = QLatin1String(table[i].code);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(codes[i], code);
        QString cell = QStringLiteral("<q class=\"programa\">%1</q>")
                           .arg(import::errorText(*db, code).toHtmlEscaped());
        if (import::fixedErrorText(code).isEmpty()) {
            ++fromTable;
            cell += QLatin1Char(' ') + (DescripcionError(*db, code.toInt()).isEmpty()
                                            ? helpgen::kNotInSampleTable
                                            : helpgen::kSampleTableText);
        }
        EXPECT_EQ(texts[i], cell);
    }
    EXPECT_GT(fromTable, 10);

    // a code a check leaves that the table does not list would be missing from the help
    const QSet<QString> listed(codes.begin(), codes.end());
    static const QRegularExpression literal(QStringLiteral("\"(0\\d{3})\""));
    for (const char* source : {"ImportFields.cpp", "ImportRun.cpp", "ImportFile.cpp"}) {
        QFile f(QStringLiteral(RET_SOURCE_DIR "/import/") + QLatin1String(source));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << source;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = literal.globalMatch(text); it.hasNext();) {
            const QString code = it.next().captured(1);
            EXPECT_TRUE(listed.contains(code)) << source << " leaves " << code.toStdString();
        }
    }
}

namespace {

// The pictures a page shows, by their names in capturas/.
QStringList picturesOf(const QString& html) {
    static const QRegularExpression re(QStringLiteral(
        "<p class=\"captura\"><img src=\"capturas/([^\"/]+\\.png)\" alt=\"[^\"]+\"></p>"));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

// Every window's page shows the window as the build drew it, and the installer lays each picture
// the pages name beside them: a window drawn blank, one the build no longer draws, or a picture
// the installer does not copy would each show an empty frame in the help.
TEST_F(HelpPagesTest, EveryWindowsPageShowsTheWindowAsTheBuildDrewIt) {
    // the build draws them where the installer looks for them
    EXPECT_EQ(QDir(setup::helpPicturesFolder()).canonicalPath(),
              QDir(QStringLiteral(RET_HELP_PICTURES)).canonicalPath());
    const QDir drawn(setup::helpPicturesFolder());
    ASSERT_TRUE(drawn.exists()) << drawn.path().toStdString();

    std::set<int> windowPages = {topics::kDebtTab, topics::kRetentionTab, topics::kPageRange,
                                 topics::kViewer};
    for (int w = int(Window::Frm947); w <= int(Window::FrmHistorial); ++w)
        windowPages.insert(helpTopic(Window(w)));
    QStringList shown;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QStringList pictures = picturesOf(page(name));
        shown << pictures;
        const int topic = name.section(QLatin1Char('.'), 0, 0).toInt();
        if (windowPages.count(topic) != 0 || name == QLatin1String("index.html")) {
            EXPECT_FALSE(pictures.isEmpty()) << name.toStdString() << " shows no window";
        }
    }
    shown.sort();
    EXPECT_EQ(shown, drawn.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        << "a picture drawn that no page shows, or one shown that is not drawn";

    for (const QString& name : shown) {
        SCOPED_TRACE(name.toStdString());
        QFile installed(joinPath(folder, QStringLiteral("capturas/") + name));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        QFile built(drawn.filePath(name));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly));
        const QByteArray bytes = installed.readAll();
        EXPECT_EQ(bytes, built.readAll());
        const QImage picture = QImage::fromData(bytes, "PNG");
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 200);
        EXPECT_GT(picture.height(), 100);
        // a window drawn before it was laid out is one colour, or nearly
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 3)
            for (int x = 0; x < picture.width(); x += 3)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
    }
}

// Pictures are what the installer finds: none, or a folder without them, leaves the pages
// installed without them; only the pictures are copied from the folder.
TEST_F(HelpPagesTest, PicturesThatAreNotThereLeaveThePagesWithoutThem) {
    ASSERT_TRUE(QDir().mkpath(path("dibujos")));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(path("dibujos/Frm947.png"), "PNG"));
    QFile note(path("dibujos/notas.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no es una imagen");
    note.close();
    struct Case {
        const char* pictures;
        QStringList copied;
    };
    for (const Case& c : {Case{"nada", {}}, Case{"", {}}, Case{"dibujos", {"Frm947.png"}}}) {
        SCOPED_TRACE(c.pictures);
        const QString into = path(QStringLiteral("otra/") + QLatin1String(c.pictures) + "/ayuda");
        const QString from = *c.pictures == 0 ? QString() : path(QLatin1String(c.pictures));
        ASSERT_FALSE(setup::installHelpPages(into, from).has_value());
        EXPECT_TRUE(QFileInfo::exists(joinPath(into, QStringLiteral("1020.html"))));
        EXPECT_EQ(QDir(joinPath(into, QStringLiteral("capturas"))).entryList(QDir::Files),
                  c.copied);
    }
}

// An installer without the module's folder once laid the pages wherever it was started.
TEST_F(HelpPagesTest, NoFolderWritesNothingWhereTheProgramRuns) {
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(".")));
    const auto failed = setup::installHelpPages(QString());
    QDir::setCurrent(started);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number, 76);
    EXPECT_FALSE(QFileInfo::exists(path("index.html")));
}
