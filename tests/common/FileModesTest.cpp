// Files that hold taxpayers' data are their user's and the office's group's only, whatever the
// umask of the program that writes them.
#include "common/Backup.h"
#include "common/Database.h"
#include "common/WholeFile.h"

#include "tests/support/TempDir.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace ret;

namespace {

unsigned modeOf(const QString& path) {
    struct stat s {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0) << path.toStdString();
    return s.st_mode & 0777;
}

class FileModesTest : public test::TempDirTest {
protected:
    void SetUp() override { previous_ = ::umask(0); } // everyone may read and write
    void TearDown() override { ::umask(previous_); }
    mode_t previous_ = 0;
};

TEST_F(FileModesTest, EveryKindOfFileIsTheUsersAndTheGroupsOnly) {
    ASSERT_EQ(writeWholeFile(path("Mens.txt"), "lineas"), std::nullopt);
    {
        ScratchFile report(tmp.path());
        report.device().write("%!PS");
        ASSERT_EQ(report.commitAs(path("00000001.PRN")), std::nullopt);
    }
    ASSERT_EQ(appendToFile(path("Trace.txt"), "consulta\r\n"), std::nullopt);
    auto db = Database::create(path("HUB000.db"));
    db->execute("CREATE TABLE t (a INTEGER)");
    db->execute("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(backupDatabase(*db, path("respaldos/copia.db")).ok());

    for (const char* file : {"Mens.txt", "00000001.PRN", "Trace.txt", "HUB000.db", "HUB000.db-wal",
                             "respaldos/copia.db"})
        EXPECT_EQ(modeOf(path(file)), kDataFileMode) << file;
}

// A database its user keeps to himself: what the module writes for it is his alone too.
TEST_F(FileModesTest, NoFileIsMoreOpenThanTheDatabaseFile) {
    auto db = Database::create(path("HUB000.db"));
    db->execute("CREATE TABLE t (a INTEGER)");
    ASSERT_EQ(::chmod(QFile::encodeName(path("HUB000.db")).constData(), 0600), 0);
    limitDataFilesTo(path("HUB000.db"));
    EXPECT_EQ(dataFileMode(), 0600u);
    ASSERT_EQ(writeWholeFile(path("Mens.txt"), "lineas"), std::nullopt);
    ASSERT_TRUE(backupDatabase(*db, path("respaldos/copia.db")).ok());
    for (const auto& [database, files] : {std::pair{0664u, 0660u}, std::pair{0644u, 0640u},
                                          std::pair{0400u, 0600u}, std::pair{0600u, 0600u}}) {
        limitDataFileMode(database);
        EXPECT_EQ(dataFileMode(), files) << std::oct << database;
    }
    limitDataFileMode(0666); // everyone's database: still the user's and the group's only
    ASSERT_EQ(writeWholeFile(path("Otro.txt"), "lineas"), std::nullopt);
    for (const auto& [file, mode] :
         {std::pair{"Mens.txt", 0600u}, std::pair{"respaldos/copia.db", 0600u},
          std::pair{"Otro.txt", kDataFileMode}})
        EXPECT_EQ(modeOf(path(file)), mode) << file;
}

} // namespace
