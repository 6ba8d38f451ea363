// connect_burst [RUNS]: the listen backlog under a burst of connects. For each backlog (8, then the
// platform's maximum) it runs an in-process http::Server answering GET /status, opens 3000
// connections as fast as it can (up to 200 connecting at once), each sending GET /status, and
// meanwhile times an honest client's sequential GET /status. Prints per run and the medians with
// their spread. Run it in its own network namespace. POSIX only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "http/server.h"
#include "plugin/facts.h"

namespace {

using Clock = std::chrono::steady_clock;

// One loopback page origin: the one the requests below send.
const std::string kOrigin(facts::allowed_origins[2]);
const std::vector<std::string> kOrigins = {kOrigin};

http::Response status(const http::Request&) {
  return {200, "{\"plugin\":\"liverydock\",\"version\":" LIVERYDOCK_VERSION_TEXT "}"};
}

std::string request(std::uint16_t port) {
  return "GET /status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: " + kOrigin +
         "\r\n\r\n";
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::uint16_t free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// One blocking round trip; its time in milliseconds, or -1 when it failed.
double round_trip(std::uint16_t port, const std::string& text) {
  const auto start = Clock::now();
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = loopback(port);
  if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  send(s, text.data(), text.size(), MSG_NOSIGNAL);
  char buffer[4096];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(s);
  if (got == 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 3000 connects, up to 200 at once, each sending its request and reading to the end.
int burst(std::uint16_t port, const std::string& text) {
  struct Client {
    int fd;
    bool sent;
  };
  std::vector<Client> open;
  int opened = 0;
  int answered = 0;
  const sockaddr_in a = loopback(port);
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  std::vector<pollfd> fds;
  while ((opened < 3000 || !open.empty()) && Clock::now() < give_up) {
    while (opened < 3000 && open.size() < 200) {
      const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
      open.push_back({s, false});
      ++opened;
    }
    fds.clear();
    for (const Client& c : open) fds.push_back({c.fd, static_cast<short>(c.sent ? POLLIN : POLLOUT), 0});
    poll(fds.data(), fds.size(), 100);
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Client& c = open[i];
      if (!c.sent) {
        int error = 0;
        socklen_t len = sizeof error;
        getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error == 0 && send(c.fd, text.data(), text.size(), MSG_NOSIGNAL) > 0) {
          c.sent = true;
          continue;
        }
      } else {
        char buffer[4096];
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
          ++answered;
          shutdown(c.fd, SHUT_WR);
          continue;
        }
        if (n < 0 && errno == EAGAIN) continue;
      }
      close(c.fd);
      c.fd = -1;
    }
    open.erase(std::remove_if(open.begin(), open.end(), [](const Client& c) { return c.fd < 0; }),
               open.end());
  }
  for (const Client& c : open) close(c.fd);
  return answered;
}

struct Run {
  double p50, p99, max;
  int burst_answered;
};

Run run_once(int backlog) {
  http::ServerOptions options;
  options.listen_backlog = backlog;
  const std::uint16_t port = free_port();
  http::Server server(port, kOrigins, status, options);
  if (!server.error().empty()) {
    std::fprintf(stderr, "%s\n", server.error().c_str());
    std::exit(1);
  }
  const std::string text = request(port);
  std::atomic<bool> done{false};
  std::vector<double> honest;
  std::thread timer([&] {
    while (!done.load()) {
      const double ms = round_trip(port, text);
      honest.push_back(ms < 0 ? 1e9 : ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const int answered = burst(port, text);
  done = true;
  timer.join();
  std::sort(honest.begin(), honest.end());
  return Run{honest[honest.size() / 2], honest[honest.size() * 99 / 100], honest.back(), answered};
}

void report(const char* name, std::vector<Run>& runs) {
  const auto median_spread = [&](double Run::*field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    std::printf(" %.1f [%.1f-%.1f]", v[v.size() / 2], v.front(), v.back());
  };
  std::printf("%-10s honest ms p50/p99/max median [min-max]:", name);
  median_spread(&Run::p50);
  median_spread(&Run::p99);
  median_spread(&Run::max);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::vector<Run> eight;
  std::vector<Run> maximum;
  for (int i = 0; i < runs; ++i) {  // interleaved, so both see the same machine
    for (const int backlog : {8, 0}) {
      const Run r = run_once(backlog);
      (backlog == 8 ? eight : maximum).push_back(r);
      std::printf("backlog %-6s p50 %.2f ms  p99 %.2f ms  max %.2f ms  burst answered %d/3000\n",
                  backlog == 8 ? "8" : "max", r.p50, r.p99, r.max, r.burst_answered);
    }
  }
  report("backlog 8", eight);
  report("SOMAXCONN", maximum);
}
