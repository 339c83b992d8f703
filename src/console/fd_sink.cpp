#include "console/fd_sink.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace konverter {

namespace {

// The end of the last whole UTF-8 character in [begin, end): a character cut by a full buffer
// must not reach a console in two halves.
const char* wholeUtf8End(const char* begin, const char* end) {
  const char* at = end;
  while (at > begin && end - at < 3 && (static_cast<unsigned char>(at[-1]) & 0xC0) == 0x80) --at;
  if (at == begin) return end;
  const auto lead = static_cast<unsigned char>(at[-1]);
  const long length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return end - (at - 1) < length ? at - 1 : end;
}

}  // namespace

FdSink::FdSink(int fd, bool console, const FdCalls& calls)
    : Sink(1 << 16), fd_(fd), console_(console), calls_(calls) {}

std::size_t FdSink::writeOut(const char* p, std::size_t n) {
  const char* const begin = p;
  const char* const end = console_ ? wholeUtf8End(p, p + n) : p + n;
  while (p < end) {
    // A write may take only part of the buffer (a signal, a pipe with little room).
    const auto want = static_cast<unsigned>(std::min<std::size_t>(end - p, INT_MAX));
    const long written = calls_.write(fd_, p, want, console_);
    if (written > 0) {
      p += written;
      continue;
    }
    // The write's error, before the wait may leave another in errno.
    const int err = written == 0 ? EIO : errno;
    if (written == 0 || (err != EINTR && !calls_.waitUntilReady(err, fd_, true))) {
      fail(err);
      break;
    }
  }
  return static_cast<std::size_t>(end - begin);
}

}  // namespace konverter
