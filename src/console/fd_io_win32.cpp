#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/fd_io.h"
#include "console/terminal_win32.h"

namespace konverter {

long readFd(int fd, char* buf, unsigned n) { return _read(fd, buf, n); }

long writeFd(int fd, const char* p, unsigned n, bool console) {
  if (console) return writeConsoleUtf8(fd, p, n);
  const long written = _write(fd, p, n);
  // The C runtime reports a pipe whose reader has gone as EINVAL.
  if (written < 0 &&
      (GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_PIPE_NOT_CONNECTED)) {
    errno = EPIPE;
  }
  return written;
}

// Windows descriptors here are never non-blocking.
bool waitUntilReady(int, int, bool) { return false; }

}  // namespace konverter
