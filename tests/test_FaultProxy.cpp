/*
 * Runs devtools::FaultProxy between libpq clients and a TestDatabase server to check that it
 * forwards traffic intact, cuts a session just before or just after a commit's answer, passes TLS
 * through without acting on it, and black-holes, resets, retargets and delays on request. Each
 * FaultProxyTest builds its own database with a probe table and a proxy in front of that server. A
 * client connects through proxy.port(), the test arms a fault or calls a control method, and the
 * outcome is read back over a direct connection, polling with settled() because the server notices
 * a cut only later. The cut tests form one parameterised suite whose cases pair a fault with a way
 * of committing, plus the transaction state and row count expected.
 */
#include "devtools/AdminConnection.h"
#include "devtools/FaultProxy.h"
#include "platform/db/Result.h"
#include "tests/harness/TestDatabase.h"

#include <QThread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using devtools::FaultProxy;

// Whether what was sent on `conn` has its whole answer, or lost its
// connection, before the time is up.
bool settlesWithin(PGconn* conn, std::chrono::milliseconds timeout)
{
    // The deadline is fixed once so that repeated polls share one budget. The loop ends when the
    // answer is complete (PQisBusy returns 0) or when PQconsumeInput fails, as it does on a lost
    // connection, and both count as settled.
    const Clock::time_point deadline = Clock::now() + timeout;
    while (PQconsumeInput(conn) == 1 && PQisBusy(conn) == 1) {
        // Rounded up so that a remainder under a millisecond still polls instead of giving up
        // early. With a 0ms timeout the first busy check alone decides.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            return false;
        // The poll result is not checked, because the loop re-reads the connection state after
        // every wait.
        pollfd socket{PQsocket(conn), POLLIN, 0};
        ::poll(&socket, 1, static_cast<int>(left.count()));
    }
    return true;
}

// The result of the next statement in a pipeline, past the null that ends
// the one before.
db::Result nextResult(PGconn* conn)
{
    // A non-null result is taken as it is; a null is read as the end of the previous statement's
    // results, and one more result is fetched.
    PGresult* result = PQgetResult(conn);
    return db::Result(result != nullptr ? result : PQgetResult(conn));
}

ExecStatusType statusOf(const db::Result& result)
{
    return PQresultStatus(result.get());
}

std::string insertProbe(int value)
{
    return "insert into probe values (" + std::to_string(value) + ")";
}

// Stores `value` in one pipeline, [begin; txid_current(); insert; Sync]
// [commit; Sync], the commit as a Parse. Returns the transaction's id, which
// is answered before the commit.
QString commitInAPipeline(PGconn* conn, int value)
{
    // Each statement is queued with the extended protocol; in pipeline mode nothing waits for an
    // answer.
    const auto send = [conn](const std::string& sql) {
        EXPECT_EQ(PQsendQueryParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0), 1);
    };
    EXPECT_EQ(PQenterPipelineMode(conn), 1);
    send("begin");
    send("select txid_current()");
    send(insertProbe(value));
    // The first Sync closes begin, txid_current and the insert, so their answers can reach the
    // client while the commit still waits behind the second Sync. That lets the proxy cut around
    // the commit alone, with the id already in the client's hands.
    EXPECT_EQ(PQpipelineSync(conn), 1);
    // Written in upper case, unlike the other statements; the cut tests expect the fault to fire
    // on this spelling too.
    send("COMMIT");
    EXPECT_EQ(PQpipelineSync(conn), 1);

    // Answers arrive in order: begin, the id, the insert, then the first Sync. What follows must
    // not be a successful commit, since the proxy cuts either before forwarding the commit or
    // after its answer.
    EXPECT_EQ(statusOf(nextResult(conn)), PGRES_COMMAND_OK);
    const db::Result id = nextResult(conn);
    EXPECT_EQ(statusOf(id), PGRES_TUPLES_OK) << PQerrorMessage(conn);
    EXPECT_EQ(statusOf(nextResult(conn)), PGRES_COMMAND_OK);
    EXPECT_EQ(statusOf(nextResult(conn)), PGRES_PIPELINE_SYNC);
    EXPECT_NE(statusOf(nextResult(conn)), PGRES_COMMAND_OK) << "the commit's answer reached the client";
    // The id is read only when its query succeeded; an empty string tells the caller that the
    // answers before the commit were lost.
    return statusOf(id) == PGRES_TUPLES_OK ? QString::fromUtf8(id.value(0, 0)) : QString();
}

// The same with one simple Query per statement, the commit spelled loosely.
QString commitStatementByStatement(PGconn* conn, int value)
{
    // PQexec waits for each answer, so every statement before the commit has finished through the
    // proxy before the commit is sent.
    EXPECT_EQ(statusOf(db::Result(PQexec(conn, "begin"))), PGRES_COMMAND_OK);
    const db::Result id(PQexec(conn, "select txid_current()"));
    EXPECT_EQ(statusOf(db::Result(PQexec(conn, insertProbe(value).c_str()))), PGRES_COMMAND_OK);
    // A leading newline, mixed case and a space before the semicolon; the fault is expected to
    // fire on this form as well.
    EXPECT_NE(statusOf(db::Result(PQexec(conn, "\n Commit ;"))), PGRES_COMMAND_OK)
        << "the commit's answer reached the client";
    return statusOf(id) == PGRES_TUPLES_OK ? QString::fromUtf8(id.value(0, 0)) : QString();
}

// A TCP connection to the proxy that speaks no further than it is told.
class RawClient {
public:
    // A failed connect is recorded as a test failure and not thrown, so the object is still built
    // and its destructor still closes fd_.
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in proxy{};
        proxy.sin_family = AF_INET;
        proxy.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        proxy.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&proxy), sizeof proxy), 0);
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // An SSLRequest, which a server answers at once with one byte.
    void askForTls() const
    {
        constexpr std::array<unsigned char, 8> request{0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE, which would end the
        // test process.
        EXPECT_EQ(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL), 8);
    }
    // Something to read within the time: data, an end or a reset.
    bool readableWithin(std::chrono::milliseconds timeout) const
    {
        pollfd socket{fd_, POLLIN, 0};
        // A 0ms timeout checks without waiting; poll reports pending data, an orderly end and a
        // reset alike.
        return ::poll(&socket, 1, static_cast<int>(timeout.count())) == 1;
    }
    char readByte() const
    {
        char byte = '\0';
        EXPECT_EQ(::recv(fd_, &byte, 1, 0), 1);
        return byte;
    }
    // The errno of the next read; 0 when it did not fail.
    int readError() const
    {
        char byte = '\0';
        // errno is read only when recv failed. An orderly end returns 0 bytes and so yields 0,
        // which is how a reset is told apart from it.
        return ::recv(fd_, &byte, 1, 0) < 0 ? errno : 0;
    }

private:
    int fd_;
};

class FaultProxyTest : public ::testing::Test {
protected:
    // The member TestDatabase is built before this body runs, so each test starts with its own
    // empty probe table.
    FaultProxyTest() { database.exec(QStringLiteral("create table probe (v int)")); }

    // A session through the proxy; without TLS, as the cuts need.
    AdminConnection throughProxy(const QString& sslMode = QStringLiteral("disable")) const
    {
        // Starts from the direct settings and changes only the address, port and TLS mode, so the
        // user and database name stay the same.
        db::ConnectionSettings settings = database.settings();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = proxy.port();
        settings.sslMode = sslMode;
        return AdminConnection(settings);
    }

    // What `sql` reads on a direct connection once it no longer reads
    // `whileThis`: the server learns of a cut only when the backend next
    // reads from its client.
    QString settled(const QString& sql, const QString& whileThis) const
    {
        QString value = database.scalar(sql);
        // Polls every 20ms, at most 250 times, about five seconds in all. The last value read is
        // returned even if it still equals whileThis, so a timeout shows up as a mismatch in the
        // caller's assertion.
        for (int attempt = 0; attempt < 250 && value == whileThis; ++attempt) {
            QThread::msleep(20);
            value = database.scalar(sql);
        }
        return value;
    }

    int rowsWith(int value) const
    {
        return database.count(QStringLiteral("select count(*) from probe where v = %1").arg(value));
    }

    TestDatabase database;
    // Declared after database so that it is built after it, from the server address the database
    // reports; members are built in declaration order.
    FaultProxy proxy{database.server().host.toStdString(), database.server().port};
};

TEST_F(FaultProxyTest, PassesManyRoundTripsAndMessagesLongerThanOneRead)
{
    AdminConnection client = throughProxy();
    // 200 statements over one session keep the proxy forwarding across many turns.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(client.scalar(QStringLiteral("select %1").arg(i)), QString::number(i));
    // 600000 characters each way, so a single message spans several reads.
    const QString text = QStringLiteral("ab").repeated(300000);
    EXPECT_EQ(client.scalar(QStringLiteral("select repeat('ab', 300000)")), text);
    EXPECT_EQ(client.scalar(QStringLiteral("select length('%1')").arg(text)), QStringLiteral("600000"));
    // Everything above went over one session, so the proxy accepted exactly one connection.
    EXPECT_EQ(proxy.connectionsAccepted(), 1);
}

// settledAs is the txid_status the server ends on; rowsStored is the number of probe rows holding
// 1 afterwards.
struct CutCase {
    const char* name;
    FaultProxy::Fault fault;
    QString (*commit)(PGconn*, int);
    QString settledAs;
    int rowsStored;
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const CutCase& cut, std::ostream* out)
{
    *out << cut.name;
}

class FaultProxyCut : public FaultProxyTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(FaultProxyCut, LosesTheConnectionAroundTheCommitAndLeavesTheServerAsNamed)
{
    AdminConnection client = throughProxy();
    proxy.arm(GetParam().fault);

    // The commit function runs the whole transaction, and the armed fault fires during its commit.
    const QString id = GetParam().commit(client.handle(), 1);
    ASSERT_FALSE(id.isEmpty()) << "the answers before the commit did not reach the client";
    // The client's connection is lost either way, whether the cut fell before or after the
    // commit's answer.
    EXPECT_EQ(PQstatus(client.handle()), CONNECTION_BAD);
    EXPECT_TRUE(proxy.fired());
    // txid_status reads in progress until the backend notices the cut, which is why settled()
    // polls for the final state.
    EXPECT_EQ(settled(QStringLiteral("select txid_status(%1)").arg(id), QStringLiteral("in progress")),
              GetParam().settledAs);
    EXPECT_EQ(rowsWith(1), GetParam().rowsStored);

    // Once fired, the proxy passes commits again.
    AdminConnection next = throughProxy();
    next.exec(QStringLiteral("begin"));
    next.exec(QString::fromStdString(insertProbe(2)));
    next.exec(QStringLiteral("commit"));
    EXPECT_EQ(rowsWith(2), 1);
}

// A cut before the commit, in either protocol, leaves the transaction aborted with no row stored.
// A cut after the commit's answer leaves it committed with one row, although the client never
// learned so.
INSTANTIATE_TEST_SUITE_P(Cuts, FaultProxyCut,
                         ::testing::Values(CutCase{"BeforeAPipelinedCommit", FaultProxy::Fault::CutBeforeCommit,
                                                   commitInAPipeline, "aborted", 0},
                                           CutCase{"BeforeACommitQuery", FaultProxy::Fault::CutBeforeCommit,
                                                   commitStatementByStatement, "aborted", 0},
                                           CutCase{"AfterAPipelinedCommitsAnswer",
                                                   FaultProxy::Fault::CutAfterCommitAnswer, commitInAPipeline,
                                                   "committed", 1},
                                           CutCase{"AfterACommitQuerysAnswer", FaultProxy::Fault::CutAfterCommitAnswer,
                                                   commitStatementByStatement, "committed", 1}),
                         [](const ::testing::TestParamInfo<CutCase>& cut) { return std::string(cut.param.name); });

TEST_F(FaultProxyTest, ATlsSessionPassesUnreadAndNoCutFiresInIt)
{
    // The fault is armed before the TLS session opens, so any commit in it could trigger it; the
    // proxy cannot read encrypted traffic, and the test expects it not to fire.
    proxy.arm(FaultProxy::Fault::CutAfterCommitAnswer);
    AdminConnection client = throughProxy(QStringLiteral("require"));
    EXPECT_EQ(PQsslInUse(client.handle()), 1);
    client.exec(QStringLiteral("begin"));
    client.exec(QString::fromStdString(insertProbe(1)));
    client.exec(QStringLiteral("commit"));
    EXPECT_FALSE(proxy.fired());
    EXPECT_EQ(rowsWith(1), 1);
}

TEST_F(FaultProxyTest, ABlackHolePassesNothingAndClosesNothingUntilRestoredForNewSessions)
{
    AdminConnection stuck = throughProxy();
    // Black-holed after the first session is up, so both that session and a connection opened
    // afterwards are caught.
    proxy.blackHole();
    ASSERT_EQ(PQsendQuery(stuck.handle(), "select 1"), 1);
    const RawClient newcomer(proxy.port());
    // A server answers this request at once, so no reply shows the newcomer's traffic is held too.
    newcomer.askForTls();

    // Neither an answer nor a lost connection arrives within a second, and libpq still reports the
    // session as fine.
    EXPECT_FALSE(settlesWithin(stuck.handle(), 1s));
    EXPECT_EQ(PQstatus(stuck.handle()), CONNECTION_OK);
    EXPECT_FALSE(newcomer.readableWithin(0ms));

    proxy.restore();
    // A session opened after restore works normally.
    EXPECT_EQ(throughProxy().scalar(QStringLiteral("select 42")), QStringLiteral("42"));
    // The sessions caught in the black hole stay stuck even after restore; it applies only to new
    // sessions.
    EXPECT_FALSE(settlesWithin(stuck.handle(), 0ms)) << "a black-holed session came back";
    EXPECT_FALSE(newcomer.readableWithin(0ms)) << "a black-holed session came back";
    // Three connections: stuck, newcomer and the one opened after restore.
    EXPECT_EQ(proxy.connectionsAccepted(), 3);
}

TEST_F(FaultProxyTest, AResetReachesBothSidesAtOnce)
{
    AdminConnection client = throughProxy();
    PGconn* const conn = client.handle();
    const int backend = PQbackendPID(conn);
    const RawClient raw(proxy.port());
    raw.askForTls();
    // An answered request proves the raw connection reaches the server through the proxy before
    // the reset.
    ASSERT_TRUE(raw.readableWithin(5s));
    EXPECT_EQ(raw.readByte(), 'S');

    proxy.resetAll();
    // libpq words a reset like an orderly end; a plain socket tells them apart.
    ASSERT_TRUE(raw.readableWithin(5s));
    // The plain socket sees ECONNRESET, where a libpq client would see only a lost connection.
    EXPECT_EQ(raw.readError(), ECONNRESET);
    pollfd socket{PQsocket(conn), POLLIN, 0};
    ASSERT_EQ(::poll(&socket, 1, 5000), 1);
    // PQconsumeInput returns 0 on the lost connection and marks it bad.
    EXPECT_EQ(PQconsumeInput(conn), 0);
    EXPECT_EQ(PQstatus(conn), CONNECTION_BAD);
    // The backend leaves pg_stat_activity once the server sees the reset, so the count goes from 1
    // to 0.
    EXPECT_EQ(settled(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(backend),
                      QStringLiteral("1")),
              QStringLiteral("0"));
}

TEST_F(FaultProxyTest, AnOrphanedSessionStaysIdleInTransactionOnTheServerUntilReset)
{
    AdminConnection client = throughProxy();
    const int backend = PQbackendPID(client.handle());
    // After this fault fires the client sees its connection fail, while the server's side, as the
    // checks below show, stays open with the transaction still running.
    proxy.arm(FaultProxy::Fault::OrphanAtCommit);

    const QString id = commitStatementByStatement(client.handle(), 1);
    ASSERT_FALSE(id.isEmpty()) << "the answers before the commit did not reach the client";
    EXPECT_EQ(PQstatus(client.handle()), CONNECTION_BAD);
    EXPECT_TRUE(proxy.fired());
    // Long enough for a backend told of the end to have gone.
    QThread::msleep(300);
    // Matching backend_xid to the id checks that it is this same transaction that is still open,
    // not a later one on that backend.
    EXPECT_EQ(database.scalar(QStringLiteral("select state from pg_stat_activity where pid = %1 and "
                                             "backend_xid = xid('%2'::xid8)")
                                  .arg(backend)
                                  .arg(id)),
              QStringLiteral("idle in transaction"));

    // Resetting ends the server's side too, and the open transaction is then aborted.
    proxy.resetAll();
    EXPECT_EQ(settled(QStringLiteral("select txid_status(%1)").arg(id), QStringLiteral("in progress")),
              QStringLiteral("aborted"));
}

TEST_F(FaultProxyTest, RetargetingMovesOnlyTheConnectionsThatFollow)
{
    const TestServer plain = TestServer::plain();
    const QString serverPort = QStringLiteral("select inet_server_port()");
    AdminConnection before = throughProxy();

    // Only connections accepted after retarget go to the plain server; before keeps its original
    // server.
    proxy.retarget(plain.host.toStdString(), plain.port);
    db::ConnectionSettings toPlain = plain.settings(QStringLiteral("postgres"));
    toPlain.port = proxy.port();
    EXPECT_EQ(AdminConnection(toPlain).scalar(serverPort), QString::number(plain.port));
    EXPECT_EQ(before.scalar(serverPort), QString::number(database.server().port));

    // An unresolvable host throws and leaves the current target in place, as the next connection
    // shows.
    EXPECT_THROW(proxy.retarget("no-such-host.invalid", database.server().port), std::runtime_error);
    EXPECT_EQ(AdminConnection(toPlain).scalar(serverPort), QString::number(plain.port));
}

// A lower bound only: the proxy must hold each way at least that long.
TEST_F(FaultProxyTest, ADelayHoldsEachWay)
{
    AdminConnection client = throughProxy();
    proxy.setDelay(10ms);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(client.scalar(QStringLiteral("select 1")), QStringLiteral("1"));
    // One round trip crosses the proxy once each way, each delayed by 10ms, so it takes at least
    // 20ms.
    EXPECT_GE(Clock::now() - start, 20ms);
}

} // namespace
