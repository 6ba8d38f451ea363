// silent_clients PORT COUNT: holds COUNT connections to 127.0.0.1:PORT open that send nothing, and
// reopens each one the server closes, so that COUNT stay open for as long as it runs. The loopback
// comparison (bench/loopback-compare.sh) measures a client's latency beside them. Runs until its
// standard input ends or it is killed. POSIX only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

int open_silent(std::uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s >= 0 && connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return s;
  if (s >= 0) close(s);
  return -1;
}

template <typename T>
bool parse(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  int count = 0;
  if (argc != 3 || !parse(argv[1], port) || !parse(argv[2], count) || count <= 0) {
    std::fprintf(stderr, "usage: silent_clients PORT COUNT\n");
    return 2;
  }
  // Entry 0 is standard input; the rest are the connections.
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  fds[0] = pollfd{STDIN_FILENO, POLLIN, 0};
  for (std::size_t i = 1; i < fds.size(); ++i) fds[i] = pollfd{open_silent(port), POLLIN, 0};
  std::fprintf(stderr, "silent_clients: %d connections open to port %u\n", count, port);
  char buffer[4096];
  for (;;) {
    if (poll(fds.data(), fds.size(), 1000) < 0) return 1;
    if (fds[0].revents != 0 && read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      // Closed by the server (or never opened): open another in its place.
      if (fds[i].fd >= 0 && fds[i].revents == 0) continue;
      if (fds[i].fd >= 0 && recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) continue;
      if (fds[i].fd >= 0) close(fds[i].fd);
      fds[i].fd = open_silent(port);
      fds[i].revents = 0;
    }
  }
}
