// Backups of the database file: the engine's online backup, proven before it counts.
#include "common/Backup.h"
#include "common/ServerBackup.h"

#include "tests/support/FullDisk.h"
#include "tests/support/SampleDeclaration.h"
#include "tests/support/SampleEnvironment.h"

#include <QFile>
#include <QProcess>

namespace ret::test {
namespace {

// Fixture for the file database: each test starts from the sample environment with the sample
// declaration written into its database; the helpers give the row counts a backup is proved
// against and a proven copy to damage.
class BackupTest : public SampleEnvironmentTest {
protected:
    // When the base setup is not ready, the early return leaves the database untouched, so the
    // sample is written only into an open one.
    void SetUp() override {
        SampleEnvironmentTest::SetUp();
        if (!ready())
            return;
        // Only the constructor's work on *db is wanted; the tests rely on what it leaves, such as
        // 72 in DET casilla 401 and three rows in F947RPDETDET.
        SampleDeclaration sample(*db);
    }
    // Each shared table's rows (not the session's staging copies of the same names).
    std::map<QString, qint64> counts(Database& of) {
        // Keyed by table name, so two databases compare equal only when they hold the same tables
        // with the same counts; proveBackup takes this same map as its expected counts.
        std::map<QString, qint64> out;
        for (const QString& t : of.tableNames())
            out[t] = of.scalar("SELECT count(*) FROM main." + t)->toLongLong();
        return out;
    }
    // A proven backup to damage.
    QString goodBackup() {
        // The name is always copia.db and backupDatabase refuses an existing file, so a test that
        // makes more than one must remove the previous copy first; EXPECT_TRUE records a failure
        // but still returns the file name.
        const BackupOutcome made = backupDatabase(*db, path("copia.db"));
        EXPECT_TRUE(made.ok()) << made.problem.toStdString();
        return made.file;
    }
};

TEST_F(BackupTest, ABackupIsAProvenCopyOfEveryTable) {
    const QString target = path("respaldos/HUB000-20261211-100000.db");
    const BackupOutcome made = backupDatabase(*db, target);
    ASSERT_TRUE(made.ok()) << made.problem.toStdString();
    EXPECT_EQ(made.file, target);
    EXPECT_GT(made.rows, 0);
    // No -wal beside the copy, and journal mode delete below: the copy is one self-contained file,
    // readable without a write-ahead log.
    EXPECT_FALSE(QFile::exists(target + "-wal"));
    OpenOptions readOnly;
    readOnly.readOnly = true;
    auto copy = Database::open(target, readOnly);
    // The copy's counts equal the live database's table by table; the value 72 in casilla 401 then
    // checks content, not just row numbers.
    EXPECT_EQ(counts(*copy), counts(*db));
    EXPECT_EQ(copy->scalar("PRAGMA journal_mode")->toString(), "delete");
    EXPECT_EQ(copy->scalar("SELECT i_valor FROM DET WHERE casilla = '401'")->toString(), "72");
    EXPECT_TRUE(proveBackup(target, counts(*db)).ok());
    // The backup is the folder's only file, so no temporary or partial file is left beside it.
    EXPECT_EQ(QDir(path("respaldos")).entryList(QDir::Files),
              QStringList{"HUB000-20261211-100000.db"});
}

TEST_F(BackupTest, ABackupIsNeverWrittenOverAFile) {
    // The existing file's text must survive unchanged, showing that the refusal comes before
    // anything is written.
    writeFile("copia.db", "lo que ya estaba");
    const BackupOutcome made = backupDatabase(*db, path("copia.db"));
    EXPECT_FALSE(made.ok());
    EXPECT_TRUE(made.problem.contains("ya existe el archivo")) << made.problem.toStdString();
    EXPECT_EQ(readFile("copia.db"), "lo que ya estaba");
}

// The copy is one stored state: a change another program has not committed is not in it.
TEST_F(BackupTest, ABackupTakenWhileAnotherProgramWritesHoldsOneStoredState) {
    // A second connection deletes every F947RPDETDET row inside an open transaction, the backup is
    // taken, and only then is the deletion committed; the copy still counts the three committed
    // rows.
    auto other = open();
    Transaction tx(*other);
    other->execute("DELETE FROM F947RPDETDET");
    const QString file = goodBackup();
    tx.commit();
    OpenOptions readOnly;
    readOnly.readOnly = true;
    EXPECT_EQ(Database::open(file, readOnly)->scalar("SELECT count(*) FROM F947RPDETDET")->toInt(),
              3);
}

TEST_F(BackupTest, ADamagedBackupFailsItsProofAndIsNamed) {
    // Taken once, before any damage, so every case is proved against the same undamaged numbers.
    const std::map<QString, qint64> expected = counts(*db);
    // Each case names itself for the trace, damages a proven copy in place, and gives a fragment
    // the proof's problem must contain; the cut-short case gives an empty fragment, which every
    // text contains, so there only the failure is checked.
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
        const char* named;
    } cases[] = {
        {"a value changed in a row",
         [](const QString& f) {
             // Changes casilla 401 from 72 to 73 without changing any count, so only the value
             // check can catch it.
             Database::open(f)->execute("UPDATE DET SET i_valor = '73' WHERE casilla = '401'");
         },
         "de la tabla DET no tiene el valor de control"},
        {"a table emptied",
         [](const QString& f) { Database::open(f)->execute("DELETE FROM F947RPDETDET"); },
         "la tabla F947RPDETDET tiene 0 filas en lugar de 3"},
        {"cut short",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // backupDatabase will not write over copia.db, so the previous case's damaged copy is
        // removed first.
        QFile::remove(path("copia.db"));
        const QString file = goodBackup();
        c.damage(file);
        const BackupProof proof = proveBackup(file, expected);
        EXPECT_FALSE(proof.ok());
        EXPECT_TRUE(proof.problem.contains(QString::fromUtf8(c.named)))
            << proof.problem.toStdString();
    }
}

// A full disk is a message, no backup, nothing left behind; a restore that cannot keep the
// current database first changes nothing.
TEST_F(BackupTest, AFullDiskMakesNoBackupAndNoRestore) {
    const QString folder = path("velkar/0947/respaldos");
    // copia.db is made outside the folder the small disk is mounted over, so the restore later
    // still has a source.
    const QString good = goodBackup();
    SmallDisk disk(folder);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    // After fill the disk holds one file, relleno, which must remain the folder's only file after
    // the failed backup.
    ASSERT_TRUE(disk.fill());
    const BackupTold told = makeBackup(*db, session.config);
    EXPECT_FALSE(told.made);
    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8("No se hizo la copia de seguridad: ")))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.endsWith(QString::fromUtf8(": No hay suficiente espacio en disco.")))
        << told.text.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"relleno"});

    // DET is emptied and the database closed by dropping both the session's pointer and the
    // fixture's, since a restore is refused while it is open; the restore then fails because the
    // current database cannot be kept first, and DET still counting 0 shows nothing was replaced.
    db->execute("DELETE FROM DET");
    session.db = nullptr;
    db.reset();
    const RestoreOutcome r = restoreDatabase(session.config, good);
    EXPECT_FALSE(r.restored);
    EXPECT_TRUE(r.text.contains("no se pudo guardar antes la base de datos actual"))
        << r.text.toStdString();
    EXPECT_EQ(open()->scalar("SELECT count(*) FROM DET")->toInt(), 0);
}

TEST_F(BackupTest, TheCommandWritesIntoTheFolderOfBackups) {
    QString output;
    QTextStream out(&output);
    // With no arguments the command returns 0 and writes one backup named HUB000-date-time.db, as
    // the pattern checks; with two arguments it returns 2.
    EXPECT_EQ(runBackupCommand({}, Profile(environment->profilePath()), messages, out), 0);
    out.flush();
    const QStringList made = QDir(path("velkar/0947/respaldos")).entryList(QDir::Files);
    // On failure the command's output and the collected messages are printed to show why.
    ASSERT_EQ(made.size(), 1) << output.toStdString() << texts().join('|').toStdString();
    EXPECT_TRUE(QRegularExpression("^HUB000-\\d{8}-\\d{6}\\.db$").match(made[0]).hasMatch());
    EXPECT_TRUE(output.startsWith("Copia: ")) << output.toStdString();
    EXPECT_EQ(runBackupCommand({"a", "b"}, Profile(environment->profilePath()), messages, out), 2);
}

// The day's backup: one a day, the oldest beyond what the profile keeps going first, and a
// failure told once, stopping nothing.
TEST_F(BackupTest, TheDaysBackupIsMadeOnceADayAndTheOldestGo) {
    const QString folder = path("velkar/0947/respaldos");
    // Fixed clock: 8:00 makes HUB000-20261211-080000.db and the call an hour later that day makes
    // nothing, so one file remains; std::nullopt means no failure to tell.
    const QDateTime morning(QDate(2026, 12, 11), QTime(8, 0));
    EXPECT_EQ(dailyBackup(*db, session.config, morning), std::nullopt);
    EXPECT_EQ(dailyBackup(*db, session.config, morning.addSecs(3600)), std::nullopt);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"HUB000-20261211-080000.db"});

    // Worked case: with the two November files and the 11 December one present, the next day's
    // call adds 20261212-080000 for four, and backupsKept "2" removes the two oldest, the November
    // ones.
    for (const char* old : {"HUB000-20261101-090000.db", "HUB000-20261102-090000.db"})
        writeFile(QStringLiteral("velkar/0947/respaldos/") + old, "antigua");
    Configuration config = session.config;
    config.backupsKept = "2";
    EXPECT_EQ(dailyBackup(*db, config, morning.addDays(1)), std::nullopt);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"HUB000-20261211-080000.db", "HUB000-20261212-080000.db"}));
    EXPECT_EQ(backupsKept(session.config), 30);

    QDir(folder).removeRecursively();
    // A plain file where the folder should be makes creating the folder fail; the returned text
    // says the day's backup was not made and work may go on.
    writeFile("velkar/0947/respaldos", "un archivo donde iría la carpeta");
    const auto failed = dailyBackup(*db, session.config, morning);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->startsWith(QString::fromUtf8(
        "La copia de seguridad automática del día no se hizo; puede seguir trabajando. No se "
        "hizo la copia de seguridad: no se pudo crear la carpeta")))
        << failed->toStdString();
}

// A restore: refused while another program has the database open and for a backup that fails
// its proof, both leaving everything as it was; otherwise the database is kept as a backup first
// and the backup takes its place, and the programs work on it.
TEST_F(BackupTest, ARestorePutsAProvenBackupInPlaceOnlyWhenNobodyUsesTheDatabase) {
    const QString file = goodBackup();
    // With DET emptied, the live database's 0 rows tell apart from the backup's 21, counted after
    // the restore below.
    db->execute("DELETE FROM DET");
    const auto rows = [&](Database& of) { return of.scalar("SELECT count(*) FROM DET")->toInt(); };

    // The fixture's own open connection is enough for the restore to be refused as another
    // program's use.
    RestoreOutcome r = restoreDatabase(session.config, file);
    EXPECT_FALSE(r.restored);
    EXPECT_TRUE(r.text.contains("otro programa usa la base de datos")) << r.text.toStdString();
    EXPECT_EQ(rows(*db), 0);

    // Closing both pointers lets later restores proceed; a file that is not a backup fails its
    // proof, and DET still counts 0.
    session.db = nullptr;
    db.reset();
    writeFile("falsa.db", "esto no es una copia");
    r = restoreDatabase(session.config, path("falsa.db"));
    EXPECT_FALSE(r.restored);
    EXPECT_TRUE(r.text.startsWith(QString::fromUtf8("No se restauró la copia: ")))
        << r.text.toStdString();
    EXPECT_EQ(rows(*open()), 0);

    r = restoreDatabase(session.config, file);
    ASSERT_TRUE(r.restored) << r.text.toStdString();
    EXPECT_FALSE(QFile::exists(session.config.databasePath + "-wal"));
    const Profile profile(environment->profilePath());
    auto reopened = OpenSharedDatabase(Deliverable::MainProgram, session.config, profile, messages);
    ASSERT_NE(reopened, nullptr) << texts().join('|').toStdString();
    EXPECT_EQ(rows(*reopened), 21);
    OpenOptions readOnly;
    readOnly.readOnly = true;
    // keptAs holds the database as it was before the restore, with its 0 DET rows.
    EXPECT_EQ(rows(*Database::open(r.keptAs, readOnly)), 0) << "the database before the restore";
    // the restored database takes saves as any other, and knows what it held
    SaveInput other;
    other.id.ruc = "20512345671";
    other.id.period = "201007";
    EXPECT_TRUE(saveDeclaration(*reopened, other, QDate(2010, 8, 5)).stored.registered);
    // A copy of other that differs only in ruc, so it has the same period; saving it must throw
    // ConflictError.
    SaveInput same = other;
    same.id.ruc = "20100070970";
    EXPECT_THROW(saveDeclaration(*reopened, same, QDate(2010, 8, 5)), ConflictError);
}

} // namespace
} // namespace ret::test

namespace ret::test {
namespace {

// A server's database: pg_dump's archive of one snapshot, proven by pg_restore's reading of it
// (rows counted, check values recomputed) before it counts, and restorable into a new database.
class ServerBackupTest : public OnEachEngine<SampleEnvironmentTest> {
protected:
    // Instances other than Engine::Postgres skip before the base setup, so no environment is built
    // for them.
    void SetUp() override {
        if (GetParam() != Engine::Postgres)
            GTEST_SKIP() << "the file's backups are BackupTest's";
        SampleEnvironmentTest::SetUp();
        if (!ready())
            return;
        SampleDeclaration sample(*db);
    }
};

TEST_P(ServerBackupTest, APgDumpArchiveIsProvenAndRestores) {
    const BackupTold told = makeBackup(*db, session.config);
    ASSERT_TRUE(told.made) << told.text.toStdString();
    EXPECT_TRUE(told.file.endsWith(".dump"));
    EXPECT_GT(told.rows, 0);

    const QString scratch = createServerDatabase();
    // The scratch database is reached with RET_TEST_PG's connection string plus its dbname;
    // pg_restore gets up to 60 seconds.
    const QString scratchDb = qEnvironmentVariable("RET_TEST_PG") + " dbname=" + scratch;
    QProcess restore;
    restore.start("pg_restore", {"--no-owner", "--dbname=" + scratchDb, told.file});
    ASSERT_TRUE(restore.waitForFinished(60000));
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    auto restored = Database::openServer(scratchDb);
    EXPECT_EQ(restored->scalar("SELECT count(*) FROM F947RPDETDET")->toInt(), 3);
    EXPECT_EQ(restored->scalar("SELECT i_valor FROM DET WHERE casilla = '401'")->toString(), "72");
    // Our connection to the scratch database is closed before it is dropped; WITH (FORCE) ends any
    // other sessions on it.
    restored.reset();
    Database::openServer(qEnvironmentVariable("RET_TEST_PG"))
        ->execute("DROP DATABASE " + scratch + " WITH (FORCE)");

    // the proof counts the snapshot's rows, and a damaged archive is refused
    std::map<QString, qint64> more = {{"f947rpdetdet", 4}};
    // Postgres folds unquoted names to lowercase, hence f947rpdetdet; expecting 4 against the
    // archive's 3 makes the proof report the mismatch.
    EXPECT_TRUE(proveServerBackup(told.file, more)
                    .problem.contains("la tabla f947rpdetdet tiene 3 filas en lugar de 4"));
    // The archive is rewritten with only its first half, and the proof refuses it even with no
    // expected counts.
    QFile f(told.file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    f.seek(0);
    f.write(bytes.left(bytes.size() / 2));
    f.resize(bytes.size() / 2);
    f.close();
    EXPECT_FALSE(proveServerBackup(told.file, {}).ok());
}

TEST_P(ServerBackupTest, AFullDiskMakesNoArchive) {
    const QString folder = path("velkar/0947/respaldos");
    SmallDisk disk(folder);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_TRUE(disk.fill());
    const BackupTold told = makeBackup(*db, session.config);
    EXPECT_FALSE(told.made);
    EXPECT_TRUE(told.text.startsWith(
        QString::fromUtf8("No se hizo la copia de seguridad: pg_dump no pudo hacer la copia")))
        << told.text.toStdString();
    // pg_dump's failure on the full disk becomes the message, and the folder keeps only relleno.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"relleno"});
}

// A server's restore: refused while another session uses the database; otherwise the archive
// is restored into a new database that takes the old one's name, the old one kept under
// another name and as an archive.
TEST_P(ServerBackupTest, ARestoreReplacesTheDatabaseOnlyWhenNobodyUsesIt) {
    const BackupTold told = makeBackup(*db, session.config);
    ASSERT_TRUE(told.made) << told.text.toStdString();
    db->execute("DELETE FROM DET");

    // Refused while this fixture's own session is connected, and DET stays empty.
    RestoreOutcome r = restoreDatabase(session.config, told.file);
    EXPECT_FALSE(r.restored);
    EXPECT_TRUE(r.text.contains("otros programas usan la base de datos")) << r.text.toStdString();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM DET")->toInt(), 0);

    // Read before closing, to find the old database afterwards under this name followed by
    // _anterior_.
    const QString name = db->scalar("SELECT current_database()")->toString();
    session.db = nullptr;
    db.reset();
    r = restoreDatabase(session.config, told.file);
    ASSERT_TRUE(r.restored) << r.text.toStdString();
    const Profile profile(environment->profilePath());
    auto reopened = OpenSharedDatabase(Deliverable::MainProgram, session.config, profile, messages);
    ASSERT_NE(reopened, nullptr) << texts().join('|').toStdString();
    EXPECT_EQ(reopened->scalar("SELECT count(*) FROM DET")->toInt(), 21);
    // keptAs is a file, the old database's archive, in addition to the renamed database on the
    // server.
    EXPECT_TRUE(QFile::exists(r.keptAs));
    reopened.reset();
    auto server = Database::openServer(qEnvironmentVariable("RET_TEST_PG"));
    const auto old = server->scalar("SELECT datname FROM pg_database WHERE datname LIKE ?",
                                    {name + "_anterior_%"});
    ASSERT_TRUE(old.has_value());
    // The kept old database is dropped so it does not outlive the test on the server.
    server->execute("DROP DATABASE " + old->toString() + " WITH (FORCE)");
}

RET_ON_BOTH_ENGINES(ServerBackupTest);

} // namespace
} // namespace ret::test
