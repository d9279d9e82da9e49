#include "platform/db/DbError.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace db {

DbError::DbError(const QString& message, const QString& sqlState, Cause cause)
    : Error(message), sqlState_(sqlState), cause_(cause)
{
}

InDoubtError::InDoubtError(const DbError& cause, qint64 transactionId)
    : DbError(cause.message(), cause.sqlState(), cause.cause()), transactionId_(transactionId)
{
}

QString cleanLibpqMessage(const char* text)
{
    QString message = QString::fromUtf8(text ? text : "").trimmed();
    for (const char* prefix : {"ERROR:  ", "FATAL:  "}) {
        if (message.startsWith(QLatin1String(prefix)))
            message = message.mid(int(qstrlen(prefix)));
    }
    return message;
}

namespace {

QString field(const PGresult* result, int code)
{
    const char* value = PQresultErrorField(result, code);
    return value ? QString::fromUtf8(value) : QString();
}

// Errors that end the session rather than the statement: the server going
// down or killing our backend, a FATAL, or a pooler whose own link to the
// server broke ("server conn crashed?", class 08). Whatever was not yet
// committed is gone, and whether a COMMIT in flight took is unknown.
bool endsTheSession(const PGresult* result)
{
    const QString state = field(result, PG_DIAG_SQLSTATE);
    const QString severity = field(result, PG_DIAG_SEVERITY_NONLOCALIZED);
    return severity == QLatin1String("FATAL") || severity == QLatin1String("PANIC") ||
           state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

// SQLSTATE classes that judge the data a statement brought: a trigger's
// raise (P0), a constraint (23), a value too long or malformed (22), a
// routine's own exception, a row too large. Sent again, the same data meets
// the same verdict.
constexpr std::array kRefusalClasses{"09", "20", "21", "22", "23", "27", "2F", "38", "39", "44", "54", "P0"};

// Every other class PostgreSQL defines is the server's or the site's trouble:
// a deadlock or serialization failure (40), resources (53), a time-out or
// shutdown (57), a lock not had (55), a read-only server (25), the system
// (58, XX), a missing grant or table (42). None is mended by changing the write.
constexpr std::array kPassingClasses{"00", "01", "02", "03", "08", "0A", "0B", "0F", "0L", "0P", "0Z",
                                     "24", "25", "26", "28", "2B", "2D", "34", "3B", "3D", "3F", "40",
                                     "42", "53", "55", "57", "58", "72", "F0", "HV", "XX"};

bool inClasses(const auto& classes, const QString& sqlState)
{
    const QString stateClass = sqlState.left(2);
    return std::any_of(classes.begin(), classes.end(), [&](const char* c) { return stateClass == QLatin1String(c); });
}

} // namespace

DbError::Kind kindOfSqlState(const QString& sqlState)
{
    if (sqlState.size() != 5 || inClasses(kRefusalClasses, sqlState))
        return DbError::Kind::Refusal;
    // A code of no class PostgreSQL defines is a trigger's own: its verdict.
    return inClasses(kPassingClasses, sqlState) ? DbError::Kind::Passing : DbError::Kind::Refusal;
}

DbError::Kind DbError::kind() const
{
    return cause_ == Cause::Server ? kindOfSqlState(sqlState_) : Kind::LostLink;
}

DbError DbError::fromResult(const PGresult* result, const PGconn* conn)
{
    const Cause lost =
        PQstatus(conn) == CONNECTION_BAD || (result && endsTheSession(result)) ? Cause::ConnectionLost : Cause::Server;
    const QString primary = result ? field(result, PG_DIAG_MESSAGE_PRIMARY) : QString();
    if (primary.isEmpty()) {
        // libpq's own errors (a lost connection among them) carry no fields.
        const char* text = result ? PQresultErrorMessage(result) : nullptr;
        if (!text || !*text)
            text = PQerrorMessage(conn);
        return DbError(cleanLibpqMessage(text), field(result, PG_DIAG_SQLSTATE), lost);
    }
    QStringList lines{primary};
    if (const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
        lines << detail;
    if (const QString hint = field(result, PG_DIAG_MESSAGE_HINT); !hint.isEmpty())
        lines << hint;
    return DbError(lines.join(QLatin1Char('\n')), field(result, PG_DIAG_SQLSTATE), lost);
}

DbError DbError::fromConnection(const PGconn* conn)
{
    const Cause lost = PQstatus(conn) == CONNECTION_BAD ? Cause::ConnectionLost : Cause::Server;
    return DbError(cleanLibpqMessage(PQerrorMessage(conn)), {}, lost);
}

} // namespace db
