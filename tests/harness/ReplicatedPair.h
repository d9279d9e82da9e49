#pragma once

#include "devtools/FaultProxy.h"
#include "tests/harness/TestDatabase.h"

#include <QString>

// A primary PostgreSQL server and a standby streaming from it, for the tests
// of a failover: the standby falls behind, the primary dies, the standby is
// promoted. Both are clusters of the test's own (tests/harness/
// replicated-pair), holding the client's role and one company database; the
// stream goes through a FaultProxy, so the test decides when it breaks. Both
// are stopped and removed when this goes, whatever the test did.
class ReplicatedPair {
public:
    // Returns once the standby streams and has replayed all the primary
    // holds; throws std::runtime_error, with what went wrong, otherwise,
    // leaving nothing running.
    ReplicatedPair();
    ~ReplicatedPair() = default;
    ReplicatedPair(const ReplicatedPair&) = delete;
    ReplicatedPair& operator=(const ReplicatedPair&) = delete;

    // Where clients reach each: 127.0.0.1, no TLS, the test servers' user
    // and password.
    TestServer primary() const;
    TestServer standby() const;
    // The company database, on both.
    QString database() const;

    // Statements on the company database as the client's role, outside any
    // transaction; throw std::runtime_error with the server's message.
    void execOnPrimary(const QString& sql) const;
    void execOnStandby(const QString& sql) const;
    // The first value of the first row ("" for NULL or no row).
    QString scalarOnPrimary(const QString& sql) const;
    QString scalarOnStandby(const QString& sql) const;

    // Returns once the standby has replayed all the primary has committed so
    // far; throws std::runtime_error when it does not within 30 s.
    void waitForStandby() const;
    // The stream goes black: nothing more reaches the standby, and nothing
    // is closed, so neither server notices at once.
    void holdStandbyBehind();
    // Returns once the standby takes writes.
    void promoteStandby();
    // The primary stops at once, as when its machine dies.
    void stopPrimary();

    // Commits `sql` on the standby, once promoted, in a transaction whose id
    // is `id`, using up the ids before it; returns that id. An id the
    // primary gave out after the standby fell behind is free again there.
    // Throws std::runtime_error when the standby has passed `id` already.
    qint64 commitWithTransactionId(qint64 id, const QString& sql) const;

private:
    // The folder of both clusters, with the primary running: stopped and
    // removed when this goes, even when the rest of the start failed.
    class Clusters {
    public:
        Clusters();
        ~Clusters();
        Clusters(const Clusters&) = delete;
        Clusters& operator=(const Clusters&) = delete;

        const QString& folder() const { return folder_; }
        int primaryPort() const { return primaryPort_; }

    private:
        QString folder_;
        int primaryPort_ = 0;
    };

    Clusters clusters_;
    devtools::FaultProxy stream_;
    int standbyPort_;
};
