/*
 * Opens a libpq session from connection settings and runs SQL text on it, turning any failure into
 * a std::runtime_error that carries libpq's message. exec() and scalar() both go through run(), so
 * every statement gets the same status check. The session is finished by the Finish deleter when
 * the object goes away.
 */
#include "devtools/AdminConnection.h"

#include <QByteArray>

#include <array>
#include <stdexcept>
#include <string>

AdminConnection::AdminConnection(const db::ConnectionSettings& where)
{
    // Kept as named locals because the values array only borrows their constData() pointers, which
    // must stay valid until PQconnectdbParams returns.
    const QByteArray host = where.host.toUtf8(), port = QByteArray::number(where.port),
                     database = where.database.toUtf8(), user = where.user.toUtf8(), password = where.password.toUtf8(),
                     sslMode = where.sslMode.toUtf8();
    // Keywords and values side by side: a password may hold spaces or quotes
    // that a "key=value" string would have to escape.
    const std::array<const char*, 10> keywords{"host",
                                               "port",
                                               "dbname",
                                               "user",
                                               "password",
                                               "sslmode",
                                               "application_name",
                                               "client_encoding",
                                               "connect_timeout",
                                               nullptr};
    // Each value pairs with the keyword at the same index, and the trailing nullptr ends both
    // lists; an empty password becomes a null value, so no password is passed at all.
    const std::array<const char*, 10> values{host.constData(),
                                             port.constData(),
                                             database.constData(),
                                             user.constData(),
                                             password.isEmpty() ? nullptr : password.constData(),
                                             sslMode.constData(),
                                             "mwmskt-admin",
                                             "UTF8",
                                             "10",
                                             nullptr};
    // With expand_dbname set to 0, dbname is taken as a plain name. The handle is stored before
    // the status check, so if the constructor throws, the member's deleter still finishes the
    // failed connection.
    conn_.reset(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to " + where.database.toStdString() + " at " +
                                 where.host.toStdString() + ":" + std::to_string(where.port) + ": " +
                                 PQerrorMessage(conn_.get()));
}

db::Result AdminConnection::run(const QString& sql)
{
    db::Result result(PQexec(conn_.get(), sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    // With several statements, PQexec reports only the last one's result; any other status, such
    // as an empty query, counts as failure.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Enough of the statement to recognise it; a bulk load can be long.
        constexpr qsizetype kShown = 2000;
        // A 2500-character statement shows its first 2000 characters followed by "…".
        throw std::runtime_error("SQL failed: " + std::string(PQerrorMessage(conn_.get())) +
                                 sql.left(kShown).toStdString() + (sql.size() > kShown ? "…" : ""));
    }
    return result;
}

void AdminConnection::exec(const QString& sql)
{
    run(sql);
}

QString AdminConnection::scalar(const QString& sql)
{
    const db::Result result = run(sql);
    // No row, no column and NULL all give an empty string, so an empty value and NULL look the
    // same here.
    if (result.rows() == 0 || result.columns() == 0 || result.isNull(0, 0))
        return {};
    return QString::fromUtf8(result.value(0, 0));
}
