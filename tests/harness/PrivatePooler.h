#pragma once

#include "tests/harness/TestDatabase.h"

#include <QString>

// A PgBouncer of the test's own, pooling transactions as TestServer::pooler()
// does, whose server connections go to 127.0.0.1:serverPort (a fault proxy
// in front of the main server, say) rather than to the main server itself.
// It is started as the shared one is (tests/harness/private-pooler), and
// stopped and removed when this goes, whatever the test did.
class PrivatePooler {
public:
    // Returns once a statement has passed through it to the server behind
    // serverPort; throws std::runtime_error, with what went wrong, otherwise.
    explicit PrivatePooler(int serverPort);
    ~PrivatePooler();
    PrivatePooler(const PrivatePooler&) = delete;
    PrivatePooler& operator=(const PrivatePooler&) = delete;

    // Where clients reach it: the main server's user and password, its own
    // port, no TLS.
    const TestServer& server() const { return server_; }
    // Its log, for a failing test to show.
    QString log() const;

private:
    QString folder_;
    TestServer server_;
};
