#include "platform/db/DbError.h"

#include <QStringList>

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

} // namespace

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
