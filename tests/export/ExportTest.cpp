/*
 * Exports the sample declaration to xlsx and to CSV on each engine, then reads the files back
 * through `readSheets` and compares every cell with the stored rows. The fixture's `id` selects
 * either the registered declaration or, with `sent` and a correl, a sent copy. `table`, `where`
 * and `params` build the matching query from that same `id`, so each check reads the rows the
 * export should have read. Further tests cover reading in pages, file modes under any umask,
 * replacing an existing file, a full disk and an extension that is refused.
 */
#include "common/WholeFile.h"
#include "export/DeclarationSheets.h"
#include "export/ExportFile.h"
#include "tools/hub/Sending.h"

#include "tests/export/SheetReadBack.h"
#include "tests/support/FullDisk.h"
#include "tests/support/SampleDeclaration.h"
#include "tests/support/SampleEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace ret::test {
namespace {

using exporting::Replace;

const QString kRuc = QStringLiteral("20100070970");
const QString kPeriod = QStringLiteral("201007");
// The leading space lets the key filter follow a table name directly. It takes the RUC and the
// period as its two parameters.
const QString kKey = QStringLiteral(" WHERE doc_id_d = ? AND periodo = ? AND formulario = '0947'");

// The column order must match the sheet's columns. Each column's kind decides how its cell is
// compared: as text, count, amount, rate or date.
const std::vector<ColumnExpectation> kSubjectColumns = {
    {"num_doc_ret", Expect::Text},    {"des_razon", Expect::Text},
    {"des_apellido_p", Expect::Text}, {"des_apellido_m", Expect::Text},
    {"des_nombres", Expect::Text},    {"ctd_docs", Expect::Count},
    {"mto_base_rp", Expect::Amount},  {"mto_imp_rp", Expect::Amount}};
const std::vector<ColumnExpectation> kVoucherColumns = {
    {"num_doc_ret", Expect::Text},   {"num_serie_cp", Expect::Text},
    {"num_cp", Expect::Text},        {"fec_emision_cp", Expect::Date},
    {"mto_base_rp", Expect::Amount}, {"por_tasa_cr", Expect::Rate},
    {"mto_imp_rp", Expect::Amount}};
const std::vector<ColumnExpectation> kPaymentColumns = {
    {"num_doc_ret", Expect::Text},  {"num_serie_cp", Expect::Text},  {"num_cp", Expect::Text},
    {"tip_cp_det", Expect::Text},   {"num_serie_det", Expect::Text}, {"num_cp_det", Expect::Text},
    {"fec_emis_det", Expect::Date}, {"mto_cp_det", Expect::Amount}};

// Builds only the select list, and callers append FROM, WHERE and ORDER BY. For example, two
// columns give "SELECT num_doc_ret, des_razon".
QString select(const std::vector<ColumnExpectation>& columns) {
    QStringList names;
    for (const auto& c : columns)
        names << QLatin1String(c.column);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", "));
}

// The sample declaration with what a spreadsheet gets wrong most easily: a name with Ñ and
// accents, a credit note (negative, as stored), numbers and series with leading zeros, and a
// subject without a company name (null in the workbook, not an empty text).
class DeclarationExportTest : public OnEachEngine<SampleEnvironmentTest> {
protected:
    void SetUp() override {
        OnEachEngine<SampleEnvironmentTest>::SetUp();
        if (!ready())
            return;
        // The sample must be stored before the updates below, which change its subjects.
        SampleDeclaration sample(*db);
        db->execute(QString::fromUtf8("UPDATE F947RPCAB SET des_razon = 'COMPAÑÍA ÑANDÚ "
                                      "ÁÉÍÓÚ S.A.C.' WHERE num_doc_ret = '20512345671'"));
        db->execute(
            QString::fromUtf8("UPDATE F947RPCAB SET des_razon = NULL, des_apellido_p = "
                              "'PEÑA', des_nombres = 'JOSÉ \"PEPE\"; HIJO' WHERE num_doc_ret = "
                              "'10412345679'"));
        // Adds a credit note of -50.25, stored negative, whose 15-digit number '000000000000012'
        // keeps its leading zeros.
        db->execute("INSERT INTO F947RPDETDET VALUES (6, ?, ?, '0947', '20512345671', 'E001', "
                    "'00000001', '07', '0001', '000000000000012', ?, '-50.25', '000000')",
                    {kRuc, kPeriod, QDate(2010, 7, 20)});
        id.ruc = kRuc;
        id.period = kPeriod;
    }

    // Sent copies live in the tables of the same name prefixed with "H".
    QString table(const char* name) const {
        return (id.sent ? QStringLiteral("H") : QString()) + QLatin1String(name);
    }
    // For a sent copy the filter adds the correl. `params` appends it last, in the same order.
    QString where() const { return kKey + (id.sent ? QStringLiteral(" AND correl = ?") : ""); }
    QVariantList params() const {
        QVariantList p{kRuc, kPeriod};
        if (id.sent)
            p << id.correl;
        return p;
    }

    // The three detail sheets against the declaration's stored rows, every cell.
    void expectDetail(const QJsonObject& book) {
        // Each detail sheet is compared with its table, ordered by the same key columns as the
        // sheet's rows.
        expectRows(*db, sheetNamed(book, "Sujetos"),
                   select(kSubjectColumns) + " FROM " + table("F947RPCAB") + where() +
                       " ORDER BY num_doc_ret",
                   params(), kSubjectColumns);
        expectRows(*db, sheetNamed(book, QString::fromUtf8("Comprobantes de retención")),
                   select(kVoucherColumns) + " FROM " + table("F947RPDET") + where() +
                       " ORDER BY num_doc_ret, num_serie_cp, num_cp",
                   params(), kVoucherColumns);
        expectRows(*db, sheetNamed(book, "Comprobantes de pago"),
                   select(kPaymentColumns) + " FROM " + table("F947RPDETDET") + where() +
                       " ORDER BY num_doc_ret, num_serie_cp, num_cp, tip_cp_det, "
                       "num_serie_det, num_cp_det",
                   params(), kPaymentColumns);
    }

    // The value beside a label of the declaration sheet.
    static QJsonValue valueOf(const QJsonObject& sheet, const QString& label) {
        // The label is in the row's second cell and the value in its third. The first matching row
        // wins. A missing label fails the test and returns a null value.
        for (const QJsonValue& r : sheet["rows"].toArray()) {
            if (r[1]["v"].toString() == label)
                return r[2];
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }

    // Defaults to `Replace::Always`, so a test can overwrite its file without an answer being
    // scripted.
    bool exportTo(const QString& file, Replace replace = Replace::Always) {
        return exporting::exportDeclaration(*db, id, file, replace, messages);
    }

    DeclarationId id;
};

TEST_P(DeclarationExportTest, TheWorkbookHoldsEveryStoredValueWithItsType) {
    const QString file = path("decl.xlsx");
    ASSERT_TRUE(exportTo(file)) << texts().join('|').toStdString();
    const QJsonObject book = readSheets("xlsx", {file});
    QStringList names;
    for (const QJsonValue& s : book["sheets"].toArray())
        names << s["name"].toString();
    EXPECT_EQ(names, QStringList({QString::fromUtf8("Declaración"), "Sujetos",
                                  QString::fromUtf8("Comprobantes de retención"),
                                  "Comprobantes de pago"}));
    expectDetail(book);

    // the header row frozen and filtered on every sheet, and wide enough for the values
    for (const QJsonValue& s : book["sheets"].toArray()) {
        SCOPED_TRACE(s["name"].toString().toStdString());
        // "A2" freezes the header row above it.
        EXPECT_EQ(s["frozen"].toString(), "A2");
        const QString filter = s["filter"].toString();
        EXPECT_TRUE(filter.startsWith("A1:")) << filter.toStdString();
        // The filter range runs from the header to the last row, and rows includes the header. For
        // example, 4 entries give a range ending in row 4.
        EXPECT_TRUE(filter.endsWith(QString::number(s["rows"].toArray().size())))
            << filter.toStdString();
    }
    const QJsonObject payments = sheetNamed(book, "Comprobantes de pago");
    // Column F is `num_cp_det`, which holds the 15-digit number stored in SetUp.
    EXPECT_GE(payments["widths"]["F"].toDouble(), 15); // a 15-digit payment voucher number

    // every stored box with its number, label and value, numbers where the box holds one
    const QJsonObject decl = sheetNamed(book, QString::fromUtf8("Declaración"));
    std::map<QString, QJsonValue> boxes;
    const QJsonArray declRows = decl["rows"].toArray();
    EXPECT_EQ(declRows[0][0]["v"].toString(), "Casilla");
    // Row 0 is the header. Only rows whose first cell is an object carry a box code. The labelled
    // rows read by `valueOf` are not collected here.
    for (qsizetype i = 1; i < declRows.size(); ++i) {
        if (declRows[i][0].isObject())
            boxes[declRows[i][0]["v"].toString()] = declRows[i];
    }
    // Every box stored in DET must appear in the sheet, under its label, with its value compared
    // by the box's kind. Codes missing from `kinds` are compared as text.
    Cursor det = db->query("SELECT casilla, i_valor FROM DET" + kKey, {kRuc, kPeriod});
    int stored = 0;
    for (; det.next(); ++stored) {
        const QString code = det.text(0).trimmed();
        ASSERT_TRUE(boxes.count(code)) << code.toStdString();
        EXPECT_EQ(boxes[code][1]["v"].toString(), exporting::boxLabel(code.toInt()));
        static const std::map<QString, Expect> kinds = {
            {"401", Expect::Amount}, {"402", Expect::Amount}, {"403", Expect::Amount},
            {"404", Expect::Amount}, {"405", Expect::Amount}, {"410", Expect::Amount},
            {"502", Expect::Amount}, {"503", Expect::Amount}, {"511", Expect::Amount},
            {"512", Expect::Amount}, {"514", Expect::Amount}, {"501", Expect::Count},
            {"510", Expect::Count},  {"513", Expect::Count}};
        const auto kind = kinds.find(code);
        expectCell(boxes[code][2], det.text(1).trimmed(),
                   kind == kinds.end() ? Expect::Text : kind->second, code.toStdString());
    }
    // Equal counts mean the sheet has no box that DET lacks.
    EXPECT_EQ(stored, int(boxes.size()));
    EXPECT_EQ(boxes["002"][2]["v"].toString(), kRuc); // a text, as typed
    EXPECT_FALSE(boxes["500"][2]["v"].toString().isEmpty());
    // A string cell type keeps "01" from turning into the number 1.
    EXPECT_EQ(boxes["500"][2]["t"].toString(), "s"); // the modality "01", its zero kept

    EXPECT_EQ(valueOf(decl, "RUC del declarante")["v"].toString(), kRuc);
    EXPECT_EQ(valueOf(decl, QString::fromUtf8("Razón social"))["v"].toString(),
              db->scalar("SELECT nombre FROM CONT WHERE doc_id_d = ?", {kRuc})->toString());
    EXPECT_EQ(valueOf(decl, "Periodo")["v"].toString(), "07/2010");
    EXPECT_EQ(valueOf(decl, "Estado")["v"].toString(), "Completa");
    EXPECT_EQ(valueOf(decl, "Forma de pago")["v"].toString(), "Efectivo");
    expectCell(valueOf(decl, "Fecha de proceso"), QDate(2010, 8, 5), Expect::Date, "fec_pro");
    expectCell(valueOf(decl, "Importe pagado en efectivo"), "72", Expect::Amount, "efectivo");
}

// The first copy is altered before the second sending and the registered declaration after both.
// Exporting the first correl must therefore show neither later state.
TEST_P(DeclarationExportTest, ASentCopyExportsItsOwnCorrelsRows) {
    const hub::SendResult first = hub::sendDeclaration(*db, kRuc, kPeriod, QDate(2010, 8, 10));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    db->execute("UPDATE HF947RPDETDET SET mto_cp_det = '11.11' WHERE correl = ?", {first.correl});
    const hub::SendResult second = hub::sendDeclaration(*db, kRuc, kPeriod, QDate(2010, 8, 11));
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // the registered declaration changes after both sendings
    db->execute("UPDATE F947RPDETDET SET mto_cp_det = '99.99'");
    db->execute("UPDATE F947RPCAB SET des_razon = 'CAMBIADA'");

    id.sent = true;
    id.correl = first.correl;
    const QString file = path("enviada.xlsx");
    ASSERT_TRUE(exportTo(file)) << texts().join('|').toStdString();
    const QJsonObject book = readSheets("xlsx", {file});
    expectDetail(book);
    const QJsonArray payments = sheetNamed(book, "Comprobantes de pago")["rows"].toArray();
    ASSERT_GT(payments.size(), 1);
    // Column 7 is `mto_cp_det`, last in `kPaymentColumns`.
    for (int r = 1; r < payments.size(); ++r)
        EXPECT_EQ(payments[r][7]["v"].toString(), "11.11"); // the first copy's, not the second's
    for (const QJsonValue& r : sheetNamed(book, "Sujetos")["rows"].toArray())
        EXPECT_NE(r[1]["v"].toString(), "CAMBIADA");
    const QJsonObject decl = sheetNamed(book, QString::fromUtf8("Declaración"));
    EXPECT_EQ(valueOf(decl, "Correlativo del envío")["v"].toString(), first.correl);
    EXPECT_EQ(valueOf(decl, "Estado")["v"].toString(), "Enviada");
    expectCell(valueOf(decl, QString::fromUtf8("Fecha de envío")), QDate(2010, 8, 10), Expect::Date,
               "fec_env");
    EXPECT_EQ(valueOf(decl, QString::fromUtf8("Número de control"))["v"].toString(), first.control);

    // No copy 009 exists, so no file is written and the last message names the correl.
    id.correl = QStringLiteral("009");
    EXPECT_FALSE(exportTo(path("ninguna.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(path("ninguna.xlsx")));
    EXPECT_TRUE(texts().back().contains("009")) << texts().back().toStdString();
}

// The CSV files read back by Python's csv module: ";" between fields, "," as the decimal mark,
// dates dd/mm/yyyy, texts as stored, and the byte-order mark that makes accents and Ñ read right.
TEST_P(DeclarationExportTest, TheCsvFilesHoldEveryStoredValue) {
    const QString file = path("decl.csv");
    ASSERT_TRUE(exportTo(file)) << texts().join('|').toStdString();
    const QStringList files = {file, path("decl-sujetos.csv"),
                               path("decl-comprobantes-de-retencion.csv"),
                               path("decl-comprobantes-de-pago.csv")};
    // The declaration file comes first, then subjects, retention vouchers and payment vouchers,
    // each with the byte-order mark.
    const QJsonArray read = readSheets("csv", files)["files"].toArray();
    ASSERT_EQ(read.size(), 4);
    for (const QJsonValue& f : read)
        EXPECT_TRUE(f["bom"].toBool()) << f["path"].toString().toStdString();

    // Row 0 of each file is the header, so data rows start at 1. Amounts and rates must use a
    // comma and no dot, and are compared as Decimal after turning the comma back: "-50,25" becomes
    // -50.25.
    const auto expectCsv = [&](const QJsonValue& f, const QString& sql,
                               const std::vector<ColumnExpectation>& columns) {
        const QJsonArray rows = f["rows"].toArray();
        Cursor c = db->query(sql, params());
        int r = 1;
        for (; c.next(); ++r) {
            ASSERT_LT(r, rows.size());
            ASSERT_EQ(rows[r].toArray().size(), qsizetype(columns.size()));
            for (int i = 0; i < int(columns.size()); ++i) {
                SCOPED_TRACE(std::string(columns[size_t(i)].column) + " row " + std::to_string(r));
                const QString cell = rows[r][i].toString();
                const QVariant stored = c.value(i);
                switch (columns[size_t(i)].kind) {
                case Expect::Amount:
                case Expect::Rate:
                    EXPECT_FALSE(cell.contains('.')) << cell.toStdString();
                    EXPECT_EQ(Decimal::parse(QString(cell).replace(',', '.')),
                              Decimal::parse(stored.toString()));
                    break;
                case Expect::Date:
                    EXPECT_EQ(QDate::fromString(cell, "dd/MM/yyyy"), stored.toDate());
                    break;
                case Expect::Count:
                case Expect::Text:
                    EXPECT_EQ(cell, stored.toString());
                }
            }
        }
        // The row count must match exactly, so the file has no rows beyond the stored ones.
        EXPECT_EQ(r, rows.size());
    };
    expectCsv(read[1],
              select(kSubjectColumns) + " FROM F947RPCAB" + where() + " ORDER BY num_doc_ret",
              kSubjectColumns);
    expectCsv(read[2],
              select(kVoucherColumns) + " FROM F947RPDET" + where() +
                  " ORDER BY num_doc_ret, num_serie_cp, num_cp",
              kVoucherColumns);
    expectCsv(read[3],
              select(kPaymentColumns) + " FROM F947RPDETDET" + where() +
                  " ORDER BY num_doc_ret, num_serie_cp, num_cp, tip_cp_det, num_serie_det, "
                  "num_cp_det",
              kPaymentColumns);
    const QJsonArray subjects = read[1]["rows"].toArray();
    EXPECT_TRUE(subjects[2][1].toString().startsWith(QString::fromUtf8("COMPAÑÍA ÑANDÚ")));
    // The declaration file's header has three columns.
    EXPECT_EQ(read[0]["rows"][0].toArray().size(), 3); // Casilla;Concepto;Valor
}

// The detail is read a page of 5,000 rows at a time: two whole pages and one row more come out
// every row once, in the key's order.
TEST_P(DeclarationExportTest, EveryRowOnceAcrossThePagesOfTheRead) {
    {
        Transaction tx(*db);
        // The inserts run in one transaction through one prepared statement. The count taken first
        // makes the total exactly 10001, two pages of 5000 plus one, whatever the sample held.
        Statement payment = db->prepare(
            "INSERT INTO F947RPDETDET VALUES (6, ?, ?, '0947', '20512345671', 'E001', '00000002', "
            "'01', 'F009', ?, ?, '1.00', '000000')");
        const int stored = count("SELECT COUNT(*) FROM F947RPDETDET");
        for (int i = stored; i < 10001; ++i)
            payment.execute({kRuc, kPeriod, QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')),
                             QDate(2010, 7, 2)});
        tx.commit();
    }
    ASSERT_EQ(count("SELECT COUNT(*) FROM F947RPDETDET"), 10001);
    const QString file = path("muchos.csv");
    ASSERT_TRUE(exportTo(file)) << texts().join('|').toStdString();
    const QJsonArray rows =
        readSheets("csv", {path("muchos-comprobantes-de-pago.csv")})["files"][0]["rows"].toArray();
    // 10002 is the header plus 10001 rows.
    ASSERT_EQ(rows.size(), 10002);
    Cursor c = db->query("SELECT num_doc_ret, num_serie_cp, num_cp, tip_cp_det, num_serie_det, "
                         "num_cp_det FROM F947RPDETDET" +
                             where() +
                             " ORDER BY num_doc_ret, num_serie_cp, num_cp, tip_cp_det, "
                             "num_serie_det, num_cp_det",
                         params());
    // Each row's six key columns must match the stored rows in key order, which shows no row was
    // repeated or lost across pages.
    for (int r = 1; c.next(); ++r) {
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(rows[r][i].toString(), c.text(i)) << "row " << r << " column " << i;
    }
}

TEST_P(DeclarationExportTest, FilesAreTheUsersAndGroupsOnlyWhateverTheUmask) {
    // A umask of 0 would let any mode through. The mode the export gives must still equal
    // `dataFileMode`. The umask is restored before any assertion can end the test.
    const mode_t before = ::umask(0);
    const bool written = exportTo(path("decl.xlsx")) && exportTo(path("decl.csv"));
    ::umask(before);
    ASSERT_TRUE(written);
    // Covers the workbook and every file of the CSV set.
    for (const QString& f : QDir(tmp.path()).entryList({"decl*"}, QDir::Files)) {
        struct stat s {};
        ASSERT_EQ(::stat(QFile::encodeName(path(f)).constData(), &s), 0);
        EXPECT_EQ(s.st_mode & 0777, dataFileMode()) << f.toStdString();
    }
}

// An existing file is replaced only when the answer is Yes (the window) or always (--force);
// refused, it keeps its bytes, and no scratch file is left beside it.
TEST_P(DeclarationExportTest, AnExistingFileIsReplacedOnlyWhenAllowed) {
    struct Case {
        const char* file;
        Replace replace;
        std::optional<MsgAnswer> answer;
        bool replaced;
    };
    // `Ask` takes the scripted answer, `Never` refuses without asking and shows a message, and
    // `Always` replaces without asking. The last case has only the subjects file of a CSV set
    // existing.
    const Case cases[] = {
        {"a.xlsx", Replace::Ask, MsgAnswer::No, false},
        {"b.xlsx", Replace::Ask, MsgAnswer::Yes, true},
        {"c.xlsx", Replace::Never, std::nullopt, false},
        {"d.xlsx", Replace::Always, std::nullopt, true},
        {"e-sujetos.csv", Replace::Ask, MsgAnswer::No, false}, // one of the CSV set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file, "antes");
        messages.shown.clear();
        if (c.answer)
            messages.answers.push_back(*c.answer);
        // The existing file is one member of the set, so the export target is the set's main name,
        // e.csv.
        const QString target = QString(c.file).contains("-sujetos") ? path("e.csv") : path(c.file);
        EXPECT_EQ(exportTo(target, c.replace), c.replaced);
        EXPECT_EQ(readFile(c.file) != "antes", c.replaced);
        // `Always` asks nothing. Each other case shows exactly one message, which names the
        // existing file.
        EXPECT_EQ(messages.shown.size(), c.replace == Replace::Always ? 0u : 1u);
        if (!messages.shown.empty()) {
            EXPECT_TRUE(
                messages.shown.front().text.contains(QDir::toNativeSeparators(path(c.file))));
        }
    }
    // Refusing because of one member must leave the whole set unwritten.
    EXPECT_FALSE(QFileInfo::exists(path("e.csv")));
    // No hidden ".ret-" scratch file is left behind.
    EXPECT_TRUE(QDir(tmp.path()).entryList({".ret-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_P(DeclarationExportTest, AFullDiskWritesNoFileAndSaysSo) {
    // A small file system is mounted under "lleno". `fill` leaves it holding only "relleno", and
    // the file is removed after each format so the next fill starts again.
    SmallDisk disk(path("lleno"));
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    for (const char* name : {"decl.xlsx", "decl.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(disk.fill());
        messages.shown.clear();
        EXPECT_FALSE(exportTo(path(QStringLiteral("lleno/") + name)));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains("Disco lleno"))
            << messages.shown[0].text.toStdString();
        EXPECT_EQ(messages.shown[0].title, "Exportar");
        // No partial or scratch file is left beside the filler.
        EXPECT_EQ(QDir(path("lleno")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"relleno"});
        QFile::remove(path("lleno/relleno"));
    }
}

TEST_P(DeclarationExportTest, AFileThatIsNeitherWorkbookNorCsvIsRefused) {
    // The extension is refused before any file is written, with one message naming .xlsx.
    EXPECT_FALSE(exportTo(path("decl.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("decl.txt")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(".xlsx"));
}

// Instantiates every TEST_P of this fixture for each engine the macro supplies.
RET_ON_BOTH_ENGINES(DeclarationExportTest);

} // namespace
} // namespace ret::test
