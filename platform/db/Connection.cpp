#include "platform/db/Connection.h"

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif
#include <vector>

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

// How long a dead link may go unnoticed is bounded three ways: keepalives
// notice a silent peer while we wait for an answer, tcp_user_timeout notices
// our own data staying unacknowledged, and our own deadline covers whatever
// the system does not (or does not support). The first two follow the
// response time-out, so the system gives up no later than we do.
struct LinkChecks {
    QByteArray idle, interval, count, userTimeoutMs;
};

LinkChecks linkChecksFor(int responseTimeoutMs)
{
    const int seconds = std::max(3, responseTimeoutMs / 1000);
    const int count = 3;
    const int interval = std::max(1, seconds / 5);
    const int idle = std::max(1, seconds - interval * count);
    return {QByteArray::number(idle), QByteArray::number(interval), QByteArray::number(count),
            QByteArray::number(responseTimeoutMs)};
}

// >0 when the socket is ready (or in error: libpq then says which), 0 when
// the time ran out first.
int pollSocket(int socket, short events, int timeoutMs)
{
#ifdef _WIN32
    WSAPOLLFD fd{SOCKET(socket), short((events & POLLIN ? POLLRDNORM : 0) | (events & POLLOUT ? POLLWRNORM : 0)), 0};
    return WSAPoll(&fd, 1, timeoutMs);
#else
    pollfd fd{socket, events, 0};
    int ready;
    do
        ready = poll(&fd, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready;
#endif
}

int waitForSocket(const PGconn* conn, short events, Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : pollSocket(PQsocket(conn), events, int(left));
}

// The server's words on an idle connection (say, why it is closing it) are
// for no one: the next statement reports what matters.
void ignoreNotice(void*, const char*) {}

// Queues one statement through the unnamed statement, parameters as text.
bool sendStatement(PGconn* conn, const QString& sql, const ParamList::Bound& params)
{
    const QByteArray text = sql.toUtf8();
    return PQsendQueryParams(conn, text.constData(), int(params.pointers.size()), params.types.data(),
                             params.pointers.data(), nullptr, nullptr, 0) != 0;
}

bool succeeded(const Result& result)
{
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The id of the transaction and the server's history: its system
// identifier, and the timeline of the WAL it writes now (a promotion starts
// a new one). Functions every role may call.
constexpr const char* kTransactionIdSql = "SELECT txid_current(), "
                                          "(SELECT system_identifier FROM pg_control_system())::text || '/' || "
                                          "left(pg_walfile_name(pg_current_wal_lsn()), 8)";
constexpr const char* kTransactionStatusSql =
    "SELECT (SELECT system_identifier FROM pg_control_system())::text || '/' || "
    "left(pg_walfile_name(pg_current_wal_lsn()), 8), txid_status($1)";
// A session of this role idle inside the transaction waits for a client that
// is gone: ending it settles the transaction. The server waits a second for
// it to end, so the next question hears the outcome.
constexpr const char* kEndOrphanSql =
    "SELECT pg_terminate_backend(pid, 1000) FROM pg_stat_activity "
    "WHERE backend_xid::text::bigint = $1 % 4294967296 AND usename = current_user "
    "AND state IN ('idle in transaction', 'idle in transaction (aborted)') AND pid <> pg_backend_pid()";

// A transaction's id as the one parameter ($1) of a statement.
ParamList::Bound transactionParam(qint64 transactionId)
{
    ParamList params;
    params.reset({QStringLiteral("id")});
    params[QStringLiteral("id")].setType(ParamType::Int);
    params[QStringLiteral("id")].setValue(transactionId);
    return params.bind(QStringLiteral("transaction"));
}

} // namespace

void useIsoDateStyle()
{
    // The server's own spelling: a pooler compares it with what the server
    // reports, and re-sends SET DateStyle before every transaction when the
    // two differ.
    qputenv("PGDATESTYLE", "ISO, MDY");
}

bool isSslRequired(const QString& sslMode)
{
    return sslMode == QLatin1String("require") || sslMode.startsWith(QLatin1String("verify-"));
}

QString requiringSsl(const QString& sslMode)
{
    return isSslRequired(sslMode) ? sslMode : QStringLiteral("require");
}

// One transaction on the connection: BEGIN now, ROLLBACK on the way out
// unless commit() ran.
class Connection::Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection)
    {
        connection_.execute(QStringLiteral("BEGIN"), {});
    }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        connection_.execute(QStringLiteral("COMMIT"), {});
        committed_ = true;
    }

private:
    Connection& connection_;
    bool committed_ = false;
};

Connection::Transaction::~Transaction()
{
    // A broken connection took the transaction with it, and a failed COMMIT
    // has already ended it: nothing is left to roll back.
    const PGconn* conn = connection_.conn_.get();
    const PGTransactionStatusType status = conn ? PQtransactionStatus(conn) : PQTRANS_UNKNOWN;
    if (committed_ || (status != PQTRANS_INTRANS && status != PQTRANS_INERROR))
        return;
    try {
        connection_.execute(QStringLiteral("ROLLBACK"), {});
    } catch (const DbError&) {
        // We are leaving because of an error; that one is what the caller
        // must see, not this one.
    }
}

// Tells the wait observer, if any, that the connection waits while it lives.
class Connection::Waiting {
public:
    // A copy: an observer changed during the wait still hears its end.
    explicit Waiting(const Connection& connection) : observer_(connection.waitObserver_)
    {
        if (observer_)
            observer_(true);
    }
    ~Waiting()
    {
        if (observer_)
            observer_(false);
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const std::function<void(bool)> observer_;
};

// Statements sent together in libpq's pipeline mode, answered in order
// within one deadline. Only unnamed statements, so a pooler in transaction
// mode can serve each sync segment from any server connection. A failure of
// the connection drops it and throws a DbError that says so.
class Connection::Pipeline {
public:
    explicit Pipeline(Connection& connection)
        : connection_(connection), conn_(connection.ensureConnected()), until_(connection.deadline())
    {
        if (!PQenterPipelineMode(conn_))
            lose(cleanLibpqMessage(PQerrorMessage(conn_)));
    }

    void send(const QString& sql, const ParamList::Bound& params = {})
    {
        if (!sendStatement(conn_, sql, params))
            connection_.fail(DbError::Cause::ConnectionLost);
    }
    void sync()
    {
        if (!PQpipelineSync(conn_))
            connection_.fail(DbError::Cause::ConnectionLost);
    }
    // Asks the server to send its answers so far without waiting for the
    // sync: it otherwise holds them back until then.
    void requestAnswers()
    {
        if (!PQsendFlushRequest(conn_))
            connection_.fail(DbError::Cause::ConnectionLost);
    }
    void flush() { connection_.flush(until_); }
    // A new wait for the server from now, for the next round trip.
    void restartDeadline() { until_ = connection_.deadline(); }

    // The next statement's result; the marker that ends it is read too. A
    // result that arrived before the connection failed still counts.
    Result take()
    {
        Result result = connection_.nextResult(until_);
        if (!result.get() || (PQstatus(conn_) != CONNECTION_OK && !succeeded(result)))
            lose(DbError::fromResult(result.get(), conn_).message());
        if (PQstatus(conn_) == CONNECTION_OK && connection_.nextResult(until_).get())
            lose(QCoreApplication::translate("db::Connection", "Unexpected answer from the server in pipeline mode"));
        return result;
    }
    void takeSync()
    {
        const Result sync = connection_.nextResult(until_);
        if (PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC)
            return;
        if (PQstatus(conn_) != CONNECTION_OK)
            lose(DbError::fromResult(sync.get(), conn_).message());
        lose(QCoreApplication::translate("db::Connection", "Unexpected answer from the server in pipeline mode"));
    }
    void finish()
    {
        if (!PQexitPipelineMode(conn_))
            lose(cleanLibpqMessage(PQerrorMessage(conn_)));
    }

private:
    [[noreturn]] void lose(const QString& message) { connection_.drop(message, DbError::Cause::ConnectionLost); }

    Connection& connection_;
    PGconn* conn_;
    Deadline until_;
};

Connection::Connection(QString name, ConnectionSettings settings)
    : name_(std::move(name)), settings_(std::move(settings))
{
    idleTimer_.setSingleShot(true);
    idleTimer_.callOnTimeout([this] { disconnect(); });
}

Connection::~Connection() = default;

void Connection::changeSetting(bool changed)
{
    if (changed)
        disconnect();
}

void Connection::setServer(const QString& host)
{
    changeSetting(host != settings_.host);
    settings_.host = host;
}

void Connection::setPort(int port)
{
    changeSetting(port != settings_.port);
    settings_.port = port;
}

void Connection::setDatabase(const QString& database)
{
    changeSetting(database != settings_.database);
    settings_.database = database;
}

void Connection::setSslMode(const QString& sslMode)
{
    changeSetting(sslMode != settings_.sslMode);
    settings_.sslMode = sslMode;
}

void Connection::setIdleCloseMs(int ms)
{
    settings_.idleCloseMs = ms;
}

void Connection::setWaitObserver(std::function<void(bool waiting)> observer)
{
    waitObserver_ = std::move(observer);
}

void Connection::disconnect()
{
    idleTimer_.stop();
    conn_.reset();
}

int Connection::backendPid() const
{
    return conn_ ? PQbackendPID(conn_.get()) : 0;
}

Connection::Handle Connection::connect() const
{
    if (!settings_.unusableReason.isEmpty())
        throw DbError(settings_.unusableReason);

    const QByteArray host = settings_.host.toUtf8(), hostAddress = settings_.hostAddress.toUtf8(),
                     port = QByteArray::number(settings_.port), database = settings_.database.toUtf8(),
                     user = settings_.user.toUtf8(), password = settings_.password.toUtf8(),
                     sslMode = settings_.sslMode.toUtf8(),
                     timeout = QByteArray::number(settings_.connectTimeoutSeconds),
                     application = settings_.applicationName.toUtf8();
    const LinkChecks checks = linkChecksFor(settings_.responseTimeoutMs);
    const std::vector<const char*> keywords{"host",
                                            "hostaddr",
                                            "port",
                                            "dbname",
                                            "user",
                                            "password",
                                            "sslmode",
                                            "connect_timeout",
                                            "application_name",
                                            "client_encoding",
                                            "keepalives",
                                            "keepalives_idle",
                                            "keepalives_interval",
                                            "keepalives_count",
                                            "tcp_user_timeout",
                                            nullptr};
    const std::vector<const char*> values{host.constData(),
                                          hostAddress.isEmpty() ? nullptr : hostAddress.constData(),
                                          port.constData(),
                                          database.constData(),
                                          user.constData(),
                                          password.isEmpty() ? nullptr : password.constData(),
                                          sslMode.constData(),
                                          timeout.constData(),
                                          application.constData(),
                                          "UTF8",
                                          "1",
                                          checks.idle.constData(),
                                          checks.interval.constData(),
                                          checks.count.constData(),
                                          checks.userTimeoutMs.constData(),
                                          nullptr};

    Handle conn(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!conn)
        throw DbError(tr("Out of memory while connecting to %1").arg(settings_.host));
    PQsetNoticeProcessor(conn.get(), ignoreNotice, nullptr);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn.get()));
        if (isSslRequired(settings_.sslMode) && message.contains(QLatin1String("server does not support SSL")))
            throw DbError(QStringLiteral("SSL connection is not allowed"), {}, DbError::Cause::Unreachable);
        throw DbError(cleanLibpqMessage(PQerrorMessage(conn.get())), {}, DbError::Cause::Unreachable);
    }
    const char* dateStyle = PQparameterStatus(conn.get(), "DateStyle");
    if (!dateStyle || !QByteArray(dateStyle).startsWith("ISO")) {
        Result set(PQexec(conn.get(), "SET DateStyle = ISO"));
        if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
            throw DbError::fromResult(set.get(), conn.get());
    }
    // Waits are ours to bound: libpq never blocks on the socket.
    if (PQsetnonblocking(conn.get(), 1) != 0)
        throw DbError::fromConnection(conn.get());
    return conn;
}

PGconn* Connection::ensureConnected()
{
    // An idle connection the server has closed shows up here, without
    // blocking: whatever is pending is read (the server's farewell, then the
    // end of the stream), and libpq marks the connection bad.
    if (conn_) {
        for (int i = 0;
             i < 3 && PQstatus(conn_.get()) == CONNECTION_OK && pollSocket(PQsocket(conn_.get()), POLLIN, 0) > 0; ++i)
            PQconsumeInput(conn_.get());
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            conn_.reset();
    }
    if (!conn_)
        conn_ = connect();
    return conn_.get();
}

Connection::Deadline Connection::deadline() const
{
    return Clock::now() + std::chrono::milliseconds(settings_.responseTimeoutMs);
}

void Connection::fail(DbError::Cause cause)
{
    drop(cause == DbError::Cause::NoAnswer
             ? tr("The database server did not answer within %1 s. Check the network connection.")
                   .arg((settings_.responseTimeoutMs + 999) / 1000)
             : cleanLibpqMessage(PQerrorMessage(conn_.get())),
         cause);
}

void Connection::drop(const QString& message, DbError::Cause cause)
{
    conn_.reset();
    throw DbError(message, {}, cause);
}

void Connection::flush(Deadline deadline)
{
    PGconn* conn = conn_.get();
    for (;;) {
        const int pending = PQflush(conn);
        if (pending == 0)
            return;
        if (pending < 0)
            fail(DbError::Cause::ConnectionLost);
        // The server may be waiting for us to read its answers before it
        // takes more of what we send.
        if (waitForSocket(conn, POLLIN | POLLOUT, deadline) == 0)
            fail(DbError::Cause::NoAnswer);
        if (!PQconsumeInput(conn))
            fail(DbError::Cause::ConnectionLost);
    }
}

Result Connection::nextResult(Deadline deadline)
{
    PGconn* conn = conn_.get();
    while (PQisBusy(conn)) {
        if (waitForSocket(conn, POLLIN, deadline) == 0)
            fail(DbError::Cause::NoAnswer);
        // A failed read marks the connection bad; the result then says why.
        if (!PQconsumeInput(conn))
            break;
    }
    return Result(PQgetResult(conn));
}

void Connection::afterOperation()
{
    if (!conn_)
        return;
    if (settings_.idleCloseMs <= 0)
        disconnect();
    else
        idleTimer_.start(settings_.idleCloseMs);
}

Result Connection::execute(const QString& sql, const ParamList::Bound& params)
{
    PGconn* conn = ensureConnected();
    const Deadline until = deadline();
    if (!sendStatement(conn, sql, params))
        fail(DbError::Cause::ConnectionLost);
    flush(until);
    Result result = nextResult(until);
    std::optional<DbError> error;
    if (!succeeded(result))
        error = result.get() ? DbError::fromResult(result.get(), conn) : DbError::fromConnection(conn);
    try {
        while (nextResult(until).get()) {
        }
    } catch (const DbError& lost) {
        // The first error tells what went wrong; the connection is gone all the same.
        if (!error)
            throw;
        throw DbError(error->message(), error->sqlState(), lost.cause());
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        conn_.reset();
        if (error)
            error = DbError(error->message(), error->sqlState(), DbError::Cause::ConnectionLost);
    }
    if (error)
        throw *error;
    return result;
}

Result Connection::read(const QString& sql, const ParamList::Bound& params)
{
    const Waiting waiting(*this);
    const auto done = qScopeGuard([this] { afterOperation(); });
    try {
        return execute(sql, params);
    } catch (const DbError& e) {
        // A server that went silent is not asked again: that would only
        // double the wait.
        if (e.cause() != DbError::Cause::ConnectionLost)
            throw;
    }
    return execute(sql, params);
}

Result Connection::write(const QString& sql, const ParamList::Bound& params)
{
    const Waiting waiting(*this);
    const auto done = qScopeGuard([this] { afterOperation(); });
    return execute(sql, params);
}

void Connection::writeChecked(const Statement& write, const Statement& read,
                              const std::function<QString(const Result&)>& objection)
{
    const Waiting waiting(*this);
    const auto done = qScopeGuard([this] { afterOperation(); });
    Transaction transaction(*this);
    execute(write.sql, write.params);
    if (const QString said = objection(execute(read.sql, read.params)); !said.isEmpty())
        throw DbError(said);
    transaction.commit();
}

void Connection::writeExactlyOne(const QString& sql, const ParamList::Bound& params)
{
    const Waiting waiting(*this);
    const auto done = qScopeGuard([this] { afterOperation(); });
    Transaction transaction(*this);
    const int found = execute(sql, params).affectedRows();
    if (found != 1)
        throw DbError(QStringLiteral("Update failed. Found %1 records").arg(found));
    transaction.commit();
}

CommitAnswer Connection::commitWithId(const Statement& write, const CommitSteps& steps)
{
    const Waiting waiting(*this);
    const auto done = qScopeGuard([this] { afterOperation(); });
    Pipeline pipeline(*this);

    // Up to the COMMIT, a failure leaves nothing stored: the server rolls
    // back a transaction whose connection is gone.
    pipeline.send(QStringLiteral("BEGIN"));
    pipeline.send(QLatin1String(kTransactionIdSql));
    pipeline.send(write.sql, write.params);
    // Within BEGIN, a sync commits nothing; it ends the segment, so a
    // refused write aborts no more than it.
    pipeline.sync();
    pipeline.flush();
    const Result begin = pipeline.take();
    const Result id = pipeline.take();
    const Result written = pipeline.take();
    pipeline.takeSync();

    CommitAnswer outcome;
    for (const Result* step : {&begin, &id, &written}) {
        if (!succeeded(*step) && PQresultStatus(step->get()) != PGRES_PIPELINE_ABORTED) {
            outcome.refusal = DbError::fromResult(step->get(), conn_.get());
            break;
        }
    }
    if (outcome.refusal && outcome.refusal->cause() != DbError::Cause::Server)
        drop(outcome.refusal->message(), outcome.refusal->cause()); // not refused: the link broke
    if (!outcome.refusal && written.affectedRows() != 1)
        outcome.refusal = DbError(tr("The server stored %Ln rows instead of one (%1).", nullptr, written.affectedRows())
                                      .arg(QString::fromUtf8(written.commandTag())));
    if (outcome.refusal) {
        pipeline.send(QStringLiteral("ROLLBACK"));
        pipeline.sync();
        pipeline.flush();
        pipeline.take();
        pipeline.takeSync();
        pipeline.finish();
        return outcome;
    }

    const TransactionId transactionId{QByteArray(id.value(0, 0)).toLongLong(), QString::fromUtf8(id.value(0, 1))};
    std::optional<Statement> read;
    try {
        steps.beforeCommit(transactionId, written);
        read = steps.read();
    } catch (...) {
        // Closing the connection rolls the transaction back.
        disconnect();
        throw;
    }

    pipeline.restartDeadline();
    try {
        pipeline.send(QStringLiteral("COMMIT"));
        // Its answer at once, however long the read behind it takes.
        pipeline.requestAnswers();
        // The read shares the COMMIT's segment, so the server says it is
        // ready again only once the read is answered too. A pooler lends the
        // server connection to the next client as soon as it sees a
        // transaction end with the server ready; were this client's link to
        // break while the read still ran, that client would get the read's
        // answer for its own.
        if (read)
            pipeline.send(read->sql, read->params);
        pipeline.sync();
        pipeline.flush();
        steps.commitSent();
        const Result commit = pipeline.take();
        if (!succeeded(commit)) {
            const DbError error = DbError::fromResult(commit.get(), conn_.get());
            // Only the server's own error (it has an SQLSTATE) says the
            // transaction was not committed; libpq's own leaves it in doubt.
            if (error.cause() != DbError::Cause::Server || error.sqlState().isEmpty())
                drop(error.message(),
                     error.cause() == DbError::Cause::Server ? DbError::Cause::ConnectionLost : error.cause());
            outcome.refusal = error; // a deferred check, say
        } else if (commit.commandTag() != "COMMIT") {
            outcome.refusal = DbError(tr("The server rolled the transaction back"));
        }
    } catch (const DbError& e) {
        throw InDoubtError(e, transactionId.number);
    }
    if (!outcome.refusal)
        steps.committed();

    // The row's fate is known by now, whatever the read brings.
    try {
        if (read) {
            outcome.read = pipeline.take();
            if (PQresultStatus(outcome.read.get()) == PGRES_PIPELINE_ABORTED) {
                outcome.read = Result(); // behind a refused COMMIT
            } else if (!succeeded(outcome.read)) {
                outcome.readError = DbError::fromResult(outcome.read.get(), conn_.get());
                outcome.read = Result();
            }
        }
        pipeline.takeSync();
        pipeline.finish();
    } catch (const DbError& e) {
        outcome.readError = e;
        outcome.read = Result();
    }
    return outcome;
}

TransactionStatus Connection::transactionStatus(const TransactionId& transaction)
{
    try {
        const Result status = read(QLatin1String(kTransactionStatusSql), transactionParam(transaction.number));
        // Another server's ids (a standby promoted since, a backup restored)
        // may stand for other transactions: its answer says nothing of ours.
        if (!transaction.server.isEmpty() && QString::fromUtf8(status.value(0, 0)) != transaction.server)
            return TransactionStatus::Unknown;
        const QByteArray text(status.value(0, 1));
        if (text == "committed")
            return TransactionStatus::Committed;
        if (text == "aborted")
            return TransactionStatus::Aborted;
        if (text == "in progress")
            return TransactionStatus::InProgress;
        return TransactionStatus::Unknown; // older than the commit log the server keeps
    } catch (const DbError& e) {
        // "Transaction ID … is in the future" (22023): an id this server never
        // gave out. A lost link or the server's passing trouble: ask later.
        return e.kind() == DbError::Kind::Refusal ? TransactionStatus::Unknown : TransactionStatus::Unreachable;
    }
}

bool Connection::endOrphanedTransaction(qint64 transactionId)
{
    const Result ended = read(QLatin1String(kEndOrphanSql), transactionParam(transactionId));
    return ended.rows() > 0;
}

} // namespace db
