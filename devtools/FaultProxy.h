#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace devtools {

// A TCP proxy on 127.0.0.1 in front of a real PostgreSQL server, for the
// network faults a handheld terminal meets on Wi-Fi: a link that dies at an
// exact moment of a transaction, goes silent, is reset, or is slow. It runs
// its own thread, so it keeps working while the caller is blocked inside
// libpq. Clients must connect with sslmode=disable for the cuts: a TLS
// session passes through untouched, but its messages cannot be read, so no
// cut fires in it. Every call takes effect before it returns.
class FaultProxy {
public:
    enum class Fault {
        None,
        // The server's CommandComplete "COMMIT" and everything after it are
        // dropped, then the connection is closed both ways: the server has
        // committed, the client never hears it.
        CutAfterCommitAnswer,
        // The client's "commit" (a Parse or simple Query, any case, with or
        // without ';') and everything after it are held back. Once the client
        // has the ReadyForQuery of every Sync already forwarded, so it has
        // the answers to what came before the commit, the connection is
        // closed both ways: the server never sees the commit and rolls back.
        // Answers that only a Flush request made the server send are not
        // waited for.
        CutBeforeCommit,
        // As CutBeforeCommit, except that only the client's side is closed:
        // the server's is kept open and silent, neither written to nor read,
        // until resetAll() or the proxy goes. The server holds the
        // transaction open, idle in transaction, for a client long gone.
        OrphanAtCommit,
    };

    // Listens on a port the kernel picks; each client gets its own
    // connection to the target. Throws std::runtime_error when it cannot
    // listen or the target host does not resolve.
    FaultProxy(const std::string& targetHost, int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return port_; }

    // Connections accepted from now on go to this target, those already
    // accepted stay with theirs: a server's address moved to another one,
    // say a promoted standby. Throws std::runtime_error when the host does
    // not resolve, and keeps the old target then.
    void retarget(const std::string& host, int port);

    // What the link does once the fault has fired: pass new connections, or
    // close each at once (the server cannot be reached) until restore().
    enum class Afterwards { Pass, Refuse };

    // The fault fires once, on the first connection that reaches its moment.
    // Arming clears fired().
    void arm(Fault fault, Afterwards afterwards = Afterwards::Pass);
    bool fired() const;
    bool waitFired(std::chrono::milliseconds timeout) const;

    // A dead Wi-Fi link: nothing passes either way and nothing is closed.
    // Pending data is dropped and new data is left unread; new connections
    // are accepted but get nothing.
    void blackHole();
    // Resets every current connection on both sides, so both peers see a
    // reset rather than an orderly close.
    void resetAll();
    // New connections pass traffic again; black-holed ones stay dead.
    // Ends refusing too.
    void restore();
    // Holds every read for this long before passing it on, in each direction
    // and in order: a slow link. Applies to data read from now on; 0 = none.
    void setDelay(std::chrono::milliseconds eachWay);

    int connectionsAccepted() const;

private:
    // Everything that touches the sockets, run by the proxy's own thread.
    class Loop;

    std::unique_ptr<Loop> loop_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace devtools
