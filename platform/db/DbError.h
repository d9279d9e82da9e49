#pragma once

#include "platform/Error.h"

#include <libpq-fe.h>

namespace db {

// An error from the database layer or the server. sqlState() is for program
// logic; message() is what the operator reads: the server's primary message
// (a trigger's own words) with DETAIL and HINT on their own lines.
class DbError : public Error {
public:
    enum class Cause {
        Server,         // the server answered with an error
        ConnectionLost, // the connection broke
        NoAnswer,       // the server did not answer in time; the connection was closed
        Unreachable,    // no connection could be made
    };

    // What an error says about the statement that met it, and so what its
    // sender does next.
    enum class Kind {
        LostLink, // the connection went: settle what was in flight, then try again
        Passing,  // the server's own trouble (a deadlock, a time-out, a full disk): try again later
        Refusal,  // the server's verdict on this statement's data: trying again gives the same
    };

    DbError(const QString& message, const QString& sqlState = {}, Cause cause = Cause::Server);

    const QString& sqlState() const noexcept { return sqlState_; }
    Cause cause() const noexcept { return cause_; }
    // The connection went away while the statement ran: its outcome is unknown.
    bool connectionLost() const noexcept { return cause_ == Cause::ConnectionLost || cause_ == Cause::NoAnswer; }
    Kind kind() const;

    // Builds the error for a failed result; connectionLost is judged by the
    // connection status, since libpq gives no SQLSTATE then.
    static DbError fromResult(const PGresult* result, const PGconn* conn);
    static DbError fromConnection(const PGconn* conn);

private:
    QString sqlState_;
    Cause cause_;
};

// The kind of a server error by its SQLSTATE alone: one without any (the
// client's own check) is a refusal.
DbError::Kind kindOfSqlState(const QString& sqlState);

// The connection failed after a commit was sent and before its answer
// arrived: only the server knows whether the transaction is stored, and it
// can be asked by transactionId(), which is 0 when not even the id arrived.
class InDoubtError : public DbError {
public:
    InDoubtError(const DbError& cause, qint64 transactionId);
    qint64 transactionId() const noexcept { return transactionId_; }

private:
    qint64 transactionId_;
};

// libpq's own message without its trailing newline and "ERROR:  " prefix.
QString cleanLibpqMessage(const char* text);

} // namespace db
