/*
 * Runs a primary and standby PostgreSQL pair through the replicated-pair script. Clusters starts
 * the primary and stops everything when it is destroyed. The pair then starts a standby that
 * streams through stream_, a relay that holdStandbyBehind can black-hole, and returns only after
 * the standby has replayed everything. Tests run statements or read scalars on either server as
 * role nuv in database nuv1, promote the standby, stop the primary, or commit on the standby under
 * a chosen transaction id. The constructor uses clusters_'s port and folder, so clusters_ must be
 * built before stream_ and standbyPort_.
 */
#include "tests/harness/ReplicatedPair.h"

#include "devtools/AdminConnection.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <stdexcept>

namespace {

// initdb, the contract's load and a wait of up to 30 s for the stream.
constexpr int kScriptMs = 120'000;
// This is the limit for each waitFor poll loop. Polling every 20 ms, it allows about 1500 tries.
constexpr int kWaitMs = 30'000;
const QString kScript = QStringLiteral(MWMSKT_SOURCE_DIR "/tests/harness/replicated-pair");
const QString kServersFile = QStringLiteral(MWMSKT_TEST_SERVERS_FILE);

// Runs the helper script with args; its standard output's lines. Throws
// when it fails, with what it said.
QStringList runScript(const QStringList& args)
{
    QProcess script;
    script.setProgram(QStringLiteral("bash"));
    script.setArguments(QStringList{kScript} + args);
    script.start();
    // On a timeout or a non-zero exit, the script is killed and reaped before the exception is
    // thrown, and its standard error goes into the message.
    if (!script.waitForFinished(kScriptMs) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        script.kill();
        script.waitForFinished();
        throw std::runtime_error("tests/harness/replicated-pair " + args.join(QLatin1Char(' ')).toStdString() +
                                 " failed: " + script.readAllStandardError().toStdString());
    }
    return QString::fromLocal8Bit(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int startStandby(const QString& folder, int streamPort)
{
    const QStringList started =
        runScript({QStringLiteral("standby"), kServersFile, folder, QString::number(streamPort)});
    // The standby step must print exactly one line with a positive port; anything else throws.
    if (started.size() != 1 || started[0].toInt() <= 0)
        throw std::runtime_error("tests/harness/replicated-pair said where the standby runs in an unexpected way: " +
                                 started.join(QLatin1Char('|')).toStdString());
    return started[0].toInt();
}

TestServer serverOn(int port)
{
    TestServer server = TestServer::main();
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    // The role the script makes, whoever the main server's user is.
    server.user = QStringLiteral("nuv");
    return server;
}

// Asks `done` again until it says yes; throws, naming `what`, after kWaitMs.
void waitFor(const std::function<bool()>& done, const char* what)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            throw std::runtime_error(std::string("ReplicatedPair: timed out waiting until ") + what);
        QThread::msleep(20);
    }
}

} // namespace

ReplicatedPair::Clusters::Clusters()
{
    // The primary step prints two lines: the clusters' folder first, then the primary's port.
    const QStringList started = runScript({QStringLiteral("primary"), kServersFile});
    if (started.size() != 2 || started[1].toInt() <= 0)
        throw std::runtime_error("tests/harness/replicated-pair said where the primary runs in an unexpected way: " +
                                 started.join(QLatin1Char('|')).toStdString());
    folder_ = started[0];
    primaryPort_ = started[1].toInt();
}

ReplicatedPair::Clusters::~Clusters()
{
    // A destructor must not throw, so a failed stop is only logged as a warning.
    try {
        runScript({QStringLiteral("stop"), folder_});
    } catch (const std::exception& e) {
        // Said, since servers left running outlive the test.
        qWarning("%s", e.what());
    }
}

ReplicatedPair::ReplicatedPair()
    : stream_("127.0.0.1", clusters_.primaryPort()), standbyPort_(startStandby(clusters_.folder(), stream_.port()))
{
    // Construction finishes only once the standby has caught up, so tests start from identical
    // data on both servers.
    waitForStandby();
}

TestServer ReplicatedPair::primary() const
{
    return serverOn(clusters_.primaryPort());
}

TestServer ReplicatedPair::standby() const
{
    return serverOn(standbyPort_);
}

QString ReplicatedPair::database() const
{
    // As the script names it.
    return QStringLiteral("nuv1");
}

void ReplicatedPair::execOnPrimary(const QString& sql) const
{
    execOn(primary(), database(), sql);
}

void ReplicatedPair::execOnStandby(const QString& sql) const
{
    execOn(standby(), database(), sql);
}

QString ReplicatedPair::scalarOnPrimary(const QString& sql) const
{
    // Each scalar opens a fresh AdminConnection for its single query and closes it afterwards.
    return AdminConnection(primary().settings(database())).scalar(sql);
}

QString ReplicatedPair::scalarOnStandby(const QString& sql) const
{
    return AdminConnection(standby().settings(database())).scalar(sql);
}

void ReplicatedPair::waitForStandby() const
{
    // What is flushed holds every commit (the primary commits synchronously);
    // the rest may wait seconds for an idle walwriter, and needs no wait.
    const QString written = scalarOnPrimary(QStringLiteral("select pg_current_wal_flush_lsn()"));
    // This one connection is reused for every poll, rather than opening a new one every 20 ms.
    AdminConnection standby(this->standby().settings(database()));
    // The query returns "t" once the standby's replay position has reached the flush position read
    // from the primary beforehand.
    const QString replayed = QStringLiteral("select pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(written);
    waitFor([&] { return standby.scalar(replayed) == QLatin1String("t"); }, "the standby replays the primary's WAL");
}

void ReplicatedPair::holdStandbyBehind()
{
    // After this call, commits on the primary no longer reach the standby, so the two servers
    // drift apart until the stream is restored.
    stream_.blackHole();
}

void ReplicatedPair::promoteStandby()
{
    // The script can return while the standby is still in recovery, so the code polls until
    // pg_is_in_recovery reports "f".
    runScript({QStringLiteral("promote"), clusters_.folder()});
    AdminConnection standby(this->standby().settings(database()));
    waitFor([&] { return standby.scalar(QStringLiteral("select pg_is_in_recovery()")) == QLatin1String("f"); },
            "the promoted standby leaves recovery");
}

void ReplicatedPair::stopPrimary()
{
    runScript({QStringLiteral("stop-primary"), clusters_.folder()});
}

qint64 ReplicatedPair::commitWithTransactionId(qint64 id, const QString& sql) const
{
    // All attempts use a single connection, so each begin draws the next transaction id from the
    // same server.
    AdminConnection standby(this->standby().settings(database()));
    for (;;) {
        standby.exec(QStringLiteral("begin"));
        const qint64 current = standby.scalar(QStringLiteral("select txid_current()")).toLongLong();
        // Only a transaction that received exactly id runs sql and commits; any other transaction
        // is rolled back.
        if (current == id) {
            standby.exec(sql);
            standby.exec(QStringLiteral("commit"));
            return current;
        }
        standby.exec(QStringLiteral("rollback"));
        // Transaction ids only grow, so once current has passed id that id can never be handed out
        // again.
        if (current > id)
            throw std::runtime_error("ReplicatedPair: the standby gave out transaction id " + std::to_string(current) +
                                     ", past " + std::to_string(id));
        // One transaction, so one id, each time round; the next begin takes `id`.
        standby.exec(QStringLiteral("do $$ begin for i in 1..%1 loop perform txid_current(); commit; end loop; end $$")
                         .arg(id - current - 1));
    }
}
