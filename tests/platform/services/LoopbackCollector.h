// A collector for the analytics sender's tests, on 127.0.0.1: takes POSTs of JSON lines and keeps each line by
// its "id", answering each request as the test's script says (then 200 once the script is used up).
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"

namespace gd::test {

class LoopbackCollector {
 public:
  enum class Act {
    Ok,           // 200
    OkBigBody,    // 200 with a 100 KB body (more than the sender reads), the lines kept
    Fail500,      // 500, nothing kept
    Throttle429,  // 429 with the reply's Retry-After, nothing kept
    Stall,        // reads the request and never answers (the sender's timeout ends it)
    KillMidBatch  // reads part of the body and hangs up, as a collector killed mid-batch
  };
  struct Step {
    Step(Act act = Act::Ok, std::string retryAfter = {}) : act(act), retryAfter(std::move(retryAfter)) {}
    Act act;
    std::string retryAfter;  // for Throttle429
  };

  explicit LoopbackCollector(std::vector<Step> script = {}) : _script(std::move(script)) {
    _server.Start([this] { Serve(); });
  }
  ~LoopbackCollector() { _server.Stop(); }
  LoopbackCollector(const LoopbackCollector&) = delete;
  LoopbackCollector& operator=(const LoopbackCollector&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_server.port()) + "/collect?token=secret"; }
  int port() const { return _server.port(); }

  struct Taken {
    std::map<std::string, std::string> byId;  // id -> line (the first copy)
    std::size_t lines = 0;                     // every line taken, copies included
    std::size_t duplicates = 0;                // lines whose id had come before
    std::vector<double> requestTimes;          // steady seconds of each request
    std::string lastRequestHead;
  };
  Taken taken() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _taken;
  }
  int requests() const { return _requests.load(); }

 private:
  static bool Wait(int fd, int ms) { return WaitReadable(fd, ms); }
  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  void Serve() {
    std::vector<int> held;
    while (!_server.stopping()) {
      if (!Wait(_server.fd(), 10)) continue;
      int c = accept(_server.fd(), nullptr, nullptr);
      if (c < 0) continue;
      Step step;
      {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_next < _script.size()) step = _script[_next++];
        _taken.requestTimes.push_back(Now());
      }
      ++_requests;
      std::string request;
      char buf[4096];
      std::size_t headEnd = std::string::npos, length = 0;
      while (!_server.stopping() && Wait(c, 2000)) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
          std::string head = request.substr(0, headEnd);
          for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          std::size_t at = head.find("content-length:");
          if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
          std::lock_guard<std::mutex> lock(_mutex);
          _taken.lastRequestHead = request.substr(0, headEnd);
        }
        if (step.act == Act::KillMidBatch && headEnd != std::string::npos && request.size() > headEnd + 4 + length / 2)
          break;
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + length) break;
      }
      if (step.act == Act::KillMidBatch) {
        close(c);
        continue;
      }
      if (step.act == Act::Stall) {
        held.push_back(c);
        continue;
      }
      int status = step.act == Act::Ok || step.act == Act::OkBigBody ? 200 : step.act == Act::Fail500 ? 500 : 429;
      if (status == 200 && headEnd != std::string::npos) Keep(request.substr(headEnd + 4));
      const std::string body = step.act == Act::OkBigBody ? std::string(100 * 1024, 'x') : std::string();
      std::string response = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n";
      if (status == 429 && !step.retryAfter.empty()) response += "Retry-After: " + step.retryAfter + "\r\n";
      response += "\r\n" + body;
      (void)!write(c, response.data(), response.size());
      close(c);
    }
    for (int c : held) close(c);
  }

  void Keep(const std::string& body) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::size_t start = 0;
    while (start < body.size()) {
      std::size_t nl = body.find('\n', start);
      std::string line = body.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      start = nl == std::string::npos ? body.size() : nl + 1;
      if (line.empty()) continue;
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      std::string id = j.is_object() && j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "";
      ++_taken.lines;
      if (!_taken.byId.emplace(id, line).second) ++_taken.duplicates;
    }
  }

  std::vector<Step> _script;
  std::size_t _next = 0;
  LoopbackListener _server;  // last: its thread stops before the members it serves go
  std::atomic<int> _requests{0};
  std::mutex _mutex;
  Taken _taken;
};

}  // namespace gd::test
