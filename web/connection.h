// The connections of tenace-web: every request read within deadlines and byte caps, whatever
// its framing, on a pool of connection workers larger than the solve slots, so that slow or
// endless clients hold a worker and memory only for a bounded time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

struct ConnectionLimits {
    size_t headerBytes = 32 * 1024;  // the request line and headers together; past it 431
    size_t bodyBytes = 64 * 1024;    // the body as sent, chunk framing included; past it 413
    std::chrono::milliseconds idle{5000};      // for a request's first byte, then closed quietly
    std::chrono::milliseconds headers{10000};  // from the first byte to the headers' end; 408
    std::chrono::milliseconds body{10000};     // for the whole body; 408
    std::chrono::milliseconds write{10000};    // for each piece of a response to go out
    size_t requestsPerConnection = 100;
    size_t workers = 256;  // connection workers at most; further connections wait for one
};

// A cpp-httplib server whose connections keep these limits. A request past one is answered
// with its status (through the error handler, which sees it in `response.status`) and its
// connection closed.
class GuardedServer : public httplib::Server {
  public:
    explicit GuardedServer(const ConnectionLimits& limits = {});

    // As the library's, with an accept queue as deep as the system allows: the library's
    // queue of 5 overflows under a burst of connections, and the clients beyond it wait for
    // their connection to be retried, a second and more.
    bool bind_to_port(const std::string& host, int port, int socket_flags = 0);
    int bind_to_any_port(const std::string& host, int socket_flags = 0);

  private:
    bool process_and_close_socket(socket_t socket) override;

    ConnectionLimits limits_;
};

// The socket of the connection whose request this thread serves, or -1.
int currentConnectionSocket();
// The status of the limit the current request ran past (408, 413 or 431), 0 when none.
int currentConnectionRefusal();
// Closes the current connection once its response is out; for a request refused before its
// body was read.
void closeCurrentConnection();
