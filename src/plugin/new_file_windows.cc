#include <windows.h>

#include <system_error>

#include "plugin/new_file.h"

namespace plugin {

namespace {

NewFileWrite failed(DWORD error) {
  const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
  return NewFileWrite{false, taken, std::system_category().message(static_cast<int>(error))};
}

}  // namespace

NewFileWrite write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // CREATE_NEW fails on any existing name, a symbolic link included, without following it.
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed(::GetLastError());

  DWORD error = ERROR_SUCCESS;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && error == ERROR_SUCCESS) {
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!::WriteFile(file, at, chunk, &wrote, nullptr)) {
      error = ::GetLastError();
    } else if (wrote == 0) {
      error = ERROR_WRITE_FAULT;
    }
    at += wrote;
    left -= wrote;
  }
  if (!::CloseHandle(file) && error == ERROR_SUCCESS) error = ::GetLastError();
  if (error != ERROR_SUCCESS) {
    ::DeleteFileW(path.c_str());
    return failed(error);
  }
  return NewFileWrite{true, false, ""};
}

}  // namespace plugin
