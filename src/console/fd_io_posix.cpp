/*
 * Passes reads and writes straight to POSIX, leaving errno and retries to the caller; only the
 * wait loops here.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/fd_io.h"

namespace konverter {

long readFd(int fd, char* buf, unsigned n) { return ::read(fd, buf, n); }

long writeFd(int fd, const char* p, unsigned n, bool) { return ::write(fd, p, n); }

bool waitUntilReady(int err, int fd, bool forWriting) {
  if (err != EAGAIN && err != EWOULDBLOCK) return false;
  pollfd p{};
  p.fd = fd;
  p.events = forWriting ? POLLOUT : POLLIN;
  // No timeout: a hangup or error also ends the wait, and the caller's repeated call then meets
  // it.
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace konverter
