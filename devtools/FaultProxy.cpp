#include "devtools/FaultProxy.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace devtools {
namespace {

using namespace std::string_view_literals;
using Clock = std::chrono::steady_clock;

// The start-up packet's code for protocol 3.0. SSLRequest, GSSENCRequest and
// CancelRequest carry other codes in the same place.
constexpr std::uint32_t kProtocol3 = 3U << 16;
// The server refuses longer messages; a longer length means we lost the thread.
constexpr std::uint32_t kMaxMessageLength = 1U << 30;
constexpr std::size_t kReadSize = 64 * 1024;
// A side is not read while this much of its data waits for the other side.
constexpr std::size_t kBacklogLimit = 1024 * 1024;

std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error("FaultProxy: " + what + ": " + std::strerror(errno));
}

// Where the server connections go.
struct Target {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Resolved on the caller's thread, so that a name that does not resolve
// fails the call that gave it.
Target resolve(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        throw std::runtime_error("FaultProxy: cannot resolve " + host + ": " + ::gai_strerror(rc));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    Target target;
    std::memcpy(&target.address, found->ai_addr, found->ai_addrlen);
    target.length = found->ai_addrlen;
    return target;
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void close()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }
    // The peer sees a reset rather than an orderly end.
    void closeWithReset()
    {
        if (fd_ < 0)
            return;
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        close();
    }

private:
    int fd_ = -1;
};

std::uint32_t bigEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (const char byte : bytes.substr(0, 4))
        value = value << 8 | static_cast<unsigned char>(byte);
    return value;
}

// One protocol message: a type byte (none in the client's start-up packet),
// an int32 length that counts itself, and the body.
struct Message {
    char type = '\0';
    std::string_view body;
    std::string_view whole;
};

// Cuts one direction of a session into whole messages, however the reads
// split the stream. Only whole messages are passed on, so a cut never leaves
// half a message with the peer.
class MessageSplitter {
public:
    explicit MessageSplitter(bool startsUntyped) : untyped_(startsUntyped) {}

    // Invalidates the views of the messages taken so far.
    void append(std::string_view bytes)
    {
        buffer_.erase(0, std::exchange(taken_, 0));
        buffer_.append(bytes);
    }
    // The next whole message; nothing until more bytes arrive, or for good
    // once a length made no sense.
    std::optional<Message> next()
    {
        const std::string_view rest = std::string_view(buffer_).substr(taken_);
        const std::size_t header = untyped_ ? 4 : 5;
        if (lost_ || rest.size() < header)
            return std::nullopt;
        const std::uint32_t length = bigEndian32(rest.substr(header - 4));
        if (length < 4 || length > kMaxMessageLength) {
            lost_ = true;
            return std::nullopt;
        }
        const std::size_t size = header - 4 + length;
        if (rest.size() < size)
            return std::nullopt;
        const Message message{untyped_ ? '\0' : rest[0], rest.substr(header, size - header), rest.substr(0, size)};
        taken_ += size;
        untyped_ = false;
        return message;
    }
    bool lost() const { return lost_; }
    // The bytes not taken as messages, for passing them on unread.
    std::string takeRest()
    {
        std::string rest = buffer_.substr(taken_);
        buffer_.clear();
        taken_ = 0;
        return rest;
    }

private:
    std::string buffer_;
    std::size_t taken_ = 0;
    bool untyped_;
    bool lost_ = false;
};

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The SQL of a simple Query, or of a Parse after the statement's name.
std::optional<std::string_view> statementText(const Message& message)
{
    std::string_view body = message.body;
    if (message.type == 'P') {
        const std::size_t nameEnd = body.find('\0');
        if (nameEnd == std::string_view::npos)
            return std::nullopt;
        body.remove_prefix(nameEnd + 1);
    } else if (message.type != 'Q') {
        return std::nullopt;
    }
    return body.substr(0, body.find('\0'));
}

bool isCommit(const Message& message)
{
    const std::optional<std::string_view> text = statementText(message);
    if (!text)
        return false;
    std::string_view sql = trimmed(*text);
    if (sql.ends_with(';'))
        sql = trimmed(sql.substr(0, sql.size() - 1));
    return std::ranges::equal(sql, "commit"sv, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// The server's CommandComplete for a COMMIT that committed (one that found
// the transaction failed answers "ROLLBACK").
bool isCommitAnswer(const Message& message)
{
    return message.type == 'C' && message.body == "COMMIT\0"sv;
}

// Bytes on their way to one peer, each read held until its due time.
class Outbox {
public:
    void push(std::string bytes, Clock::time_point due)
    {
        if (bytes.empty())
            return;
        size_ += bytes.size();
        chunks_.push_back({std::move(bytes), 0, due});
    }
    bool empty() const { return chunks_.empty(); }
    std::size_t size() const { return size_; }
    std::optional<Clock::time_point> due() const
    {
        return chunks_.empty() ? std::nullopt : std::optional(chunks_.front().due);
    }
    bool ready(Clock::time_point now) const { return !chunks_.empty() && chunks_.front().due <= now; }
    void clear()
    {
        chunks_.clear();
        size_ = 0;
    }
    // Writes what is due, as far as the socket takes it; false when the peer is gone.
    bool flushTo(int fd, Clock::time_point now)
    {
        while (ready(now)) {
            Chunk& chunk = chunks_.front();
            const ssize_t sent =
                ::send(fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
            if (sent < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            chunk.sent += static_cast<std::size_t>(sent);
            size_ -= static_cast<std::size_t>(sent);
            if (chunk.sent == chunk.bytes.size())
                chunks_.pop_front();
        }
        return true;
    }

private:
    struct Chunk {
        std::string bytes;
        std::size_t sent;
        Clock::time_point due;
    };
    std::deque<Chunk> chunks_;
    std::size_t size_ = 0;
};

enum class Stage {
    Passing,
    // The client's commit is held back and whatever it sends next dropped,
    // while the server's answers to what came before still pass.
    HoldingCommit,
    // Nothing more is read; closes once both outboxes are empty.
    Closing,
    // Black-holed: neither read, written nor closed.
    Dead,
    // The client's side is closed; the server's is kept as Dead keeps it,
    // so its backend goes on waiting for a client that is gone.
    Orphaned,
    Closed,
};

// One client's session and the proxy's own connection to the server for it.
struct Link {
    Fd client;
    Fd server;
    bool serverConnected = false;
    Stage stage = Stage::Passing;
    // TLS, or a stream we could not follow: bytes pass unread.
    bool unread = false;
    MessageSplitter fromClient{true};
    MessageSplitter fromServer{false};
    Outbox toServer;
    Outbox toClient;
    // ReadyForQuery messages the server still owes: one for the start-up,
    // one per Sync or simple Query passed on.
    int readyOwed = 1;
    // Closing ends only the client's side.
    bool keepServer = false;

    bool reading() const { return stage == Stage::Passing || stage == Stage::HoldingCommit; }
    bool silent() const { return stage == Stage::Dead || stage == Stage::Orphaned; }
    void orphan()
    {
        client.close();
        toServer.clear();
        toClient.clear();
        stage = Stage::Orphaned;
    }
    void close()
    {
        client.close();
        server.close();
        stage = Stage::Closed;
    }
    void reset()
    {
        client.closeWithReset();
        server.closeWithReset();
        stage = Stage::Closed;
    }
};

} // namespace

class FaultProxy::Loop {
public:
    explicit Loop(const Target& target);

    int port() const { return port_; }
    // Serves the sockets until stop() runs, or until something fails: then
    // every later command fails too, saying why, instead of waiting forever.
    void run();
    void pollUntilStopped();
    // Runs `command` on the loop's thread between two polls; returns once it has run.
    void runInLoop(std::function<void()> command);

    // What the commands do, on the loop's thread.
    void arm(Fault fault, Afterwards afterwards);
    void blackHole();
    void resetAll();
    void restore()
    {
        blackHoled_ = false;
        refusing_ = false;
    }
    void setDelay(std::chrono::milliseconds eachWay) { delay_ = eachWay; }
    void retarget(const Target& target) { target_ = target; }
    void stop() { running_ = false; }

    // For the caller's thread.
    bool fired() const;
    bool waitFired(std::chrono::milliseconds timeout) const;
    int connectionsAccepted() const { return accepted_.load(); }

private:
    void runCommands();
    void acceptClients();
    void connectToServer(Link& link) const;
    void serve(Link& link, short clientEvents, short serverEvents);
    void serveSide(Link& link, short events, bool fromClient);
    void readFrom(Link& link, bool fromClient);
    void takeFromClient(Link& link, std::string_view bytes);
    void takeFromServer(Link& link, std::string_view bytes);
    void passUnread(Link& link) const;
    void pump(Link& link) const;
    void fire();
    Clock::time_point dueTime() const { return Clock::now() + delay_; }
    int pollTimeoutMs(Clock::time_point now) const;

    // Shared with the caller's thread.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::function<void()>> commands_;
    std::uint64_t submitted_ = 0;
    std::uint64_t done_ = 0;
    std::string failure_; // why the loop's thread stopped early
    bool fired_ = false;
    std::atomic<int> accepted_{0};

    // The loop thread's own.
    Target target_;
    Fd listener_;
    Fd wake_;
    int port_ = 0;
    std::vector<std::unique_ptr<Link>> links_;
    Fault armed_ = Fault::None;
    bool blackHoled_ = false;
    Afterwards afterwards_ = Afterwards::Pass;
    bool refusing_ = false;
    std::chrono::milliseconds delay_{0};
    bool running_ = true;
    std::string readBuffer_ = std::string(kReadSize, '\0');
};

FaultProxy::Loop::Loop(const Target& target) : target_(target)
{
    listener_ = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t localLength = sizeof local;
    if (!listener_ || ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener_.get(), SOMAXCONN) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        throw systemError("cannot listen on 127.0.0.1");
    port_ = ntohs(local.sin_port);

    wake_ = Fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_)
        throw systemError("eventfd");
}

void FaultProxy::Loop::runInLoop(std::function<void()> command)
{
    std::unique_lock lock(mutex_);
    commands_.push_back(std::move(command));
    const std::uint64_t ticket = ++submitted_;
    const std::uint64_t one = 1;
    if (::write(wake_.get(), &one, sizeof one) != sizeof one)
        throw systemError("cannot wake the proxy's thread");
    changed_.wait(lock, [&] { return done_ >= ticket || !failure_.empty(); });
    if (done_ < ticket)
        throw std::runtime_error("the proxy's thread stopped: " + failure_);
}

void FaultProxy::Loop::runCommands()
{
    std::uint64_t count = 0;
    if (::read(wake_.get(), &count, sizeof count) < 0 && errno != EAGAIN)
        throw systemError("eventfd");
    std::vector<std::function<void()>> commands;
    {
        const std::lock_guard lock(mutex_);
        commands.swap(commands_);
    }
    for (const std::function<void()>& command : commands)
        command();
    {
        const std::lock_guard lock(mutex_);
        done_ += commands.size();
    }
    changed_.notify_all();
}

void FaultProxy::Loop::arm(Fault fault, Afterwards afterwards)
{
    armed_ = fault;
    afterwards_ = afterwards;
    const std::lock_guard lock(mutex_);
    fired_ = false;
}

void FaultProxy::Loop::fire()
{
    armed_ = Fault::None;
    refusing_ = afterwards_ == Afterwards::Refuse;
    {
        const std::lock_guard lock(mutex_);
        fired_ = true;
    }
    changed_.notify_all();
}

bool FaultProxy::Loop::fired() const
{
    const std::lock_guard lock(mutex_);
    return fired_;
}

bool FaultProxy::Loop::waitFired(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return fired_; });
}

void FaultProxy::Loop::blackHole()
{
    blackHoled_ = true;
    for (const std::unique_ptr<Link>& link : links_) {
        link->stage = Stage::Dead;
        link->toServer.clear();
        link->toClient.clear();
    }
}

void FaultProxy::Loop::resetAll()
{
    for (const std::unique_ptr<Link>& link : links_)
        link->reset();
    links_.clear();
}

void FaultProxy::Loop::run()
{
    try {
        pollUntilStopped();
    } catch (const std::exception& e) {
        {
            const std::lock_guard lock(mutex_);
            failure_ = e.what();
        }
        changed_.notify_all();
    }
}

void FaultProxy::Loop::pollUntilStopped()
{
    std::vector<pollfd> polls;
    while (running_) {
        const Clock::time_point now = Clock::now();
        polls.assign({{wake_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}});
        for (const std::unique_ptr<Link>& link : links_) {
            const bool live = !link->silent();
            short clientEvents = 0;
            short serverEvents = 0;
            if (link->reading() && link->toServer.size() < kBacklogLimit)
                clientEvents |= POLLIN;
            if (link->toClient.ready(now))
                clientEvents |= POLLOUT;
            if (!link->serverConnected)
                serverEvents |= POLLOUT;
            else if (link->reading() && link->toClient.size() < kBacklogLimit)
                serverEvents |= POLLIN;
            if (link->serverConnected && link->toServer.ready(now))
                serverEvents |= POLLOUT;
            polls.push_back({live ? link->client.get() : -1, clientEvents, 0});
            polls.push_back({live ? link->server.get() : -1, serverEvents, 0});
        }
        if (::poll(polls.data(), polls.size(), pollTimeoutMs(now)) < 0) {
            if (errno == EINTR)
                continue;
            throw systemError("poll");
        }
        if (polls[0].revents != 0) {
            // A command may have closed links the poll set still names.
            runCommands();
            continue;
        }
        for (std::size_t i = 0; i + 2 < polls.size(); i += 2)
            serve(*links_[i / 2], polls[i + 2].revents, polls[i + 3].revents);
        if (polls[1].revents != 0)
            acceptClients();
        for (const std::unique_ptr<Link>& link : links_)
            pump(*link);
        std::erase_if(links_, [](const std::unique_ptr<Link>& link) { return link->stage == Stage::Closed; });
    }
}

int FaultProxy::Loop::pollTimeoutMs(Clock::time_point now) const
{
    // Data already due waits for POLLOUT instead.
    std::optional<Clock::time_point> soonest;
    for (const std::unique_ptr<Link>& link : links_) {
        if (link->silent())
            continue;
        for (const Outbox* outbox : {&link->toServer, &link->toClient}) {
            const std::optional<Clock::time_point> due = outbox->due();
            if (due && *due > now && (!soonest || *due < *soonest))
                soonest = due;
        }
    }
    if (!soonest)
        return -1;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*soonest - now).count());
}

void FaultProxy::Loop::acceptClients()
{
    for (;;) {
        Fd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client)
            return;
        ++accepted_;
        // Closed unread: the client's connect fails at once.
        if (refusing_)
            continue;
        auto link = std::make_unique<Link>();
        link->client = std::move(client);
        if (blackHoled_)
            link->stage = Stage::Dead;
        else
            connectToServer(*link);
        links_.push_back(std::move(link));
    }
}

void FaultProxy::Loop::connectToServer(Link& link) const
{
    link.server = Fd(::socket(target_.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!link.server) {
        link.reset();
        return;
    }
    // Each chunk goes out as soon as it is due: Nagle's wait would add to
    // the delay a test asked for.
    const int on = 1;
    ::setsockopt(link.client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(link.server.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(link.server.get(), reinterpret_cast<const sockaddr*>(&target_.address), target_.length) == 0)
        link.serverConnected = true;
    else if (errno != EINPROGRESS)
        link.reset();
}

void FaultProxy::Loop::serve(Link& link, short clientEvents, short serverEvents)
{
    if (!link.serverConnected && serverEvents != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(link.server.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            link.reset();
            return;
        }
        link.serverConnected = true;
        serverEvents = 0;
    }
    serveSide(link, clientEvents, true);
    serveSide(link, serverEvents, false);
}

void FaultProxy::Loop::serveSide(Link& link, short events, bool fromClient)
{
    if (link.stage == Stage::Closed)
        return;
    if ((events & POLLIN) != 0 && link.reading())
        readFrom(link, fromClient);
    else if ((events & (POLLERR | POLLHUP)) != 0)
        link.reset();
}

void FaultProxy::Loop::readFrom(Link& link, bool fromClient)
{
    const ssize_t received =
        ::recv(fromClient ? link.client.get() : link.server.get(), readBuffer_.data(), readBuffer_.size(), 0);
    if (received > 0) {
        const std::string_view bytes(readBuffer_.data(), static_cast<std::size_t>(received));
        if (fromClient)
            takeFromClient(link, bytes);
        else
            takeFromServer(link, bytes);
    } else if (received == 0) {
        // An orderly end from either side ends the session, once what is on
        // its way has been passed on.
        link.stage = Stage::Closing;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        link.reset();
    }
}

void FaultProxy::Loop::takeFromClient(Link& link, std::string_view bytes)
{
    if (link.stage == Stage::HoldingCommit)
        return;
    if (link.unread) {
        link.toServer.push(std::string(bytes), dueTime());
        return;
    }
    link.fromClient.append(bytes);
    std::string passed;
    bool unreadable = false;
    while (const std::optional<Message> message = link.fromClient.next()) {
        if ((armed_ == Fault::CutBeforeCommit || armed_ == Fault::OrphanAtCommit) && isCommit(*message)) {
            link.keepServer = armed_ == Fault::OrphanAtCommit;
            fire();
            link.stage = Stage::HoldingCommit;
            break;
        }
        passed += message->whole;
        if (message->type == '\0' && (message->body.size() < 4 || bigEndian32(message->body) != kProtocol3)) {
            // A request for TLS or GSS encryption, or a cancel.
            unreadable = true;
            break;
        }
        if (message->type == 'S' || message->type == 'Q')
            ++link.readyOwed;
    }
    link.toServer.push(std::move(passed), dueTime());
    if (unreadable || link.fromClient.lost())
        passUnread(link);
}

void FaultProxy::Loop::takeFromServer(Link& link, std::string_view bytes)
{
    if (link.unread) {
        link.toClient.push(std::string(bytes), dueTime());
        return;
    }
    link.fromServer.append(bytes);
    std::string passed;
    while (const std::optional<Message> message = link.fromServer.next()) {
        if (armed_ == Fault::CutAfterCommitAnswer && isCommitAnswer(*message)) {
            fire();
            link.stage = Stage::Closing;
            break;
        }
        if (message->type == 'Z')
            --link.readyOwed;
        passed += message->whole;
    }
    link.toClient.push(std::move(passed), dueTime());
    if (link.fromServer.lost())
        passUnread(link);
}

void FaultProxy::Loop::passUnread(Link& link) const
{
    link.unread = true;
    link.toServer.push(link.fromClient.takeRest(), dueTime());
    link.toClient.push(link.fromServer.takeRest(), dueTime());
}

void FaultProxy::Loop::pump(Link& link) const
{
    if (link.silent() || link.stage == Stage::Closed)
        return;
    const Clock::time_point now = Clock::now();
    if ((link.serverConnected && !link.toServer.flushTo(link.server.get(), now)) ||
        !link.toClient.flushTo(link.client.get(), now)) {
        link.reset();
        return;
    }
    if (link.stage == Stage::HoldingCommit && link.readyOwed <= 0)
        link.stage = Stage::Closing;
    if (link.stage == Stage::Closing && link.toServer.empty() && link.toClient.empty()) {
        if (link.keepServer)
            link.orphan();
        else
            link.close();
    }
}

FaultProxy::FaultProxy(const std::string& targetHost, int targetPort)
    : loop_(std::make_unique<Loop>(resolve(targetHost, targetPort))), port_(loop_->port()),
      thread_([loop = loop_.get()] { loop->run(); })
{
}

FaultProxy::~FaultProxy()
{
    try {
        loop_->runInLoop([loop = loop_.get()] { loop->stop(); });
    } catch (const std::exception&) {
        // The thread has stopped already; the commands before said why.
    }
    thread_.join();
}

void FaultProxy::arm(Fault fault, Afterwards afterwards)
{
    loop_->runInLoop([loop = loop_.get(), fault, afterwards] { loop->arm(fault, afterwards); });
}

bool FaultProxy::fired() const
{
    return loop_->fired();
}

bool FaultProxy::waitFired(std::chrono::milliseconds timeout) const
{
    return loop_->waitFired(timeout);
}

void FaultProxy::blackHole()
{
    loop_->runInLoop([loop = loop_.get()] { loop->blackHole(); });
}

void FaultProxy::resetAll()
{
    loop_->runInLoop([loop = loop_.get()] { loop->resetAll(); });
}

void FaultProxy::restore()
{
    loop_->runInLoop([loop = loop_.get()] { loop->restore(); });
}

void FaultProxy::retarget(const std::string& host, int port)
{
    loop_->runInLoop([loop = loop_.get(), target = resolve(host, port)] { loop->retarget(target); });
}

void FaultProxy::setDelay(std::chrono::milliseconds eachWay)
{
    loop_->runInLoop([loop = loop_.get(), eachWay] { loop->setDelay(eachWay); });
}

int FaultProxy::connectionsAccepted() const
{
    return loop_->connectionsAccepted();
}

} // namespace devtools
