// Test helpers for the service clients: a tiny HTTP server on 127.0.0.1 (an ephemeral port, one thread), a frame
// pump that waits for background work in real time, and a coroutine that awaits an operation into variables.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/services/Async.h"
#include "platform/time/Task.h"

namespace gd::test {

// A listening socket on 127.0.0.1 at an ephemeral port (written to `port`).
inline int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(fd, 16);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Whether `fd` has something to read within `ms` milliseconds.
inline bool WaitReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// The listening socket and serving thread of a loopback test server. The owner's loop watches stopping(); the
// owner calls Stop() first in its destructor, so the loop never outlives what it uses.
class LoopbackListener {
 public:
  LoopbackListener() { _fd = ListenOnLoopback(_port); }
  ~LoopbackListener() {
    Stop();
    close(_fd);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  void Start(std::function<void()> serve) { _thread = std::thread(std::move(serve)); }
  void Stop() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
  }
  int fd() const { return _fd; }
  int port() const { return _port; }
  bool stopping() const { return _stop.load(); }

 private:
  int _fd = -1;
  int _port = 0;
  std::thread _thread;
  std::atomic<bool> _stop{false};
};

// Answers every request with the same reply; `silent` accepts and reads the request but never answers.
class LocalHttpServer {
 public:
  struct Reply {
    Reply(int status = 200, std::string body = {}, std::vector<std::string> headers = {}, bool silent = false)
        : status(status), body(std::move(body)), headers(std::move(headers)), silent(silent) {}
    int status;
    std::string body;
    std::vector<std::string> headers;  // "Retry-After: 120"
    bool silent;
  };

  explicit LocalHttpServer(Reply reply) : _reply(std::move(reply)) {
    _server.Start([this] { Serve(); });
  }
  ~LocalHttpServer() { _server.Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string Url(const std::string& path = "/settings.json") const {
    return "http://127.0.0.1:" + std::to_string(_server.port()) + path;
  }
  int requests() const { return _requests.load(); }
  std::string lastRequest() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastRequest;
  }

 private:
  static bool Wait(int fd, int ms) { return WaitReadable(fd, ms); }

  void Serve() {
    std::vector<int> held;  // silent connections stay open until the server stops
    while (!_server.stopping()) {
      if (!Wait(_server.fd(), 20)) continue;
      int c = accept(_server.fd(), nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos && !_server.stopping() && Wait(c, 1000)) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(_mutex);
        _lastRequest = request;
      }
      ++_requests;
      if (_reply.silent) {
        held.push_back(c);
        continue;
      }
      std::string response = "HTTP/1.1 " + std::to_string(_reply.status) + " Status\r\n";
      response += "Content-Type: application/json\r\nConnection: close\r\n";
      response += "Content-Length: " + std::to_string(_reply.body.size()) + "\r\n";
      for (const std::string& h : _reply.headers) response += h + "\r\n";
      response += "\r\n" + _reply.body;
      std::size_t sent = 0;
      while (sent < response.size()) {
        ssize_t n = write(c, response.data() + sent, response.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(c);
    }
    for (int c : held) close(c);
  }

  Reply _reply;
  LoopbackListener _server;  // last: its thread stops before the members it serves go
  std::atomic<int> _requests{0};
  std::mutex _mutex;
  std::string _lastRequest;
};

// Ticks frames until `done` or until `seconds` of real time have passed; background threads get real time.
inline bool RunUntil(Engine& engine, const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine.Tick(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What an awaited operation gave, shared with the waiting task so a late resumption never writes to a dead frame.
template <class T>
struct Awaited {
  AsyncResult<T> result;
  bool done = false;
  std::uint64_t frame = 0;  // the frame it resumed in
};

template <class T>
Task<> AwaitInto(Async<T> op, std::shared_ptr<Awaited<T>> into) {
  into->result = co_await op;
  into->done = true;
  into->frame = Engine::Current().time().frameCount;
}

// Starts awaiting `op` now; the returned record fills in when it resumes.
template <class T>
std::shared_ptr<Awaited<T>> StartAwait(Async<T> op) {
  auto into = std::make_shared<Awaited<T>>();
  (void)AwaitInto(op, into);
  return into;
}

// Awaits `op` on the given engine and returns its result; `ok` false when it did not end within `seconds`.
template <class T>
AsyncResult<T> AwaitResult(Engine& engine, Async<T> op, bool* ok = nullptr, double seconds = 10) {
  auto into = StartAwait(op);
  bool reached = RunUntil(
      engine, [&] { return into->done; }, seconds);
  if (ok) *ok = reached;
  return into->result;
}

}  // namespace gd::test
