// The connections of tenace-web. One thread watches every connection: it reads each request
// whole, within deadlines and byte caps, refuses a bad one itself, and sends each answer out
// as the client takes it; only a request read whole goes to a connection worker, and the
// worker's answer is kept until sent. So slow or endless clients hold a little memory for a
// bounded time and never a worker; the workers are few, and those beyond a small core end
// when idle.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

struct ConnectionLimits {
    size_t headerBytes = 32 * 1024;  // the request line and headers together; past it 431
    size_t bodyBytes = 64 * 1024;    // the body as sent, chunk framing included; past it 413
    // One path whose bodies may be larger than bodyBytes, with its own cap (none when empty).
    std::string_view largeBodyPath{};
    size_t largeBodyBytes = 0;
    // Requests read at once past the other requests' size (headerBytes + bodyBytes), so that
    // large bodies together hold a bounded memory; a further one is refused 503.
    size_t largeRequests = 4;
    std::chrono::milliseconds idle{5000};      // for a request's first byte, then closed quietly
    std::chrono::milliseconds headers{10000};  // from the first byte to the headers' end; 408
    std::chrono::milliseconds body{10000};     // for the whole body; 408
    std::chrono::milliseconds write{10000};    // for an answer to make progress, else closed
    size_t requestsPerConnection = 100;
    size_t connections = 2048;       // open at once; further ones are refused 503 and closed
    size_t connectionsPerAddress = 0;  // from one client address at once, 0: no bound
    size_t workers = 8;              // connection workers at most; further requests wait
    size_t coreWorkers = 2;          // workers kept when idle
};

class Reception;

// A cpp-httplib server whose connections keep these limits. A request past one is answered
// with its status and its connection closed, as is a request whose framing or syntax is bad:
// nothing a client sends after a fault is read as a request.
class GuardedServer : public httplib::Server {
  public:
    explicit GuardedServer(const ConnectionLimits& limits = {});
    ~GuardedServer() override;

    // As the library's, with an accept queue as deep as the system allows: the library's
    // queue of 5 overflows under a burst of connections, and the clients beyond it wait for
    // their connection to be retried, a second and more.
    bool bind_to_port(const std::string& host, int port, int socket_flags = 0);
    int bind_to_any_port(const std::string& host, int socket_flags = 0);

    // Connection workers alive now, busy or idle.
    size_t workerCount() const;

  private:
    bool process_and_close_socket(socket_t socket) override;
    bool startReception();

    ConnectionLimits limits_;
    std::unique_ptr<Reception> reception_;
};

// The socket of the connection whose request this thread serves, or -1.
int currentConnectionSocket();
// Closes the current connection once its response is out; for a request refused before its
// body was read.
void closeCurrentConnection();
// Sends the current response as it is written, not once it is whole: for a stream of events.
void streamCurrentResponse();
