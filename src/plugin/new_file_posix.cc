#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "plugin/new_file.h"

namespace plugin {

namespace {

NewFileWrite failed(int error_number) {
  return NewFileWrite{false, error_number == EEXIST, std::generic_category().message(error_number)};
}

}  // namespace

NewFileWrite write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL with O_CREAT fails on any existing name, a symbolic link included, without following it.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed(errno);

  int error_number = 0;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t wrote = ::write(fd, at, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_number = wrote < 0 ? errno : EIO;
      break;
    }
    at += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0 && error_number == 0 && errno != EINTR) error_number = errno;
  if (error_number != 0) {
    ::unlink(path.c_str());
    return failed(error_number);
  }
  return NewFileWrite{true, false, ""};
}

}  // namespace plugin
