/*
 * Exercises MainProgram and MainMenu on a sample installation built in a temporary directory. It
 * covers the start checks, loading the shared database into the session, the day's backup, the
 * menu's backup and restore, a failed connection and the two exits. The fixture prepares the
 * environment for the user CONTADOR, creates the module's tables and brings the schema up to date
 * before each test. Every test reads what the program said from ScriptedMessages, which also hands
 * out scripted answers.
 */
#include "app/MainProgram.h"
#include "app/MainMenu.h"
#include "common/Backup.h"
#include "common/SchemaVersion.h"
#include "tools/hub/Environment.h"

#include "common/Database.h"
#include "common/Profile.h"
#include "common/Schema.h"

#include "tests/support/ScriptedMessages.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QSqlDatabase>

using namespace ret;
using namespace ret::test;

namespace {

class MainProgramTest : public TempDirTest {
protected:
    void SetUp() override {
        ASSERT_EQ(hub::prepareSampleEnvironment(tmp.path(), "CONTADOR"), QString());
        // the module installed: the program refuses a database without its tables
        auto db = Database::open(path("velkar/HUB000.db"));
        for (const TableDef& t : moduleTables())
            for (const QString& sql : db->dialect().createTable(t))
                db->execute(sql);
        upgradeSchema(*db); // at this program's version, as the installer leaves them
    }
    // loading enters the system directory
    void TearDown() override { QDir::setCurrent(startDirectory); }

    // Captured when the fixture is constructed, before SetUp or any load moves the working
    // directory, so TearDown has the starting place to return to.
    const QString startDirectory = QDir::currentPath();
    ScriptedMessages messages;
    // Declared after messages because members are built in declaration order and the program is
    // handed messages at construction.
    MainProgram program{messages};
};

} // namespace

TEST_F(MainProgramTest, StartChecksStopAtTheFirstThatFails) {
    struct Case {
        bool integrator;
        bool firstCopy;
        std::vector<Message> said;
        int copyChecks;
    };
    const Case cases[] = {
        {false,
         true,
         {{MsgIcon::Critical, "Debe ejecutar este módulo desde el Integrador del Velkar.",
           "Error al ejecutar el módulo"}},
         0},
        {true,
         false,
         {{MsgIcon::Information, "La Aplicación ya se encuentra en ejecución.", "Tessaly"}},
         1},
        {true, true, {}, 1},
    };
    for (const Case& c : cases) {
        // Labels each pass as integrator times ten plus firstCopy, so the three rows trace as 1,
        // 10 and 11.
        SCOPED_TRACE(c.integrator * 10 + c.firstCopy);
        messages.shown.clear();
        int copyChecks = 0;
        // The first callable answers the integrator check and the second the single-copy check;
        // only the second is counted, to show whether it was reached at all.
        const bool go = program.passStartChecks([&] { return c.integrator; },
                                                [&] {
                                                    ++copyChecks;
                                                    return c.firstCopy;
                                                });
        EXPECT_EQ(go, c.integrator && c.firstCopy);
        EXPECT_EQ(copyChecks, c.copyChecks); // no lock is taken without the integrator
        ASSERT_EQ(messages.shown.size(), c.said.size());
        for (size_t i = 0; i < c.said.size(); ++i) {
            EXPECT_EQ(messages.shown[i].icon, c.said[i].icon);
            EXPECT_EQ(messages.shown[i].text, c.said[i].text);
            EXPECT_EQ(messages.shown[i].title, c.said[i].title);
        }
    }
}

TEST_F(MainProgramTest, LoadingOpensTheSharedDatabaseAndSetsTheStart) {
    // The session holds its field rules before any load, and the status callback is hooked first
    // so every status change made while loading is counted.
    Session& s = program.session();
    ASSERT_NE(s.rules, nullptr);
    int shown = 0;
    s.statusChanged = [&] { ++shown; };
    ASSERT_TRUE(program.load(Profile(path("HUB000.INI"))));

    EXPECT_TRUE(messages.shown.empty());
    ASSERT_NE(s.db, nullptr);
    // The sample data holds three contributor rows for CONTADOR, which ties the opened database to
    // the one the environment prepared.
    EXPECT_EQ(s.db->scalar("SELECT count(*) FROM CONT WHERE usuario=?", {"CONTADOR"})->toInt(), 3);
    EXPECT_EQ(s.config.currentUser, "CONTADOR");
    EXPECT_EQ(QDir::cleanPath(s.config.helpFile), QDir::cleanPath(path("velkar/0947/retdecl.hlp")));
    // canonicalPath resolves any links in the temporary path, so the comparison holds even when
    // the temporary directory is reached through one.
    EXPECT_EQ(QDir::currentPath(), QDir(path("velkar")).canonicalPath());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.status.form, "0947");
    EXPECT_TRUE(s.status.ruc.isEmpty() && s.status.name.isEmpty() && s.status.period.isEmpty());
    EXPECT_TRUE(Profile(path("HUB000.INI")).read("Options", "SystemDB").endsWith("HUB000.MDW"));
}

// The day's first start makes the day's backup; the menu's entry makes another on demand.
TEST_F(MainProgramTest, TheFirstStartOfTheDayBacksUpAndTheMenuBacksUpOnDemand) {
    ASSERT_TRUE(program.load(Profile(path("HUB000.INI"))));
    EXPECT_TRUE(messages.shown.empty());
    const QDir folder(path("velkar/0947/respaldos"));
    // A fresh environment has no backups, so exactly one file after load is the first-start
    // backup, named HUB000-, today's yyyyMMdd, then a dash.
    ASSERT_EQ(folder.entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(folder.entryList(QDir::Files)[0].startsWith(
        "HUB000-" + QDate::currentDate().toString("yyyyMMdd") + "-"));

    MainMenu menu(program, {[] {}});
    menu.copiaDeSeguridad();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Copia de seguridad");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        QString::fromUtf8("Se hizo la copia de seguridad en ") + path("velkar/0947/respaldos/")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 2);
}

// The menu's restore: a backup chosen, a question naming its date (No changes nothing), then
// the backup in place of the database and the program working on it; a backup that fails its
// proof leaves the database as it was, and the program on it.
TEST_F(MainProgramTest, TheMenuRestoresAChosenBackupAfterAskingAndGoesOnWorking) {
    ASSERT_TRUE(program.load(Profile(path("HUB000.INI"))));
    Session& s = program.session();
    // The name carries 20261130-174501, which the restore question below must show as 30/11/2026
    // at 17:45:01.
    const QString backup = path("velkar/0947/respaldos/HUB000-20261130-174501.db");
    ASSERT_TRUE(makeBackup(*s.db, s.config, backup).made);
    // Emptying CONT after the backup lets the row count tell whether a restore took place.
    s.db->execute("DELETE FROM CONT");
    writeFile("falsa.db", "no es una copia");

    QString chosen;
    QString startedIn;
    int ended = 0;
    // The second callable is given the folder the choice starts in and returns the picked file;
    // while chosen is empty, nothing is picked and nothing happens.
    MainMenu menu(program, {[&] { ++ended; },
                            [&](const QString& folder) {
                                startedIn = folder;
                                return chosen;
                            }});
    const auto contributors = [&] { return s.db->scalar("SELECT count(*) FROM CONT")->toInt(); };
    menu.restaurarCopia(); // nothing chosen
    EXPECT_EQ(QDir::cleanPath(startedIn), QDir::cleanPath(path("velkar/0947/respaldos")));

    chosen = backup;
    messages.shown.clear();
    // No keeps the database untouched: the question is the only message and CONT stays empty.
    messages.answers = {MsgAnswer::No};
    menu.restaurarCopia();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Restaurar una copia");
    EXPECT_EQ(messages.shown[0].defaultAnswer, MsgAnswer::No);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromUtf8(
        "¿Desea restaurar la copia de seguridad del 30/11/2026 a las 17:45:01 (")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(contributors(), 0);

    chosen = path("falsa.db");
    messages.answers = {MsgAnswer::Yes};
    menu.restaurarCopia();
    // Yes on the false file adds the question and then the critical refusal, three messages in
    // all, and the session keeps its open database.
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].icon, MsgIcon::Critical);
    EXPECT_TRUE(messages.shown[2].text.startsWith(QString::fromUtf8("No se restauró la copia: ")));
    ASSERT_NE(s.db, nullptr);
    EXPECT_EQ(contributors(), 0);

    chosen = backup;
    messages.answers = {MsgAnswer::Yes};
    menu.restaurarCopia();
    // The real backup adds the question and the information message, five in all, and CONT holds
    // its four rows again.
    ASSERT_EQ(messages.shown.size(), 5u);
    EXPECT_EQ(messages.shown[4].icon, MsgIcon::Information);
    EXPECT_TRUE(messages.shown[4].text.startsWith(QString::fromUtf8("Se restauró la copia ")))
        << messages.shown[4].text.toStdString();
    ASSERT_NE(s.db, nullptr);
    EXPECT_EQ(contributors(), 4);
    EXPECT_TRUE(QFile::exists(backup)) << "the backup stays where it was";
    EXPECT_EQ(ended, 0);
}

TEST_F(MainProgramTest, AConnectionFailureEndsTheLoad) {
    // Without the database file the connection fails, so load returns false, leaves no database in
    // the session and shows one message with no icon.
    QFile::remove(path("velkar/HUB000.db"));
    EXPECT_FALSE(program.load(Profile(path("HUB000.INI"))));
    EXPECT_EQ(program.session().db, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Error de Conección");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::None);
}

TEST_F(MainProgramTest, ExitsCloseTheConnectionAndTheToolbarsAlsoReleasesTheFieldRules) {
    // Runs once per exit, the menu's salir and toolbar button 5, each with its own program so the
    // connection count starts from the same baseline.
    for (const bool toolbar : {false, true}) {
        SCOPED_TRACE(toolbar);
        MainProgram p(messages);
        const qsizetype before = QSqlDatabase::connectionNames().size();
        ASSERT_TRUE(p.load(Profile(path("HUB000.INI"))));
        ASSERT_EQ(QSqlDatabase::connectionNames().size(), before + 1);
        int ended = 0;
        MainMenu menu(p, {[&] {
                          // the connection is gone by the time the program ends
                          EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
                          ++ended;
                      }});
        toolbar ? menu.toolbarButton(5) : menu.salir();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(p.session().db, nullptr);
        // Both exits drop the database, but only the toolbar exit also clears the field rules.
        EXPECT_EQ(p.session().rules == nullptr, toolbar);
    }
}
