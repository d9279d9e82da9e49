#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Params.h"
#include "platform/db/Result.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace db {

// Makes every connection this process opens afterwards read and write dates
// in ISO form, which is how results are parsed. libpq sends PGDATESTYLE as a
// start-up parameter, which poolers pass through (unlike "options"). Called
// once at start-up, before any connection.
void useIsoDateStyle();

// Whether libpq's sslmode refuses a connection without SSL: "require" and
// the "verify-" modes, which also check the server's certificate.
bool isSslRequired(const QString& sslMode);
// sslMode, raised to "require" unless it already refuses a connection
// without SSL: where every connection must be encrypted.
QString requiringSsl(const QString& sslMode);

struct ConnectionSettings {
    QString user;
    QString password;
    QString host;
    // The host's address, looked up beforehand: libpq then skips its own
    // look-up, which nothing bounds. host still serves SSL and the password file.
    QString hostAddress;
    int port = 5432;
    QString database;
    QString sslMode = QStringLiteral("disable"); // libpq's sslmode values
    int connectTimeoutSeconds = 15;
    // Longest wait for the server's answer to one statement (or one round
    // trip) before the connection is given up as dead.
    int responseTimeoutMs = 10000;
    QString applicationName;
    // Close an unused connection after this long; 0 closes it after every operation.
    int idleCloseMs = 60000;
    // When the deployment lacks what this connection needs, the message to
    // raise at the first attempt to use it.
    QString unusableReason;

    bool operator==(const ConnectionSettings&) const = default;
};

// A statement with its parameters bound, ready to send.
struct Statement {
    QString sql;
    ParamList::Bound params;
};

// What a write's transaction came to, once the server answered its COMMIT
// (or refused it sooner).
struct CommitAnswer {
    // The server refused the write, or wrote no row, in its own words:
    // nothing was stored.
    std::optional<DbError> refusal;
    // The read sent with the COMMIT, when one was; empty when readError
    // says why it failed.
    Result read;
    std::optional<DbError> readError;
};

// A transaction's id, with the history of the server that gave it out: a
// promoted standby, or a backup restored, hands the same ids out again.
struct TransactionId {
    qint64 number = 0;
    // The server's system identifier and timeline; empty when not known.
    QString server;
};

// What the caller does between the steps of the write's transaction.
struct CommitSteps {
    // With the transaction's id and the write's own answer (the rows it
    // returned), before COMMIT is sent: the id must be kept where it
    // survives us. Throwing stops the transaction, uncommitted.
    std::function<void(const TransactionId& transaction, const Result& written)> beforeCommit;
    // COMMIT is on its way to the server.
    std::function<void()> commitSent = [] {};
    // The server answered COMMIT: the row is stored.
    std::function<void()> committed;
    // After beforeCommit, what to read with the COMMIT, which sees the row
    // committed: chosen once the write answered, so that it can ask about
    // what the write stored. None: nothing is read.
    std::function<std::optional<Statement>()> read = [] { return std::nullopt; };
};

// What became of a transaction whose commit went unanswered. InProgress
// while a session still holds it open; Unknown when the server cannot tell
// (its commit log no longer reaches back so far, the id is one it never
// gave out, or the server is another than the one that gave it);
// Unreachable when the server could not be asked.
enum class TransactionStatus { Committed, Aborted, InProgress, Unknown, Unreachable };

// One PostgreSQL connection, opened on first use and closed after an idle
// time. A connection found broken is replaced before the next statement.
// Reads that fail because the connection broke are retried once on a fresh
// connection; writes never are, since their outcome is unknown. No wait for
// the server lasts longer than the response time-out: a dead link fails the
// statement instead of freezing the screen.
class Connection {
    Q_DECLARE_TR_FUNCTIONS(db::Connection)

public:
    Connection(QString name, ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }
    const ConnectionSettings& settings() const { return settings_; }

    // Changing where or how to connect closes an open connection.
    void setServer(const QString& host);
    void setPort(int port);
    void setDatabase(const QString& database);
    void setSslMode(const QString& sslMode);
    void setIdleCloseMs(int ms);
    // Told true when the connection starts waiting for the server and false
    // when it stops, so the user interface can show that it waits.
    void setWaitObserver(std::function<void(bool waiting)> observer);

    bool isConnected() const { return conn_ != nullptr; }
    void disconnect();
    // The server process serving us; 0 when not connected.
    int backendPid() const;

    Result read(const QString& sql, const ParamList::Bound& params);
    Result write(const QString& sql, const ParamList::Bound& params);
    // A write that must touch exactly one row, in its own transaction: any
    // other count rolls it back and fails with "Update failed. Found %d records".
    void writeExactlyOne(const QString& sql, const ParamList::Bound& params);
    // The write, then the read, in one transaction: committed only when
    // objection finds nothing to say against what the read sees after the
    // write; otherwise rolled back, and a DbError says what it said.
    void writeChecked(const Statement& write, const Statement& read,
                      const std::function<QString(const Result&)>& objection);

    // A write that must store exactly one row, in two round trips: BEGIN,
    // the transaction's id and the write, answered; steps.beforeCommit with
    // the id; then COMMIT, whose answer is asked for at once, and
    // steps.read, if any. Fails with DbError when the
    // connection failed before COMMIT was sent (nothing was stored), and
    // with InDoubtError once it was sent and before its answer arrived.
    CommitAnswer commitWithId(const Statement& write, const CommitSteps& steps);
    // Asks the server, on a working connection, what became of the transaction.
    TransactionStatus transactionStatus(const TransactionId& transaction);
    // Ends the session of ours that holds the transaction open while it waits
    // for a client that will never speak again (its connection went where the
    // server cannot see it go). True when one was ended: its transaction is
    // then rolled back, or committed if its COMMIT came first. Fails with
    // DbError when the server cannot be asked.
    bool endOrphanedTransaction(qint64 transactionId);

private:
    class Transaction;
    class Waiting;
    class Pipeline;
    using Deadline = std::chrono::steady_clock::time_point;
    struct Finish {
        void operator()(PGconn* conn) const { PQfinish(conn); }
    };
    using Handle = std::unique_ptr<PGconn, Finish>;

    PGconn* ensureConnected();
    Handle connect() const;
    Deadline deadline() const;
    Result execute(const QString& sql, const ParamList::Bound& params);
    // Sends what libpq holds, then the next result (null after the last
    // one of a statement), waiting at most until the deadline.
    void flush(Deadline deadline);
    Result nextResult(Deadline deadline);
    // Drops the connection and throws: fail() with libpq's words, or ours
    // for a server that did not answer in time.
    [[noreturn]] void fail(DbError::Cause cause);
    [[noreturn]] void drop(const QString& message, DbError::Cause cause);
    void afterOperation();
    void changeSetting(bool changed);

    QString name_;
    ConnectionSettings settings_;
    Handle conn_;
    QTimer idleTimer_;
    std::function<void(bool)> waitObserver_;
};

} // namespace db
