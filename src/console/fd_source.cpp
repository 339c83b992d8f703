#include "console/fd_source.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace konverter {

FdSource::FdSource(int fd, Sink& tied, const FdCalls& calls)
    : Source(1 << 16, &tied), fd_(fd), calls_(calls) {}

std::size_t FdSource::readSome(char* p, std::size_t n) {
  const auto want = static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX));
  for (;;) {
    const long got = calls_.read(fd_, p, want);
    if (got >= 0) return static_cast<std::size_t>(got);
    // The read's error, before the wait may leave another in errno.
    const int err = errno;
    if (err != EINTR && !calls_.waitUntilReady(err, fd_, false)) {
      fail(err);
      return 0;
    }
  }
}

}  // namespace konverter
