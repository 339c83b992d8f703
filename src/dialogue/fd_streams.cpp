#include "dialogue/fd_streams.h"

#include <cerrno>
#include <cstring>

#include "dialogue/terminal.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace konverter {

namespace {

// On Windows the C runtime's text mode turns LF into CR LF on output and CR LF into LF on input.
long readFd(int fd, char* buf, unsigned n) {
#ifdef _WIN32
  return _read(fd, buf, n);
#else
  return ::read(fd, buf, n);
#endif
}

// After a call failed with `err`: when the descriptor is non-blocking and merely not ready
// (EAGAIN), waits until it is and returns true; otherwise returns false.
bool waitUntilReady(int err, int fd, bool forWriting) {
#ifdef _WIN32
  (void)err, (void)fd, (void)forWriting;
  return false;
#else
  if (err != EAGAIN && err != EWOULDBLOCK) return false;
  pollfd p{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
#endif
}

// The end of the last whole UTF-8 character in [begin, end): a character cut by a full buffer
// must not reach a console in two halves.
char* wholeUtf8End(const char* begin, char* end) {
  char* at = end;
  while (at > begin && end - at < 3 && (static_cast<unsigned char>(at[-1]) & 0xC0) == 0x80) --at;
  if (at == begin) return end;
  const auto lead = static_cast<unsigned char>(at[-1]);
  const long length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return end - (at - 1) < length ? at - 1 : end;
}

}  // namespace

FdOutBuf::FdOutBuf(int fd, bool console) : fd_(fd), console_(console) {
  setp(buf_.data(), buf_.data() + buf_.size());
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c) {
  if (drain() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

long FdOutBuf::writeSome(const char* p, unsigned n) const {
#ifdef _WIN32
  if (console_) return writeConsoleUtf8(fd_, p, n);
  const long written = _write(fd_, p, n);
  // The C runtime reports a pipe whose reader has gone as EINVAL.
  if (written < 0 &&
      (GetLastError() == ERROR_NO_DATA || GetLastError() == ERROR_PIPE_NOT_CONNECTED)) {
    errno = EPIPE;
  }
  return written;
#else
  return ::write(fd_, p, n);
#endif
}

int FdOutBuf::drain() {
  const char* p = pbase();
  char* const end = console_ ? wholeUtf8End(pbase(), pptr()) : pptr();
  while (error_ == 0 && p < end) {
    // A write may take only part of the buffer (a signal, a pipe with little room).
    const long n = writeSome(p, static_cast<unsigned>(end - p));
    if (n > 0) {
      p += n;
    } else if (n == 0) {
      error_ = EIO;
    } else if (errno != EINTR && !waitUntilReady(errno, fd_, true)) {
      error_ = errno;
    }
  }
  // What a full buffer cut off goes to the front for the next write; after an error, nothing.
  const long kept = error_ == 0 ? pptr() - end : 0;
  std::memmove(buf_.data(), end, static_cast<std::size_t>(kept));
  setp(buf_.data(), buf_.data() + buf_.size());
  pbump(static_cast<int>(kept));
  return error_ == 0 ? 0 : -1;
}

FdInBuf::FdInBuf(int fd, std::streambuf& tied) : fd_(fd), tied_(tied) {
  setg(buf_.data(), buf_.data(), buf_.data());
}

FdInBuf::int_type FdInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (tied_.pubsync() != 0) return traits_type::eof();
  for (;;) {
    const long n = readFd(fd_, buf_.data(), static_cast<unsigned>(buf_.size()));
    if (n > 0) {
      setg(buf_.data(), buf_.data(), buf_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    // The end of the input; a read error ends it too.
    if (n == 0 || (errno != EINTR && !waitUntilReady(errno, fd_, false))) {
      return traits_type::eof();
    }
  }
}

}  // namespace konverter
