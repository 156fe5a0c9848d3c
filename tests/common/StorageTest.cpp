// The storage layer's promises, on the embedded file and on the server alike.
#include "common/Database.h"

#include "common/RowBatch.h"
#include "common/Schema.h"

#include "tests/support/DbErrors.h"
#include "tests/support/Engines.h"

#include <functional>
#include <latch>
#include <thread>

using namespace ret;

namespace {

using test::errorNumberOf;

// Fixture for the storage tests: the base fixture opens the connection `db` for the engine under
// test, and each test then starts from the engine's own objects plus three empty tables, PARAM,
// F947RPDET and SPOOL.
class StorageTest : public test::EngineTest {
protected:
    // The order matters. The dialect's engine objects are installed before any table is created.
    // Each table's `createTable` may yield several statements, and they are run in the order
    // given.
    void SetUp() override {
        test::EngineTest::SetUp();
        // When the base fixture leaves no connection, there is nowhere to install anything, so
        // setup stops without touching the engine.
        if (!db)
            return;
        for (const QString& sql : db->dialect().engineObjects())
            db->execute(sql);
        // Only these three tables exist at the start of each test. Because PARAM is made here,
        // creating it a second time in a test must fail with TableExists.
        for (const char* t : {"PARAM", "F947RPDET", "SPOOL"})
            for (const QString& sql : db->dialect().createTable(tableDef(t)))
                db->execute(sql);
    }
};

// Instantiates every TEST_P of StorageTest once for each engine the macro supplies, so each
// expectation below must hold on every one of them.
RET_ON_BOTH_ENGINES(StorageTest);

} // namespace

// The value mixes a quote, a semicolon, a comment marker, double quotes and non-ASCII letters.
// Because it is bound as a parameter, it must come back exactly and must not be run as SQL.
TEST_P(StorageTest, ValuesAreBoundNeverInterpreted) {
    const QString nasty = QString::fromUtf8("O'HIGGINS; DROP TABLE PARAM; -- ÑANDÚ \"Ó\"");
    // The four values fill PARAM's columns by position. The last one is an empty QString, which
    // the checks below require to be stored as empty rather than as null.
    db->execute("INSERT INTO PARAM VALUES (?, ?, ?, ?)", {"001", "1", nasty, QString("")});
    Cursor c = db->query("SELECT funcion, correl_param FROM PARAM WHERE argumento = ?", {"1"});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("FUNCION"), nasty); // column names without regard to case
    EXPECT_TRUE(c.value(1).toString().isEmpty());
    EXPECT_FALSE(c.value(1).isNull()); // an empty text stays an empty text
    // PARAM was created in capitals, yet both the existence check and the name list must accept it
    // in lower case.
    EXPECT_TRUE(db->tableExists("param"));
    EXPECT_TRUE(db->tableNames().contains("param", Qt::CaseInsensitive));
}

// Whichever engine raised the error, the test expects the same `dberr` number for each kind of
// failure.
TEST_P(StorageTest, EngineErrorsCarryTheOldNumbers) {
    db->execute("INSERT INTO PARAM VALUES ('001', 'a', '', '')");
    EXPECT_EQ(errorNumberOf([&] { db->execute("INSERT INTO PARAM VALUES ('001', 'A', '', '')"); }),
              dberr::DuplicateKey); // keys compare without regard to case
    // '0011' is one character longer than the '001' accepted above. It must be refused as too wide
    // rather than cut short.
    EXPECT_EQ(errorNumberOf([&] { db->execute("INSERT INTO PARAM VALUES ('0011', 'b', '', '')"); }),
              dberr::FieldTooSmall);
    // Tip_doc_d refuses 300, which lies outside the range of its numeric column.
    EXPECT_EQ(errorNumberOf([&] {
                  db->execute(
                      "INSERT INTO SPOOL (CodRep, Secuencia, Tip_doc_d) VALUES ('R', '1', 300)");
              }),
              dberr::NumericOverflow);
    // PARAM already exists from SetUp, so running its creation statements again must fail with
    // TableExists.
    EXPECT_EQ(errorNumberOf([&] {
                  for (const QString& sql : db->dialect().createTable(tableDef("PARAM")))
                      db->execute(sql);
              }),
              dberr::TableExists);
    // NOWHERE was never created, so the query must fail with TableNotFound.
    EXPECT_EQ(errorNumberOf([&] { db->execute("SELECT * FROM NOWHERE"); }), dberr::TableNotFound);
    // texts compare without regard to case in queries too
    EXPECT_TRUE(db->scalar("SELECT 1 FROM PARAM WHERE argumento = 'A'").has_value());
}

// The date is bound as a QDate and must come back as a date both through `Cursor::date` and
// through `typedRow`, not as text.
TEST_P(StorageTest, DatesAreReadBackAsDates) {
    const QDate day(2010, 7, 19);
    db->execute("INSERT INTO F947RPDET (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                "tip_doc_ret, num_doc_ret, num_serie_cp, num_cp, fec_emision_cp) "
                "VALUES (6, '20100070970', '201007', '0947', 'R', 6, '20512345671', '0001', "
                "'00000001', ?)",
                {day});
    Cursor c = db->query("SELECT * FROM F947RPDET");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.date("fec_emision_cp"), day);
    const QVariantList row = typedRow(tableDef("F947RPDET"), c.record());
    // `typedRow` gives each value of the record the type taken from the table definition. The date
    // therefore arrives as a QDate, and the first column arrives as a number.
    EXPECT_EQ(row.at(9).typeId(), QMetaType::QDate);
    EXPECT_EQ(row.at(9).toDate(), day);
    EXPECT_EQ(row.at(0).toInt(), 6);
    // a date compares with a bound date
    EXPECT_TRUE(db->scalar("SELECT 1 FROM F947RPDET WHERE fec_emision_cp BETWEEN ? AND ?",
                           {QDate(2010, 7, 1), QDate(2010, 7, 31)})
                    .has_value());
}

// The amounts are stored as text. `exactSum` must add them without going through floating point.
TEST_P(StorageTest, ExactSumOfAmountTexts) {
    const SqlDialect& d = db->dialect();
    // With no rows in the table the sum is null, not zero.
    EXPECT_TRUE(db->scalar("SELECT " + d.exactSum("funcion") + " FROM PARAM")->isNull());
    // Each value gets its own key, v followed by "k", so the empty and non-numeric values are
    // inserted without key clashes. Counting "", "abc" as 0 and "12abc" as 12, the total is 0.10 +
    // 0.20 + 0.70 + 12 + 1234567890123.45 = 1234567890136.45.
    for (const char* v : {"0.10", "0.20", "0.70", "", "abc", "12abc", "1234567890123.45"})
        db->execute("INSERT INTO PARAM VALUES ('001', ?, ?, '')", {QString(v) + "k", QString(v)});
    // a double sum of these gives 1234567890136.4500000001 or similar; this one is exact
    EXPECT_EQ(db->scalar("SELECT " + d.exactSum("funcion") + " FROM PARAM")->toString(),
              "1234567890136.45");
    // `numericValue` keeps the leading number of a text: '12abc' gives 12.
    EXPECT_EQ(db->scalar("SELECT " + d.numericValue("'12abc'"))->toInt(), 12);
    // Leading blanks are skipped and the sign is kept, and reading stops at the first character
    // that cannot continue the number: ' -3.5x' gives -3.5.
    EXPECT_EQ(db->scalar("SELECT " + d.numericValue("' -3.5x'"))->toString(), "-3.5");
    // A text with no leading number counts as 0. This is what lets "abc" add nothing to the sum
    // above.
    EXPECT_EQ(db->scalar("SELECT " + d.numericValue("'abc'"))->toInt(), 0);
}

// A Transaction that is destroyed without `commit` rolls back. Here the duplicate insert throws,
// the commit is never reached, and the first insert, which succeeded, is undone along with
// everything else.
TEST_P(StorageTest, TransactionRollsBackUnlessCommitted) {
    try {
        Transaction tx(*db);
        db->execute("INSERT INTO PARAM VALUES ('001', 'a', '', '')");
        db->execute("INSERT INTO PARAM VALUES ('001', 'a', '', '')"); // duplicate: throws
        tx.commit();
    } catch (const DbError&) {
    }
    // The table is empty, so the first insert was rolled back along with the failed one.
    EXPECT_FALSE(db->scalar("SELECT 1 FROM PARAM").has_value());
    {
        Transaction tx(*db);
        db->execute("INSERT INTO PARAM VALUES ('001', 'b', '', '')");
        // The commit comes before the end of scope, so the destructor has nothing to roll back and
        // the row stays.
        tx.commit();
    }
    EXPECT_TRUE(db->scalar("SELECT 1 FROM PARAM").has_value());
}

// A second connection holds an open write transaction. A third connection, whose busy timeout is
// 100 ms, must give up starting its own write transaction with RecordLocked, and must succeed once
// the holder commits.
TEST_P(StorageTest, AWriteTransactionWaitsForAnotherWriterAtItsStartWithinTheTimeout) {
    auto other = engine.open();
    // The Transaction is built in place inside an optional so that it stays open across the
    // following steps and is committed only when the test chooses.
    std::optional<Transaction> holding(std::in_place, *other);
    // The insert gives the holding transaction an actual write, so the other connection has
    // something to wait for.
    other->execute("INSERT INTO PARAM VALUES ('001', 'o', '', '')");
    OpenOptions quick;
    quick.busyTimeoutMs = 100;
    auto mine = engine.open(quick);
    // After waiting out its 100 ms, the failed start must raise RecordLocked and must leave the
    // connection outside any transaction.
    EXPECT_EQ(errorNumberOf([&] { Transaction tx(*mine); }), dberr::RecordLocked);
    EXPECT_FALSE(mine->inTransaction());
    holding->commit();
    Transaction tx(*mine);
    mine->execute("INSERT INTO PARAM VALUES ('001', 'm', '', '')");
    tx.commit();
    // The count is read through `db`, a third connection, so it sees both inserts only because
    // both were committed.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PARAM")->toInt(), 2);
}

// A shared TMPF947RPCAB is created through `db`. Then each of two further connections creates its
// own session copy, and through that connection the name refers to its copy.
TEST_P(StorageTest, SessionTablesAreSeenByTheirConnectionOnly) {
    for (const QString& sql : db->dialect().createTable(tableDef("TMPF947RPCAB")))
        db->execute(sql);
    auto mine = engine.open();
    auto other = engine.open();
    mine->createSessionTables(stagingTables());
    other->createSessionTables(stagingTables());
    const QString insert = "INSERT INTO TMPF947RPCAB (tip_retencion, tip_doc_ret, num_doc_ret) "
                           "VALUES ('R', 6, ?)";
    mine->execute(insert, {"20512345671"});
    other->execute(insert, {"20601112222"});
    EXPECT_EQ(mine->scalar("SELECT num_doc_ret FROM TMPF947RPCAB")->toString(), "20512345671");
    EXPECT_EQ(other->scalar("SELECT num_doc_ret FROM TMPF947RPCAB")->toString(), "20601112222");
    // Each connection reads back only its own row, and the shared table stays empty.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM TMPF947RPCAB")->toInt(), 0); // the shared one

    // work on them alone does not wait for a writer of the shared tables
    std::optional<Transaction> holding(std::in_place, *other);
    // `other` now holds an uncommitted write on the shared PARAM table. `holding` is never
    // committed, so it rolls back when it goes out of scope.
    other->execute("INSERT INTO PARAM VALUES ('001', 'o', '', '')");
    // A transaction declared as writing session tables only must start at once, even though
    // another connection is writing the shared tables.
    Transaction staging(*mine, Transaction::Writes::SessionTables);
    mine->execute("DELETE FROM TMPF947RPCAB");
    staging.commit();
    // The delete was committed, so the session table is empty.
    EXPECT_FALSE(mine->scalar("SELECT 1 FROM TMPF947RPCAB").has_value());
}

namespace {

// Fixture for the tests that need the server engine itself.
class ServerConnectionTest : public test::EngineTest {};

// Instantiated for Postgres only, and named through `test::engineName`.
INSTANTIATE_TEST_SUITE_P(Engines, ServerConnectionTest, ::testing::Values(test::Engine::Postgres),
                         test::engineName);

} // namespace

// What the user is told when the server cannot be used: Spanish, with the error's number.
TEST_P(ServerConnectionTest, FailuresAreToldInSpanishWithTheirNumber) {
    // RET_TEST_PG holds the base connection settings. Each case appends settings such as port,
    // user or dbname after them to produce a different failure.
    const QString server = qEnvironmentVariable("RET_TEST_PG");
    const QString dbname =
        db->scalar("SELECT current_database()")->toString(); // this test's own database
    // Revoking CONNECT from PUBLIC leaves `sinpermiso`, which has no grant of its own, unable to
    // connect. That gives the NoPermission case.
    db->execute("CREATE ROLE sinpermiso LOGIN");
    db->execute("REVOKE CONNECT ON DATABASE " + dbname + " FROM PUBLIC");
    // Each case gives a label for the trace, connection settings that cannot succeed, the expected
    // error number, and words the Spanish description must contain.
    struct Case {
        const char* what;
        QString conninfo;
        int number;
        const char* words;
    } cases[] = {
        {"no server answers", server + " port=1", dberr::ServerUnreachable, "no responde"},
        {"an unknown host", "host=servidor.invalid port=5432 user=velkar dbname=postgres",
         dberr::ServerUnreachable, "no se encuentra en la red"},
        {"a missing database", server + " dbname=no_existe", dberr::ServerDatabaseMissing,
         "No se encuentra la base de datos"},
        {"an unknown user", server + " user=nadie", dberr::BadAccount, "No es un nombre de cuenta"},
        {"no permission", server + " user=sinpermiso dbname=" + dbname, dberr::NoPermission,
         "No tiene los permisos"},
    };
    // Every case must throw. If `openServer` returns, the test fails with "connected".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Database::openServer(c.conninfo);
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.words)))
                << e.description().toStdString();
        }
    }
    // The role is removed again so that a later run can create it.
    db->execute("DROP ROLE sinpermiso");
}

// Programs that open a database no program has opened before, at the same moment: the first
// installs what the statements need, and every one of them gets in.
TEST_P(StorageTest, ProgramsOpeningANewDatabaseTogetherAllGetIn) {
    // A database that no program has opened yet, so the first open must install what the
    // statements need.
    test::EngineDatabase fresh(GetParam());
    fresh.createUntouched();
    constexpr int kPrograms = 6;
    // Each thread writes only its own slot, and the slots are read only after every thread has
    // been joined, so no lock is needed.
    std::vector<int> failures(kPrograms, 0);
    std::latch start(kPrograms);
    std::vector<std::thread> programs;
    for (int i = 0; i < kPrograms; ++i)
        programs.emplace_back([&, i] {
            // The latch releases all six threads together, so the opens and the first queries
            // overlap.
            start.arrive_and_wait();
            try {
                auto mine = fresh.open();
                // This query depends on what is installed when a new database is first opened.
                mine->scalar("SELECT " + mine->dialect().numericValue("'12abc'"));
            } catch (const DbError& e) {
                failures[i] = e.number();
            }
        });
    for (std::thread& p : programs)
        p.join();
    // Comparing against a vector of zeros shows which threads failed and with which error number.
    EXPECT_EQ(failures, std::vector<int>(kPrograms, 0));
}

// Rows gathered many to a statement all arrive, in full statements and in the rest; a send that
// fails forgets its rows, so that the next one does not send them again.
TEST_P(StorageTest, RowsGatheredManyToAStatementAllArriveOnce) {
    // The batch repeats the row template after the statement's prefix for each row it sends. 1234
    // rows must arrive both through the full statements and through the remainder that `flush`
    // sends.
    RowBatch batch(*db, "INSERT INTO PARAM VALUES", "('001', ?, ?, '')");
    for (int i = 0; i < 1234; ++i)
        batch.add({QString::number(i), QString("v%1").arg(i)});
    batch.flush();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PARAM")->toInt(), 1234);
    EXPECT_EQ(db->scalar("SELECT funcion FROM PARAM WHERE argumento = '1233'")->toString(),
              "v1233");

    // Key "7" was stored above, so this flush must fail with DuplicateKey.
    batch.add({"7", "again"}); // already there
    EXPECT_EQ(errorNumberOf([&] { batch.flush(); }), dberr::DuplicateKey);
    // The failed flush dropped the "7" row, so this flush sends only the "new" row. The count then
    // rises by exactly one.
    batch.add({"new", "once"});
    batch.flush();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM PARAM")->toInt(), 1235);
}

// A read of many rows gives every value as a plain query gives it, on each engine.
TEST_P(StorageTest, ManyRowsReadAsAPlainQueryReadsThem) {
    // In the first row the date is bound and mto_base_rp is given as a null text. In the second
    // row the date is null, the amount is a text containing a comma, and the name has non-ASCII
    // letters.
    db->execute("INSERT INTO F947RPDET VALUES (6, '20100070970', '201007', '0947', 'R', 6, ?, "
                "'E001', ?, ?, ?, '0.06', '', '000000')",
                {"10412345679", "00000001", QDate(2010, 7, 5), QString()});
    db->execute("INSERT INTO F947RPDET VALUES (6, '20100070970', '201007', '0947', 'R', 6, ?, "
                "'E001', ?, ?, ?, '0.06', '', '000000')",
                {QString::fromUtf8("ÑANDÚ"), "00000002", QVariant(), "1,000.50"});
    const QString sql = "SELECT tip_doc_d, num_doc_ret, fec_emision_cp, mto_base_rp, mto_imp_rp, "
                        "tip_doc_ret * 1.5 FROM F947RPDET WHERE periodo = ? ORDER BY num_cp";
    // the driver's own reading of a prepared statement against the one read of many rows
    Cursor plain = db->prepare(sql).query({"201007"});
    // `query` reads many rows in one go. Each value it gives must match what the driver's own
    // prepared statement gives.
    Cursor many = db->query(sql, {"201007"});
    int rows = 0;
    while (plain.next()) {
        ASSERT_TRUE(many.next());
        ++rows;
        // For all six columns, the two readings must agree on nullness, type, text and string
        // form. That includes the computed `tip_doc_ret * 1.5`.
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(many.value(i).isNull(), plain.value(i).isNull());
            EXPECT_EQ(many.value(i).typeId(), plain.value(i).typeId());
            EXPECT_EQ(many.text(i), plain.text(i));
            EXPECT_EQ(many.value(i).toString(), plain.value(i).toString());
        }
        EXPECT_EQ(many.date(2), plain.date(2));
        // Looking up a column by name must ignore case in both readings.
        EXPECT_EQ(many.date("FEC_EMISION_CP"), plain.date("fec_emision_cp"));
        EXPECT_EQ(many.text("NUM_DOC_RET"), plain.text("num_doc_ret"));
        EXPECT_EQ(many.record().fieldName(1).toLower(), "num_doc_ret");
    }
    // After the plain cursor has run out, the many-row cursor must have run out too.
    EXPECT_FALSE(many.next());
    EXPECT_EQ(rows, 2);
    // The many-row read must report an unknown table with the same number that `execute` does.
    EXPECT_EQ(errorNumberOf([&] { db->query("SELECT * FROM NOWHERE"); }), dberr::TableNotFound);
}

// Every kind of value a batch carries arrives as a single statement would store it: numbers,
// dates, a null text as null, an empty text as empty; a text too wide is refused as it is.
TEST_P(StorageTest, RowsGatheredManyToAStatementKeepEveryKindOfValue) {
    // Every row carries the full 14 values of F947RPDET: integers, texts, a date, a null text, the
    // text "0.06" and an empty text.
    const TableDef& vouchers = tableDef("F947RPDET");
    const auto row = [](const QString& number, const QString& serie) {
        return QVariantList{
            6,         "20100070970",          "201007",    "0947",  "R",
            6,         "10412345679",          serie,       number,  QDate(2010, 7, 5),
            QString(), QStringLiteral("0.06"), QString(""), "000000"};
    };
    // `insertInto` builds the batch's statement from the table definition, so each row must list
    // its values in the table's column order.
    RowBatch batch = RowBatch::insertInto(*db, vouchers);
    for (int i = 0; i < 300; ++i)
        batch.add(row(QString::number(i), "E001"));
    batch.flush();
    Cursor c = db->query("SELECT tip_doc_d, fec_emision_cp, mto_base_rp, por_tasa_cr, mto_imp_rp "
                         "FROM F947RPDET WHERE num_cp = '299'");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), 6);
    EXPECT_EQ(c.date(1), QDate(2010, 7, 5));
    // The null QString is stored as null.
    EXPECT_TRUE(c.value(2).isNull());
    EXPECT_EQ(c.text(3), "0.06");
    EXPECT_FALSE(c.value(4).isNull());
    // The empty text is stored as empty, not as null.
    EXPECT_TRUE(c.text(4).isEmpty());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F947RPDET")->toInt(), 300);

    // Serie "E00001" is two characters longer than the "E001" accepted above. The batch must
    // refuse it without cutting it short.
    batch.add(row("x", "E00001"));
    EXPECT_EQ(errorNumberOf([&] { batch.flush(); }), dberr::FieldTooSmall);
    // The refused row did not go in, and the 300 rows stored earlier are untouched.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F947RPDET")->toInt(), 300);
}
