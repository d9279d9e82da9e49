/*
 * Tests db::Connection against a throw-away database: it opens lazily, it retries or refuses to
 * retry after a lost link, it closes when idle, and it handles retargeting, SSL, connect failures
 * and time-outs. ConnectionTest gives each test its own fresh TestDatabase and a Connection to it,
 * with helpers that read one value, catch a write's error, and kill the connection's server
 * process from outside. CommitWithIdTest adds a scans table whose trigger refuses, kills or skips
 * rows by their code, and drives commitWithId, recording the transaction id handed over before
 * COMMIT and whether the committed hook ran. Sequences bumped by nextval count how many times a
 * statement reached the server.
 */
#include "devtools/AdminConnection.h"
#include "devtools/FaultProxy.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"
#include "tests/harness/TestDatabase.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    // Declared before connection, so it is built first and its settings are ready; members are
    // destroyed in reverse order, so the connection goes before the database is dropped.
    TestDatabase database;
    db::Connection connection{QStringLiteral("conNuv"), database.settings()};

    // Goes through db::Query, the path the screens use, so the read follows whatever rules reads
    // get; returns the first cell as text.
    QString readOne(const QString& sql)
    {
        db::Query q(QStringLiteral("dsRead"), connection);
        q.setSql(sql);
        q.open();
        return q.value(0, 0).toString();
    }

    // Returns the DbError that a SqlStatement raises; when none comes, the test is failed and an
    // empty error is returned so the caller's checks still run.
    db::DbError writeError(const QString& sql)
    {
        db::SqlStatement statement(QStringLiteral("PgSQLw"), connection);
        statement.setSql(sql);
        try {
            statement.execute();
        } catch (const db::DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return db::DbError(QString());
    }

    // Kills the connection's server process from the fixture's own session, then polls
    // pg_stat_activity every 20 ms for up to 100 rounds (about 2 s), so the next step meets a
    // closed link rather than a backend still shutting down.
    void terminateOurBackend()
    {
        const int pid = connection.backendPid();
        // A pid of 0 means no link is open yet; ASSERT leaves this helper at once.
        ASSERT_NE(pid, 0);
        database.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        // The backend is gone once the server no longer lists it.
        for (int i = 0;
             i < 100 &&
             database.count(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) > 0;
             ++i)
            QTest::qWait(20);
    }
};

TEST_F(ConnectionTest, OpensOnFirstUseAndNamesItselfToTheServer)
{
    // Building a Connection does not connect; the first query does.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(readOne(QStringLiteral("select current_setting('application_name')")), QStringLiteral("mwmskt"));
    EXPECT_TRUE(connection.isConnected());
    // This value comes from db::useIsoDateStyle, which the test main calls before any connection
    // is made.
    EXPECT_EQ(readOne(QStringLiteral("select current_setting('DateStyle')")), QStringLiteral("ISO, MDY"));
    // Sent at start-up, not SET afterwards: a pooler keeps it.
    EXPECT_EQ(readOne(QStringLiteral("select source from pg_settings where name = 'DateStyle'")),
              QStringLiteral("client"));
}

TEST_F(ConnectionTest, AReadOnAConnectionKilledByTheServerIsRepliedOnAFreshOne)
{
    // Opens the link, so there is a backend to kill.
    readOne(QStringLiteral("select 1"));
    const int before = connection.backendPid();
    terminateOurBackend();
    EXPECT_EQ(readOne(QStringLiteral("select 42")), QStringLiteral("42"));
    // A different pid shows the read ran in a new server session.
    EXPECT_NE(connection.backendPid(), before);
}

TEST_F(ConnectionTest, AReadThatBreaksTheConnectionIsRetriedOnceOnly)
{
    database.exec(QStringLiteral("create sequence tries;"));
    db::Query q(QStringLiteral("dsDies"), connection);
    // The from clause kills the session, yet nextval still runs, so each attempt that reaches the
    // server bumps the sequence by one.
    q.setSql(QStringLiteral("select nextval('tries') from pg_terminate_backend(pg_backend_pid())"));
    try {
        q.open();
        FAIL() << "the server should have closed the connection";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost());
        EXPECT_TRUE(e.message().contains(QLatin1String("terminating connection"))) << e.message().toStdString();
    }
    // last_value 2 means exactly two attempts reached the server, the first and a single retry; a
    // third attempt would have left 3.
    EXPECT_EQ(database.scalar(QStringLiteral("select last_value from tries")), QStringLiteral("2"));
    EXPECT_EQ(readOne(QStringLiteral("select 'back'")), QStringLiteral("back"));
}

TEST_F(ConnectionTest, AWriteWhoseConnectionBreaksIsNeverSentAgain)
{
    database.exec(QStringLiteral("create sequence tries; create table t (n bigint);"));
    const db::DbError error =
        writeError(QStringLiteral("insert into t select nextval('tries') from pg_terminate_backend(pg_backend_pid())"));
    EXPECT_TRUE(error.connectionLost());
    EXPECT_FALSE(error.message().isEmpty());
    // last_value 1: the insert reached the server once and was not resent after the break, unlike
    // the read above.
    EXPECT_EQ(database.scalar(QStringLiteral("select last_value from tries")), QStringLiteral("1"));
    // The broken link is left closed, so the next statement opens a new one.
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(ConnectionTest, ADeleteWhoseConnectionBreaksReportsTheBreakAndDeletesNothing)
{
    // The trigger kills the session in the middle of the delete, so the server rolls the delete
    // back.
    database.exec(QStringLiteral(
        "create table pairs (locatie text, articol text); insert into pairs values ('L1', 'A'), ('L2', 'B');"
        "create function die() returns trigger language plpgsql as $$ begin "
        "perform pg_terminate_backend(pg_backend_pid()); return old; end $$;"
        "create trigger die before delete on pairs for each row execute function die();"));
    db::Query q(QStringLiteral("dsPairs"), connection);
    q.setSql(QStringLiteral("select locatie, articol from pairs order by locatie"));
    q.setUpdateTable(QStringLiteral("pairs"), {QStringLiteral("locatie"), QStringLiteral("articol")});
    q.open();
    try {
        q.deleteCurrent();
        FAIL() << "the server should have closed the connection";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from pairs")), 2);
    // The query's own rows still hold both rows, which matches the server after the rollback.
    EXPECT_EQ(q.rowCount(), 2);
}

TEST_F(ConnectionTest, AWriteAfterTheServerClosedAnIdleConnectionGoesThroughOnAFreshOne)
{
    database.exec(QStringLiteral("create table t (n int);"));
    readOne(QStringLiteral("select 1"));
    // Killed while idle, so the client finds the break only when it sends the insert.
    terminateOurBackend();
    db::SqlStatement insert(QStringLiteral("PgSQLi"), connection);
    insert.setSql(QStringLiteral("insert into t values (1)"));
    // execute returns the number of rows affected; 1 shows the insert went through on a new link,
    // unlike a write that broke in the middle of the statement.
    EXPECT_EQ(insert.execute(), 1);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from t")), 1);
}

TEST_F(ConnectionTest, ClosesWhenIdle)
{
    // 0 ms closes the link as soon as the read is done.
    connection.setIdleCloseMs(0);
    readOne(QStringLiteral("select 1"));
    EXPECT_FALSE(connection.isConnected());

    // With 50 ms the link stays open right after the read and is closed by a timer, which needs
    // the event loop that qWaitFor runs.
    connection.setIdleCloseMs(50);
    readOne(QStringLiteral("select 1"));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connection.isConnected(); }, 5000));
}

TEST_F(ConnectionTest, RetargetingClosesTheOpenConnection)
{
    readOne(QStringLiteral("select 1"));
    // Setting the database the link is already on keeps the link open.
    connection.setDatabase(database.name());
    EXPECT_TRUE(connection.isConnected());
    TestDatabase other;
    // A different name closes the link, and the next read opens one to the new database.
    connection.setDatabase(other.name());
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(readOne(QStringLiteral("select current_database()")), other.name());
}

TEST_F(ConnectionTest, SslRequiredUsesSslOrFailsWithTheQuotedMessage)
{
    connection.setSslMode(QStringLiteral("require"));
    // The main server has SSL on, so require succeeds and the session shows as encrypted.
    EXPECT_EQ(readOne(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")),
              QStringLiteral("true"));

    // The same template on the plain server, which has SSL off.
    TestDatabase plain(QStringLiteral("tpl_company"), TestServer::plain());
    db::ConnectionSettings settings = plain.settings();
    settings.sslMode = QStringLiteral("require");
    db::Connection refused(QStringLiteral("conNuvMob"), settings);
    db::Query q(QStringLiteral("dsNuvMobil"), refused);
    q.setSql(QStringLiteral("select 1"));
    try {
        q.open();
        FAIL() << "a server without SSL must be refused";
    } catch (const db::DbError& e) {
        // The whole message must equal this text, so nothing may be added around it.
        EXPECT_EQ(e.message(), QStringLiteral("SSL connection is not allowed"));
    }
}

TEST_F(ConnectionTest, ConnectFailuresAreReportedAndNotRetried)
{
    struct Case {
        const char* what;
        db::ConnectionSettings settings;
        const char* contains;
    };
    db::ConnectionSettings wrongPassword = database.settings();
    wrongPassword.password = QStringLiteral("wrong");
    db::ConnectionSettings noServer = database.settings();
    // Port 1 has nothing listening, so the attempt is refused at once.
    noServer.port = 1;
    db::ConnectionSettings unusable = database.settings();
    // With a reason set, opening must fail with that reason in its message.
    unusable.unusableReason = QStringLiteral("The setting database/password is missing from /x/mwmskt.ini");
    for (const Case& c : {Case{"wrong password", wrongPassword, "password authentication failed for user \"nuv\""},
                          Case{"nothing listening", noServer, "Connection refused"},
                          Case{"not configured", unusable, "database/password is missing"}}) {
        SCOPED_TRACE(c.what);
        db::Connection con(QStringLiteral("con"), c.settings);
        db::Query q(QStringLiteral("dsX"), con);
        q.setSql(QStringLiteral("select 1"));
        try {
            q.open();
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.contains))) << e.message().toStdString();
            // No attempt may connect, no message may begin with the server's FATAL severity word,
            // and no failure may be reported as a lost link.
            EXPECT_FALSE(e.message().startsWith(QLatin1String("FATAL"))) << e.message().toStdString();
            EXPECT_FALSE(e.connectionLost());
        }
        EXPECT_FALSE(con.isConnected());
    }
}

// A write that must store one row: its transaction's id kept before the
// COMMIT, then the COMMIT with a read behind it.
class CommitWithIdTest : public ConnectionTest {
protected:
    // The trigger acts on the code: NO raises an error with a hint, DIE kills the session in the
    // middle of the insert, SKIP returns null so no row is stored, and any other code is inserted.
    void SetUp() override
    {
        database.exec(QStringLiteral(
            "create table scans (code text not null, n int);"
            "create function refuse() returns trigger language plpgsql as $$ begin "
            "  if new.code = 'NO' then raise exception 'Code % refused', new.code using hint = 'scan another'; end if;"
            "  if new.code = 'DIE' then perform pg_terminate_backend(pg_backend_pid()); end if;"
            "  if new.code = 'SKIP' then return null; end if;"
            "  return new; end $$;"
            "create trigger refuse before insert on scans for each row execute function refuse();"));
    }

    // The code travels as parameter $1 and is never pasted into the SQL.
    static db::Statement insertOf(const QString& code)
    {
        db::ParamList params;
        params.reset({QStringLiteral("code")});
        params[QStringLiteral("code")].setValue(code);
        return {QStringLiteral("insert into scans (code) values ($1)"), params.bind(QStringLiteral("write"))};
    }

    // Resets kept and committed, then calls commitWithId with three hooks: beforeCommit records
    // the transaction id and runs the test's own hook, committed sets the flag, and read supplies
    // the statement sent after COMMIT.
    db::CommitAnswer send(db::Connection& on, const QString& code,
                          const QString& read = QStringLiteral("select count(*) from scans"))
    {
        kept = {};
        committed = false;
        return on.commitWithId(insertOf(code), {.beforeCommit =
                                                    [this](const db::TransactionId& id, const db::Result&) {
                                                        kept = id;
                                                        beforeCommit();
                                                    },
                                                .committed = [this] { committed = true; },
                                                .read =
                                                    [read] {
                                                        // The read takes no parameters.
                                                        return std::optional<db::Statement>({read, {}});
                                                    }});
    }
    db::CommitAnswer send(const QString& code, const QString& read = QStringLiteral("select count(*) from scans"))
    {
        return send(connection, code, read);
    }

    // A number of 0 means beforeCommit never ran.
    db::TransactionId kept;
    bool committed = false;
    // A test replaces this to act or to check in the moment between the kept id and the COMMIT.
    std::function<void()> beforeCommit = [] {};
};

TEST_F(CommitWithIdTest, TheIdIsKeptBeforeTheCommitAndTheReadSeesTheRowCommitted)
{
    beforeCommit = [this] {
        // Not committed yet: no one else sees it.
        EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 0);
    };
    const db::CommitAnswer answer = send(QStringLiteral("B1"));
    EXPECT_FALSE(answer.refusal);
    EXPECT_FALSE(answer.readError);
    // The read ran after COMMIT on the same link and saw the one row.
    EXPECT_STREQ(answer.read.value(0, 0), "1");
    EXPECT_TRUE(committed);
    EXPECT_EQ(connection.transactionStatus(kept), db::TransactionStatus::Committed);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
    // The connection still serves ordinary reads afterwards.
    EXPECT_EQ(readOne(QStringLiteral("select count(*) from scans")), QStringLiteral("1"));
}

TEST_F(CommitWithIdTest, ARefusalOrARowNotWrittenStoresNothingAndLeavesTheConnectionUsable)
{
    struct Case {
        const char* code;
        const char* message;
    };
    for (const Case& c : {Case{"NO", "Code NO refused\nscan another"},
                          Case{"SKIP", "The server stored 0 rows instead of one (INSERT 0 0)."}}) {
        SCOPED_TRACE(c.code);
        const db::CommitAnswer answer = send(QString::fromLatin1(c.code));
        ASSERT_TRUE(answer.refusal);
        // For NO, the refusal's message is the server's message and its hint joined by a newline.
        EXPECT_EQ(answer.refusal->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(kept.number, 0); // never got as far as the COMMIT
        EXPECT_FALSE(committed);
        EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 0);
        EXPECT_EQ(readOne(QStringLiteral("select count(*) from scans")), QStringLiteral("0"));
    }
    // After either case, the same connection commits normally.
    EXPECT_FALSE(send(QStringLiteral("B2")).refusal);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
}

TEST_F(CommitWithIdTest, AFailingReadDoesNotUndoTheWrite)
{
    const db::CommitAnswer answer = send(QStringLiteral("B1"), QStringLiteral("select * from no_such_table"));
    EXPECT_FALSE(answer.refusal);
    EXPECT_TRUE(committed);
    ASSERT_TRUE(answer.readError);
    // A missing table is an ordinary server error, not a lost link: the read failed and the write
    // stands.
    EXPECT_FALSE(answer.readError->connectionLost());
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
}

TEST_F(CommitWithIdTest, ACheckThatFailsAtCommitIsARefusal)
{
    // The deferred unique check runs only at COMMIT, so the second DUP gets through the insert and
    // fails when it commits.
    database.exec(QStringLiteral("alter table scans add constraint late_code unique (code) deferrable initially "
                                 "deferred; insert into scans values ('DUP');"));
    const db::CommitAnswer answer = send(QStringLiteral("DUP"));
    ASSERT_TRUE(answer.refusal);
    // 23505 is PostgreSQL's unique_violation.
    EXPECT_EQ(answer.refusal->sqlState(), QStringLiteral("23505"));
    EXPECT_FALSE(committed);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
    // The failed commit leaves the connection able to commit again.
    EXPECT_FALSE(send(QStringLiteral("B2")).refusal);
}

TEST_F(CommitWithIdTest, TheLinkLostBeforeTheCommitWasSentIsNoDoubt)
{
    // Opens the link first, so the kill happens during the insert and not while connecting.
    readOne(QStringLiteral("select 1"));
    try {
        send(QStringLiteral("DIE"));
        FAIL() << "the server should have closed the connection";
    } catch (const db::InDoubtError&) {
        FAIL() << "nothing was committed, and we know it";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.connectionLost());
    }
    // Zero: the link died during the insert, before any id was kept, so the outcome is certain and
    // nothing was committed.
    EXPECT_EQ(kept.number, 0);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 0);
}

TEST_F(CommitWithIdTest, TheLinkLostAfterTheCommitWasSentIsInDoubtAndTheServerKnowsTheOutcome)
{
    readOne(QStringLiteral("select 1"));
    const int backend = connection.backendPid();
    // The backend dies between the kept id and the COMMIT.
    beforeCommit = [&] { database.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(backend)); };
    try {
        send(QStringLiteral("B1"));
        FAIL() << "the server should have closed the connection";
    } catch (const db::InDoubtError& e) {
        EXPECT_TRUE(e.connectionLost());
        // The error carries the kept id, so a caller can ask the server about it later.
        EXPECT_EQ(e.transactionId(), kept.number);
        // The backend died before the COMMIT reached it, so the server reports the transaction as
        // aborted.
        EXPECT_EQ(connection.transactionStatus(kept), db::TransactionStatus::Aborted);
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 0);
}

TEST_F(CommitWithIdTest, AnIdThatCannotBeKeptStopsTheWriteUncommitted)
{
    // A throw from the hook is passed on unchanged, and the transaction never commits.
    beforeCommit = [] { throw std::runtime_error("disk full"); };
    EXPECT_THROW(send(QStringLiteral("B1")), std::runtime_error);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 0);
    beforeCommit = [] {};
    // The same connection works again afterwards.
    EXPECT_FALSE(send(QStringLiteral("B2")).refusal);
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
}

// What became of a transaction whose COMMIT went unanswered is taken from
// the server only when it can tell: never from another server's history,
// nor from an id it never gave out or no longer remembers.
TEST_F(CommitWithIdTest, AnOutcomeIsToldOnlyWhenTheServerCanTellIt)
{
    send(QStringLiteral("B1"));
    ASSERT_NE(kept.number, 0);
    // server names the history the id belongs to; a value that differs stands for a server
    // promoted since.
    ASSERT_FALSE(kept.server.isEmpty());
    struct Case {
        const char* what;
        db::TransactionId asked;
        db::TransactionStatus status;
    };
    const QString elsewhere = QStringLiteral("1/00000002");
    for (const Case& c :
         {Case{"committed here", kept, db::TransactionStatus::Committed},
          Case{"a server promoted since", {kept.number, elsewhere}, db::TransactionStatus::Unknown},
          Case{"an id never given out", {kept.number + 1000000, kept.server}, db::TransactionStatus::Unknown}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(connection.transactionStatus(c.asked), c.status);
    }

    // The commit log no longer reaching back so far: the server says NULL.
    database.exec(
        QStringLiteral("create schema shadow;"
                       "create function shadow.txid_status(bigint) returns text language sql as 'select null::text';"
                       "alter database %1 set search_path = shadow, pg_catalog, public;")
            .arg(database.name()));
    // A new connection, because ALTER DATABASE SET only reaches sessions started after it.
    db::Connection forgetful(QStringLiteral("forgetful"), database.settings());
    EXPECT_EQ(forgetful.transactionStatus(kept), db::TransactionStatus::Unknown);
}

// A session of ours left idle inside its transaction, its client gone where
// the server cannot see it go, holds its transaction "in progress" until it is ended.
TEST_F(CommitWithIdTest, AnOrphanedTransactionIsEndedAndThenToldAborted)
{
    AdminConnection orphan(database.settings());
    orphan.exec(QStringLiteral("begin; insert into scans values ('H')"));
    // txid_current, run inside the open transaction, gives that transaction's id; server is left
    // empty.
    const db::TransactionId held{orphan.scalar(QStringLiteral("select txid_current()")).toLongLong(), {}};
    // Asked while that session still holds the transaction open.
    EXPECT_EQ(connection.transactionStatus(held), db::TransactionStatus::InProgress);
    // Nothing but that session is ended: another one's open transaction stays.
    AdminConnection busy(database.settings());
    busy.exec(QStringLiteral("begin; insert into scans values ('K')"));
    // true: the session that held this id was ended.
    EXPECT_TRUE(connection.endOrphanedTransaction(held.number));
    EXPECT_EQ(connection.transactionStatus(held), db::TransactionStatus::Aborted);
    // false the second time: no session holds the id any more.
    EXPECT_FALSE(connection.endOrphanedTransaction(held.number));
    busy.exec(QStringLiteral("commit"));
    // Only K remains: H was rolled back with its session, and busy committed K.
    EXPECT_EQ(database.scalar(QStringLiteral("select string_agg(code, ',') from scans")), QStringLiteral("K"));
}

TEST(ErrorKindTest, EachServerErrorIsALostLinkPassingTroubleOrARefusal)
{
    using Kind = db::DbError::Kind;
    struct Case {
        const char* sqlState;
        Kind kind;
    };
    for (const Case& c : {Case{"40P01", Kind::Passing}, // deadlock
                          Case{"40001", Kind::Passing}, // serialization failure
                          Case{"55P03", Kind::Passing}, // lock time-out
                          Case{"57014", Kind::Passing}, // statement time-out
                          Case{"25006", Kind::Passing}, // a read-only standby
                          Case{"53100", Kind::Passing}, // disk full
                          Case{"53300", Kind::Passing}, // too many connections
                          Case{"58030", Kind::Passing}, // I/O error
                          Case{"42501", Kind::Passing}, // a grant the site must give
                          Case{"XX000", Kind::Passing}, // the server's internal error
                          Case{"P0001", Kind::Refusal}, // a trigger's raise exception
                          Case{"23505", Kind::Refusal}, // a unique constraint
                          Case{"23514", Kind::Refusal}, // a check constraint
                          Case{"22001", Kind::Refusal}, // a value too long
                          Case{"MW001", Kind::Refusal}, // a trigger's own code
                          Case{"", Kind::Refusal}}) {   // the client's own check
        SCOPED_TRACE(c.sqlState);
        // Kind is judged from the SQLSTATE alone; an empty state counts as a refusal.
        EXPECT_EQ(db::DbError(QStringLiteral("x"), QString::fromLatin1(c.sqlState)).kind(), c.kind);
    }
    for (const auto cause :
         {db::DbError::Cause::ConnectionLost, db::DbError::Cause::NoAnswer, db::DbError::Cause::Unreachable}) {
        // Each of the three causes, given with 08006, makes the error a LostLink.
        EXPECT_EQ(db::DbError(QStringLiteral("x"), QStringLiteral("08006"), cause).kind(), Kind::LostLink);
    }
}

// Through the pooler, one terminal's link breaks just after its commit's
// answer, while the read sent with it still runs on the server. No other
// terminal may get that read's answer for its own.
TEST_F(CommitWithIdTest, ThroughThePoolerALostClientsReadReachesNoOtherClient)
{
    const TestServer pooler = TestServer::pooler();
    const db::ConnectionSettings pooled = pooler.settings(database.name());
    // Holds one of the pool's two server connections, so the other client can
    // only get the lost one's.
    AdminConnection holder(pooled);
    // Under transaction pooling, an open transaction keeps one server connection to itself.
    holder.exec(QStringLiteral("begin; select 1"));
    // The proxy sits between the lost client and the pooler, so only that client's link is cut.
    devtools::FaultProxy link(pooler.host.toStdString(), pooler.port);
    db::ConnectionSettings cut = pooled;
    cut.port = link.port();
    db::Connection lost(QStringLiteral("lost"), cut);
    // Cuts the link once the commit's answer has gone by, while the pg_sleep read is still running
    // on the server.
    link.arm(devtools::FaultProxy::Fault::CutAfterCommitAnswer);
    // In doubt: the link broke after the COMMIT, before its answer reached the client.
    EXPECT_THROW(send(lost, QStringLiteral("B1"), QStringLiteral("select 'lost' from pg_sleep(1)")), db::InDoubtError);

    db::Connection other(QStringLiteral("other"), pooled);
    // Must get its own value, not the lost client's 'lost'.
    EXPECT_STREQ(other.read(QStringLiteral("select 'other'"), {}).value(0, 0), "other");
    // The lost client's insert did commit.
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from scans")), 1);
}

TEST_F(ConnectionTest, AServerThatDoesNotAnswerInTimeFailsTheStatementAndIsNotAskedAgain)
{
    db::ConnectionSettings settings = database.settings();
    // 300 ms is asked for, and the message below states 1 s for it.
    settings.responseTimeoutMs = 300;
    db::Connection impatient(QStringLiteral("conNuv"), settings);
    int waits = 0, waiting = 0;
    // Called with true when a wait starts and false when it ends: waits counts the starts, and
    // waiting counts the starts not yet ended.
    impatient.setWaitObserver([&](bool now) {
        waits += now ? 1 : 0;
        waiting += now ? 1 : -1;
    });
    database.exec(QStringLiteral("create sequence tries;"));
    db::Query slow(QStringLiteral("dsSlow"), impatient);
    slow.setSql(QStringLiteral("select nextval('tries'), pg_sleep(2)"));
    try {
        slow.open();
        FAIL() << "the statement should have timed out";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.cause(), db::DbError::Cause::NoAnswer);
        EXPECT_EQ(e.message(),
                  QStringLiteral("The database server did not answer within 1 s. Check the network connection."));
    }
    EXPECT_FALSE(impatient.isConnected());
    // 1: the timed-out read was not sent again.
    EXPECT_EQ(database.scalar(QStringLiteral("select last_value from tries")), QStringLiteral("1"));
    // Told of the wait, and of its end despite the failure.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(waiting, 0);
    // The next statement goes through on a fresh connection.
    db::Query quick(QStringLiteral("dsQuick"), impatient);
    quick.setSql(QStringLiteral("select 'back'"));
    quick.open();
    EXPECT_EQ(quick.value(0, 0).toString(), QStringLiteral("back"));
}

} // namespace
