#include "dialogue/fd_streams.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace konverter {

namespace {

// Whole-buffer reads and writes; on Windows the C runtime's text mode turns LF into CR LF on
// output and CR LF into LF on input.
long readFd(int fd, char* buf, unsigned n) {
#ifdef _WIN32
  return _read(fd, buf, n);
#else
  return ::read(fd, buf, n);
#endif
}

long writeFd(int fd, const char* buf, unsigned n) {
#ifdef _WIN32
  return _write(fd, buf, n);
#else
  return ::write(fd, buf, n);
#endif
}

}  // namespace

FdOutBuf::FdOutBuf(int fd) : fd_(fd) { setp(buf_.data(), buf_.data() + buf_.size()); }

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
  if (drain() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

int FdOutBuf::drain() {
  const char* p = pbase();
  while (p < pptr()) {
    const long n = writeFd(fd_, p, static_cast<unsigned>(pptr() - p));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The output is gone (closed or full); drop it rather than stop the dialogue.
      setp(buf_.data(), buf_.data() + buf_.size());
      return -1;
    }
    p += n;
  }
  setp(buf_.data(), buf_.data() + buf_.size());
  return 0;
}

FdInBuf::FdInBuf(int fd, std::streambuf& tied) : fd_(fd), tied_(tied) {
  setg(buf_.data(), buf_.data(), buf_.data());
}

FdInBuf::int_type FdInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  tied_.pubsync();
  for (;;) {
    const long n = readFd(fd_, buf_.data(), static_cast<unsigned>(buf_.size()));
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the input just as its end does.
    if (n <= 0) return traits_type::eof();
    setg(buf_.data(), buf_.data(), buf_.data() + n);
    return traits_type::to_int_type(*gptr());
  }
}

}  // namespace konverter
