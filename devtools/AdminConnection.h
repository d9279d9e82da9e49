#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Result.h"

#include <QString>

#include <libpq-fe.h>
#include <memory>

// A plain libpq session for preparing and reading databases around the
// client: the tests' fixture SQL, the benchmarks' bulk loads. Unlike the
// client's connections it runs several statements at once and reports
// libpq's whole message (with the failing line), which is what a developer
// needs when fixture SQL breaks.
class AdminConnection {
public:
    // Connects where `where` points (host, port, database, user, password,
    // sslMode) as application "mwmskt-admin", so that the server's list of
    // sessions never passes it off as the client's own. Throws
    // std::runtime_error when the server cannot be reached.
    explicit AdminConnection(const db::ConnectionSettings& where);

    // One or more statements, outside any transaction the caller did not
    // write; throws std::runtime_error with the server's message.
    void exec(const QString& sql);
    // The first value of the first row; "" for NULL or no row.
    QString scalar(const QString& sql);
    // The whole result (of the last statement); throws as exec() does.
    db::Result run(const QString& sql);
    // The session itself, for tests that drive libpq directly (pipelines,
    // sends that must not block).
    PGconn* handle() const { return conn_.get(); }

private:
    struct Finish {
        void operator()(PGconn* conn) const { PQfinish(conn); }
    };

    std::unique_ptr<PGconn, Finish> conn_;
};
