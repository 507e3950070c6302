#include "web/connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Connection workers started as connections come, up to a limit, and kept for the next ones.
class ConnectionWorkers final : public httplib::TaskQueue {
  public:
    explicit ConnectionWorkers(size_t most) : most_(most) {}

    void enqueue(std::function<void()> job) override {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && threads_.size() < most_) threads_.emplace_back([this] { work(); });
        ready_.notify_one();
    }

    // Runs the jobs still queued (each closes its connection), then joins the workers.
    void shutdown() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

  private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) return;
            const std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;  // workers waiting for a job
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

// One connection's socket as cpp-httplib reads and writes it. Each request has a headers phase,
// from its first byte, and a body phase, each with a deadline and a byte cap; a read past either
// fails and records the status that says so.
class GuardedStream final : public httplib::Stream {
  public:
    GuardedStream(int socket, const ConnectionLimits& limits, const std::atomic<socket_t>& listener)
        : socket_(socket), limits_(limits), listener_(listener) {}

    // Waits for the first byte of the next request; false when none comes in time or the
    // server stops.
    bool awaitRequest() {
        phase_ = Phase::headers;
        counted_ = 0;
        if (begin_ == end_ && waitFor(POLLIN, Clock::now() + limits_.idle) != Wait::ready)
            return false;
        deadline_ = Clock::now() + limits_.headers;
        return true;
    }
    void startBody() {
        phase_ = Phase::body;
        counted_ = 0;
        deadline_ = Clock::now() + limits_.body;
    }
    int refusal() const { return refusal_; }
    void requestClose() { close_ = true; }
    bool mustClose() const { return close_ || refusal_ != 0 || stopping_; }

    bool is_readable() const override { return begin_ < end_ || waitFor(POLLIN, deadline_) == Wait::ready; }
    bool is_writable() const override {
        return waitFor(POLLOUT, Clock::now() + limits_.write) == Wait::ready;
    }

    ssize_t read(char* data, size_t size) override {
        if (refusal_ != 0 || stopping_) return -1;
        if (begin_ == end_) {
            const Wait wait = waitFor(POLLIN, deadline_);
            if (wait == Wait::late) refusal_ = 408;
            if (wait != Wait::ready) return -1;
            const ssize_t received = recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (received < 0 && (errno == EAGAIN || errno == EINTR)) return read(data, size);
            if (received <= 0) return received;
            begin_ = 0;
            end_ = static_cast<size_t>(received);
        }
        const size_t count = std::min(size, end_ - begin_);
        const bool headers = phase_ == Phase::headers;
        if (counted_ + count > (headers ? limits_.headerBytes : limits_.bodyBytes)) {
            refusal_ = headers ? 431 : 413;
            return -1;
        }
        counted_ += count;
        std::memcpy(data, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* data, size_t size) override {
        if (waitFor(POLLOUT, Clock::now() + limits_.write) != Wait::ready) return -1;
        const ssize_t sent = send(socket_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = numericHost(address, length, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = numericHost(address, length, port);
    }
    socket_t socket() const override { return socket_; }

    // Ends the connection. After a refusal the client may still be sending what was not read:
    // that is read and dropped for a moment, so that the close does not reset the connection
    // before the client has read the answer.
    void close() {
        if (mustClose() && !stopping_) {
            shutdown(socket_, SHUT_WR);
            const auto until = Clock::now() + std::chrono::seconds(1);
            std::array<char, 4096> drain;
            for (size_t dropped = 0; dropped < 1024 * 1024 && waitFor(POLLIN, until) == Wait::ready;) {
                const ssize_t received = recv(socket_, drain.data(), drain.size(), MSG_DONTWAIT);
                if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) break;
                dropped += static_cast<size_t>(std::max<ssize_t>(received, 0));
            }
        }
        shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
    }

  private:
    enum class Phase { headers, body };
    enum class Wait { ready, late, stopping };

    // Waits until the socket is ready for `events` (or has failed, which the next call reports),
    // the deadline has passed, or the server is stopping; in short slices, to see the stop.
    Wait waitFor(short events, Clock::time_point deadline) const {
        for (;;) {
            if (listener_ == INVALID_SOCKET) {
                stopping_ = true;
                return Wait::stopping;
            }
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Wait::late;
            pollfd watched{socket_, events, 0};
            const int ready = poll(&watched, 1, static_cast<int>(std::min<int64_t>(left, 100)));
            if (ready > 0) return Wait::ready;
            if (ready < 0 && errno != EINTR) return Wait::late;
        }
    }

    const int socket_;
    const ConnectionLimits& limits_;
    const std::atomic<socket_t>& listener_;
    std::array<char, 4096> buffer_;
    size_t begin_ = 0, end_ = 0;  // the bytes of buffer_ not yet read
    Phase phase_ = Phase::headers;
    Clock::time_point deadline_{};
    size_t counted_ = 0;  // bytes read in this phase
    int refusal_ = 0;
    bool close_ = false;
    mutable bool stopping_ = false;
};

thread_local GuardedStream* current = nullptr;

}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [workers = limits.workers] { return new ConnectionWorkers(workers); };
    set_payload_max_length(limits.bodyBytes);
    // What the answers' Keep-Alive header tells the client.
    set_keep_alive_max_count(limits.requestsPerConnection);
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
}

bool GuardedServer::bind_to_port(const std::string& host, int port, int socket_flags) {
    return httplib::Server::bind_to_port(host, port, socket_flags) && ::listen(svr_sock_, SOMAXCONN) == 0;
}

int GuardedServer::bind_to_any_port(const std::string& host, int socket_flags) {
    const int port = httplib::Server::bind_to_any_port(host, socket_flags);
    return port > 0 && ::listen(svr_sock_, SOMAXCONN) == 0 ? port : -1;
}

bool GuardedServer::process_and_close_socket(socket_t socket) {
    GuardedStream stream(socket, limits_, svr_sock_);
    current = &stream;
    bool served = false;
    for (size_t left = limits_.requestsPerConnection; left > 0 && stream.awaitRequest(); --left) {
        bool closed = false;
        served = process_request(stream, left == 1, closed, [&stream](httplib::Request& request) {
            // One range at most: the library would build every part of a multi-part range in
            // memory, an answer growing with the request. The whole page is answered instead.
            if (request.ranges.size() > 1) request.ranges.clear();
            stream.startBody();
        });
        if (!served || closed || stream.mustClose()) break;
    }
    current = nullptr;
    stream.close();
    return served;
}

int currentConnectionSocket() { return current ? current->socket() : -1; }
int currentConnectionRefusal() { return current ? current->refusal() : 0; }
void closeCurrentConnection() {
    if (current) current->requestClose();
}
