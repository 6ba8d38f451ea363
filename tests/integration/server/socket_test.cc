// The socket layer's promise that nothing it opens reaches a child process: a program the game starts
// with inherited handles must not keep the port, or the wake-up pair, after the plugin is gone.
#include <gtest/gtest.h>

#include <vector>

#include "http/socket.h"
#include "test_client.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using http::net::kNoSocket;
using http::net::Socket;

// A socket made the platform's default way, which children do inherit: shows that the check can fail.
struct PlainSocket {
#ifdef _WIN32
  Socket socket = static_cast<Socket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  ~PlainSocket() { closesocket(static_cast<SOCKET>(socket)); }
#else
  Socket socket = static_cast<Socket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  ~PlainSocket() { close(static_cast<int>(socket)); }
#endif
};

TEST(SocketLayer, NothingItOpensIsInheritedByChildProcesses) {
  const http::net::SocketLibrary library;
  ASSERT_EQ(library.error(), "");
  const PlainSocket plain;
  ASSERT_TRUE(http::net::inheritable(plain.socket)) << "the check must see an inheritable socket";

  const std::uint16_t port = test_client::free_port();
  const http::net::Listener listener(port, 4);
  ASSERT_NE(listener.get(), kNoSocket) << listener.error();
  const http::net::Waker waker;
  ASSERT_NE(waker.poll_handle(), kNoSocket) << waker.error();
  const test_client::Connection client(port);
  ASSERT_TRUE(client.connected());
  std::vector<http::net::Watch> watches = {{listener.get()}};
  ASSERT_TRUE(http::net::wait_ready(watches, 10000));
  const http::net::Accepted accepted = http::net::accept_connection(listener.get());
  ASSERT_NE(accepted.socket, kNoSocket);

  struct Case {
    const char* name;
    Socket socket;
  };
  const Case cases[] = {
      {"listener", listener.get()},
      {"wake-up receiver", waker.poll_handle()},
      {"wake-up sender", waker.send_handle()},
      {"accepted connection", accepted.socket},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(http::net::inheritable(c.socket));
  }
  http::net::close_connection(accepted.socket);
}

}  // namespace
