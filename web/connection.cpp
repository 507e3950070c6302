#include "web/connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "web/request_framing.h"

using Clock = std::chrono::steady_clock;

// One client connection. The reception owns it, but lends it whole to a worker while its
// request is served.
struct Connection {
    enum class State { reading, serving, writing, lingering };

    int socket = -1;
    std::string address;  // the client's, numeric
    State state = State::reading;
    std::string input;   // bytes read and not yet served
    std::string output;  // the answer's bytes not yet sent
    bool closeAfterOutput = false;
    bool broken = false;  // the client is gone or took too long: closed at once
    bool headersRead = false;
    bool large = false;  // its request is past the size of all but large bodies
    size_t served = 0;  // requests answered
    size_t drained = 0;  // bytes dropped while lingering
    Clock::time_point deadline;
};

namespace {

// Connection workers started as requests come, up to a limit; those beyond the core end once
// idle for a while.
class ConnectionWorkers {
  public:
    ConnectionWorkers(size_t most, size_t core) : most_(std::max<size_t>(most, 1)), core_(core) {}
    ~ConnectionWorkers() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    void enqueue(std::function<void()> job) {
        const std::lock_guard lock(mutex_);
        joinEnded();
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && alive_ < most_) {
            ++alive_;
            const Threads::iterator self = threads_.emplace(threads_.end());
            *self = std::thread([this, self] { work(self); });
        }
        ready_.notify_one();
    }

    size_t alive() const {
        const std::lock_guard lock(mutex_);
        return alive_;
    }

  private:
    using Threads = std::list<std::thread>;

    void work(Threads::iterator self) {
        constexpr auto kIdleEnd = std::chrono::seconds(2);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool woken = ready_.wait_for(lock, kIdleEnd, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty() && (stopping_ || (!woken && alive_ > core_))) break;
            if (jobs_.empty()) continue;
            const std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        --alive_;
        if (!stopping_) ended_.push_back(self);
    }

    // Joins the workers that have ended; under the lock.
    void joinEnded() {
        for (const Threads::iterator ended : ended_) {
            ended->join();
            threads_.erase(ended);
        }
        ended_.clear();
    }

    const size_t most_, core_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    Threads threads_;
    std::vector<Threads::iterator> ended_;
    size_t alive_ = 0, idle_ = 0;
    bool stopping_ = false;
};

std::string numericHost(const sockaddr_storage& address, socklen_t length, int& port) {
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(), host.size(),
                    service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    port = std::atoi(service.data());
    return host.data();
}

std::string peerAddress(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    int port = 0;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return numericHost(address, length, port);
}

// The reason phrase of each status the reception answers with.
const char* reasonPhrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Error";
    }
}

// A whole answer refusing a request, with its reason as JSON; the connection closes after it.
std::string refusalText(int status, const std::string& message) {
    const std::string body = nlohmann::json{{"error", message}}.dump();
    std::string text = "HTTP/1.1 " + std::to_string(status) + ' ' + reasonPhrase(status) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (status == 503) text += "Retry-After: 2\r\n";
    return text + "\r\n" + body;
}

// The request a worker serves, as cpp-httplib reads it, and its answer as the library writes
// it: kept for the reception to send, or sent at once for a stream.
class ServingStream final : public httplib::Stream {
  public:
    ServingStream(Connection& connection, size_t end, const ConnectionLimits& limits,
                  const std::atomic<socket_t>& listener)
        : connection_(connection), end_(end), limits_(limits), listener_(listener) {}

    size_t consumed() const { return at_; }
    void requestClose() { close_ = true; }
    bool mustClose() const { return close_; }
    void streamThrough() { through_ = true; }

    bool is_readable() const override { return at_ < end_; }
    bool is_writable() const override { return !connection_.broken; }

    ssize_t read(char* data, size_t size) override {
        const size_t count = std::min(size, end_ - at_);
        std::memcpy(data, connection_.input.data() + at_, count);
        at_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* data, size_t size) override {
        if (connection_.broken) return -1;
        connection_.output.append(data, size);
        if (through_ && !sendOutput()) {
            connection_.broken = true;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getpeername(connection_.socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = numericHost(address, length, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getsockname(connection_.socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = numericHost(address, length, port);
    }
    socket_t socket() const override { return connection_.socket; }

  private:
    // Sends what the answer holds, each piece within the write limit; false when the client
    // is gone, too slow, or the server stops. Waits in short slices, to see the stop.
    bool sendOutput() {
        std::string& output = connection_.output;
        size_t sent = 0;
        for (auto deadline = Clock::now() + limits_.write; sent < output.size();) {
            if (listener_ == INVALID_SOCKET || Clock::now() >= deadline) return false;
            pollfd watched{connection_.socket, POLLOUT, 0};
            const int ready = poll(&watched, 1, 100);
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            const ssize_t n = send(connection_.socket, output.data() + sent, output.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (n > 0) {
                sent += static_cast<size_t>(n);
                deadline = Clock::now() + limits_.write;
            }
        }
        output.clear();
        return true;
    }

    Connection& connection_;
    const size_t end_;
    const ConnectionLimits& limits_;
    const std::atomic<socket_t>& listener_;
    size_t at_ = 0;
    bool close_ = false;
    bool through_ = false;
};

thread_local ServingStream* current = nullptr;

}  // namespace

// The thread that watches every connection not being served: it reads requests, sends
// answers and closes connections, all without blocking on any one client.
class Reception {
  public:
    // Serves the request in the first `end` bytes of the connection's input.
    using Serve = std::function<void(Connection&, size_t end)>;

    Reception(const ConnectionLimits& limits, const std::atomic<socket_t>& listener, Serve serve)
        : limits_(limits), listener_(listener), serve_(std::move(serve)),
          wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), workers_(limits.workers, limits.coreWorkers),
          thread_([this] { run(); }) {}

    ~Reception() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
        close(wake_);
        // The workers end after the requests they serve (members go in reverse order), closing
        // their connections themselves.
    }

    // Takes a new connection's socket.
    void admit(int socket) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        handIn(std::move(connection));
    }

    size_t workerCount() const { return workers_.alive(); }

  private:
    using Owned = std::unique_ptr<Connection>;

    void handIn(Owned connection) {
        {
            const std::lock_guard lock(mutex_);
            if (!stopping_) {
                arrived_.push_back(std::move(connection));
                connection = nullptr;
            }
        }
        if (connection) {
            ::close(connection->socket);
            return;
        }
        wake();
    }

    void wake() {
        const uint64_t one = 1;
        // Should the wake-up fail, the loop sees the change within its next slice.
        [[maybe_unused]] const ssize_t woken = ::write(wake_, &one, sizeof(one));
    }

    void run() {
        std::vector<pollfd> watched;
        std::vector<Connection*> watchedConnections;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (stopping_) break;
                for (Owned& arrived : arrived_) take(std::move(arrived));
                arrived_.clear();
            }
            if (listener_ == INVALID_SOCKET) break;
            watched.assign(1, pollfd{wake_, POLLIN, 0});
            watchedConnections.assign(1, nullptr);
            auto next = Clock::now() + std::chrono::milliseconds(100);
            for (const auto& [socket, connection] : connections_) {
                if (!connection) continue;  // lent to a worker
                const short events = connection->state == Connection::State::writing ? POLLOUT : POLLIN;
                watched.push_back({socket, events, 0});
                watchedConnections.push_back(connection.get());
                next = std::min(next, connection->deadline);
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            const int ready = poll(watched.data(), watched.size(), static_cast<int>(std::max<int64_t>(wait, 0)));
            if (ready < 0 && errno != EINTR) break;
            if (watched[0].revents != 0) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof(count));
            }
            const auto now = Clock::now();
            for (size_t i = 1; i < watched.size(); ++i) {
                Connection& connection = *watchedConnections[i];
                if (watched[i].revents != 0)
                    onReady(connection);
                else if (now >= connection.deadline)
                    onLate(connection);
            }
            for (Connection* ended : ending_) drop(*ended);
            ending_.clear();
        }
        // Connections being served are closed by their workers, which find the reception gone.
        std::vector<Owned> arrived;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            arrived.swap(arrived_);
        }
        for (Owned& connection : arrived) ::close(connection->socket);
        for (const auto& [socket, connection] : connections_)
            if (connection) ::close(socket);
    }

    // A connection new or back from a worker.
    void take(Owned connection) {
        Connection& taken = *connection;
        if (taken.state == Connection::State::serving) {  // back from its worker
            connections_[taken.socket] = std::move(connection);
            if (taken.broken) return drop(taken);
            if (!taken.output.empty()) return startWriting(taken);
            return taken.closeAfterOutput ? startLingering(taken) : startReading(taken);
        }
        taken.address = peerAddress(taken.socket);
        const size_t fromAddress = ++perAddress_[taken.address];
        connections_[taken.socket] = std::move(connection);
        if (connections_.size() > limits_.connections ||
            (limits_.connectionsPerAddress > 0 && fromAddress > limits_.connectionsPerAddress)) {
            // Told once, without waiting for the client to read it.
            const std::string text = refusalText(503, "too many connections; try again shortly");
            [[maybe_unused]] const ssize_t sent =
                send(taken.socket, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            return drop(taken);
        }
        startReading(taken);
    }

    void startReading(Connection& connection) {
        connection.state = Connection::State::reading;
        connection.headersRead = false;
        connection.deadline = Clock::now() + (connection.input.empty() ? limits_.idle : limits_.headers);
        if (!connection.input.empty()) advance(connection);
    }

    void startWriting(Connection& connection) {
        connection.state = Connection::State::writing;
        connection.deadline = Clock::now() + limits_.write;
    }

    // After a refusal the client may still be sending what was not read: that is read and
    // dropped for a moment, so that the close does not reset the connection before the client
    // has read the answer.
    void startLingering(Connection& connection) {
        shutdown(connection.socket, SHUT_WR);
        connection.state = Connection::State::lingering;
        connection.input.clear();
        connection.input.shrink_to_fit();
        connection.deadline = Clock::now() + std::chrono::seconds(1);
    }

    // The connection's request no longer counts among the large ones being read.
    void endLarge(Connection& connection) {
        if (!connection.large) return;
        connection.large = false;
        --largeRequests_;
    }

    void refuse(Connection& connection, int status, const std::string& message) {
        endLarge(connection);
        connection.input.clear();
        connection.output = refusalText(status, message);
        connection.closeAfterOutput = true;
        startWriting(connection);
    }

    void onReady(Connection& connection) {
        switch (connection.state) {
            case Connection::State::reading: return readMore(connection);
            case Connection::State::writing: return writeMore(connection);
            case Connection::State::lingering: return drain(connection);
            case Connection::State::serving: return;
        }
    }

    void onLate(Connection& connection) {
        const bool started = connection.state == Connection::State::reading &&
                             connection.input.find_first_not_of("\r\n") != std::string::npos;
        if (started) return refuse(connection, 408, "the request did not arrive in time");
        ending_.push_back(&connection);
    }

    void readMore(Connection& connection) {
        std::array<char, 16384> buffer;
        const ssize_t received = recv(connection.socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (received <= 0) return ending_.push_back(&connection);
        const bool first = connection.input.empty();
        connection.input.append(buffer.data(), static_cast<size_t>(received));
        if (first) connection.deadline = Clock::now() + limits_.headers;
        if (!connection.large && connection.input.size() > limits_.headerBytes + limits_.bodyBytes) {
            if (largeRequests_ >= limits_.largeRequests)
                return refuse(connection, 503, "busy: too many large requests are being sent; try again shortly");
            connection.large = true;
            ++largeRequests_;
        }
        advance(connection);
    }

    // Judges what the connection has sent: a refusal, a request to serve, or more to wait for.
    void advance(Connection& connection) {
        const RequestFrame frame = frameRequest(connection.input, limits_.headerBytes, limits_.bodyBytes,
                                                limits_.largeBodyPath, limits_.largeBodyBytes);
        switch (frame.state) {
            case RequestFrame::State::refused: return refuse(connection, frame.status, frame.message);
            case RequestFrame::State::partial:
                if (frame.headersRead && !connection.headersRead) {
                    connection.headersRead = true;
                    connection.deadline = Clock::now() + limits_.body;
                    if (frame.expectsContinue) {
                        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                        [[maybe_unused]] const ssize_t sent = send(
                            connection.socket, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    }
                }
                return;
            case RequestFrame::State::complete: break;
        }
        endLarge(connection);
        connection.input.erase(0, frame.begin);
        connection.state = Connection::State::serving;
        Connection* lent = connections_[connection.socket].release();
        workers_.enqueue([this, lent, end = frame.end - frame.begin] {
            serve_(*lent, end);
            handIn(Owned(lent));
        });
    }

    void writeMore(Connection& connection) {
        const ssize_t sent = send(connection.socket, connection.output.data(), connection.output.size(),
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (sent <= 0) return ending_.push_back(&connection);
        connection.output.erase(0, static_cast<size_t>(sent));
        connection.deadline = Clock::now() + limits_.write;
        if (!connection.output.empty()) return;
        connection.output.shrink_to_fit();
        if (connection.closeAfterOutput) return startLingering(connection);
        startReading(connection);
    }

    void drain(Connection& connection) {
        std::array<char, 4096> buffer;
        const ssize_t received = recv(connection.socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EINTR)) return;
        connection.drained += static_cast<size_t>(std::max<ssize_t>(received, 0));
        if (received <= 0 || connection.drained > 1024 * 1024) ending_.push_back(&connection);
    }

    void drop(Connection& connection) {
        const auto found = connections_.find(connection.socket);
        if (found == connections_.end() || found->second.get() != &connection) return;
        endLarge(connection);
        if (--perAddress_[connection.address] == 0) perAddress_.erase(connection.address);
        ::close(connection.socket);
        connections_.erase(found);
    }

    const ConnectionLimits& limits_;
    const std::atomic<socket_t>& listener_;
    const Serve serve_;
    const int wake_;
    std::mutex mutex_;
    std::vector<Owned> arrived_;  // new connections and those back from a worker
    bool stopping_ = false;
    std::map<int, Owned> connections_;  // by socket; null while lent to a worker
    std::map<std::string, size_t> perAddress_;
    size_t largeRequests_ = 0;  // connections marked large
    std::vector<Connection*> ending_;  // to close once this round's events are handled
    ConnectionWorkers workers_;  // after what their jobs use, so that they end first
    std::thread thread_;
};

namespace {

// Runs each job at once: the library's accept loop only hands connections to the reception.
class InlineQueue final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override {}
};

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [] { return new InlineQueue; };
    set_payload_max_length(std::max(limits.bodyBytes, limits.largeBodyBytes));
    // What the answers' Keep-Alive header tells the client.
    set_keep_alive_max_count(limits.requestsPerConnection);
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::startReception() {
    if (::listen(svr_sock_, SOMAXCONN) != 0) return false;
    reception_.reset();
    reception_ = std::make_unique<Reception>(limits_, svr_sock_, [this](Connection& connection, size_t end) {
        ServingStream stream(connection, end, limits_, svr_sock_);
        current = &stream;
        const bool last = connection.served + 1 >= limits_.requestsPerConnection;
        bool closed = false, parsed = false;
        process_request(stream, last, closed, [&parsed](httplib::Request& request) {
            parsed = true;
            // One range at most: the library would build every part of a multi-part range in
            // memory, an answer growing with the request. The whole page is answered instead.
            if (request.ranges.size() > 1) request.ranges.clear();
            // The reception has sent "100 Continue" already, before reading the body.
            request.headers.erase("Expect");
        });
        current = nullptr;
        ++connection.served;
        // A request the library read otherwise than it was framed ends the connection.
        const bool whole = parsed && stream.consumed() == end;
        connection.input.erase(0, end);
        connection.closeAfterOutput = last || closed || stream.mustClose() || !whole;
    });
    return true;
}

bool GuardedServer::bind_to_port(const std::string& host, int port, int socket_flags) {
    return httplib::Server::bind_to_port(host, port, socket_flags) && startReception();
}

int GuardedServer::bind_to_any_port(const std::string& host, int socket_flags) {
    const int port = httplib::Server::bind_to_any_port(host, socket_flags);
    return port > 0 && startReception() ? port : -1;
}

size_t GuardedServer::workerCount() const { return reception_ ? reception_->workerCount() : 0; }

bool GuardedServer::process_and_close_socket(socket_t socket) {
    if (!reception_) {
        ::close(socket);
        return false;
    }
    reception_->admit(socket);
    return true;
}

int currentConnectionSocket() { return current ? current->socket() : -1; }
void closeCurrentConnection() {
    if (current) current->requestClose();
}
void streamCurrentResponse() {
    if (current) current->streamThrough();
}
