/*
 * Runs the declaration export the way the command line does, against the sample declaration on
 * each engine, and checks the exit code and the text it writes out or reports as its last message.
 * Each run writes into a fresh output buffer and reads the sample environment's profile. The cases
 * share one target file and run in order, so the "ya existe" case depends on the successful export
 * just before it, and the `--force` case on both.
 */
#include "export/ExportCommand.h"
#include "common/Profile.h"
#include "tools/hub/Sending.h"

#include "tests/export/SheetReadBack.h"
#include "tests/support/SampleDeclaration.h"
#include "tests/support/SampleEnvironment.h"

#include <QFileInfo>

namespace ret::test {
namespace {

class ExportCommandTest : public OnEachEngine<SampleEnvironmentTest> {
protected:
    void SetUp() override {
        OnEachEngine<SampleEnvironmentTest>::SetUp();
        if (!ready())
            return;
        // The sample declaration is stored for RUC 20100070970 and period 201007, which the cases
        // export.
        SampleDeclaration sample(*db);
    }

    // Output is cleared first, so each call's output holds only that run's text.
    int run(const QStringList& args) {
        output.clear();
        QTextStream out(&output);
        return exporting::runExportCommand(args, Profile(environment->profilePath()), messages,
                                           out);
    }

    QString output;
};

TEST_P(ExportCommandTest, ExitCodesTellWhatWasWritten) {
    const QString file = path("decl.xlsx");
    struct Case {
        QStringList args;
        int code;
        const char* says; // in the output or the last message
    };
    // Exit code 2 marks bad arguments or an unknown declaration, 1 a target file that is refused,
    // and 0 a file written.
    const Case cases[] = {
        {{}, 2, "uso: retdecl --export"},
        {{"20100070970", "201007"}, 2, "uso: retdecl --export"},
        {{"20100070970", "201007", file, "--correl"}, 2, "uso: retdecl --export"},
        {{"20999999999", "201007", file}, 2, "no está registrado para el usuario"},
        {{"20100070970", "201008", file}, 2, "no está registrada"},
        {{"20100070970", "201007", file, "--correl", "001"}, 2, "no existe"},
        {{"20100070970", "201007", path("decl.txt")}, 1, "debe terminar en .xlsx"},
        {{"20100070970", "201007", file}, 0, "Exportado: "},
        {{"20100070970", "201007", file}, 1, "ya existe"},
        {{"20100070970", "201007", file, "--force"}, 0, "Exportado: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        messages.shown.clear();
        EXPECT_EQ(run(c.args), c.code);
        const QString said = output + (messages.shown.empty() ? "" : messages.shown.back().text);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    }
    // The last case overwrote the file with `--force`, and its output is that single line.
    EXPECT_EQ(output.trimmed(), "Exportado: " + file);
    EXPECT_FALSE(readSheets("xlsx", {file})["sheets"].toArray().isEmpty());
}

TEST_P(ExportCommandTest, ASentCopyAndCsvFilesFromTheCommandLine) {
    const hub::SendResult sent =
        hub::sendDeclaration(*db, "20100070970", "201007", QDate(2010, 8, 10));
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    // Only the sent copy's table is changed, so the CSV shows this name only if it was read from
    // the copy chosen by the correl.
    db->execute("UPDATE HF947RPCAB SET des_razon = 'SOLO EN LA COPIA'");
    ASSERT_EQ(run({"20100070970", "201007", path("copia.csv"), "--correl", sent.correl}), 0)
        << messages.shown.back().text.toStdString();
    const QStringList lines = output.trimmed().split('\n');
    // A CSV export writes a set of four files and reports one "Exportado" line per file. The
    // second line is the subjects file.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], "Exportado: " + path("copia-sujetos.csv"));
    const QJsonArray files =
        readSheets("csv", {path("copia.csv"), path("copia-sujetos.csv")})["files"].toArray();
    // The value sits in the subjects file's first data row, second column, which is des_razon.
    EXPECT_EQ(files[1]["rows"][1][1].toString(), "SOLO EN LA COPIA");
}

RET_ON_BOTH_ENGINES(ExportCommandTest);

} // namespace
} // namespace ret::test
