#include "console/fd_streams.h"

#include <cerrno>
#include <cstring>

#include "console/fd_io.h"

namespace konverter {

namespace {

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

std::streamsize FdOutBuf::xsputn(const char* s, std::streamsize n) {
  // The common case, a short text that fits, in one copy; the rest the generic way.
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  return std::streambuf::xsputn(s, n);
}

int FdOutBuf::drain() {
  const char* p = pbase();
  char* const end = console_ ? wholeUtf8End(pbase(), pptr()) : pptr();
  while (error_ == 0 && p < end) {
    // A write may take only part of the buffer (a signal, a pipe with little room).
    const long n = writeFd(fd_, p, static_cast<unsigned>(end - p), console_);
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
  if (error_ != 0 || tied_.pubsync() != 0) return traits_type::eof();
  for (;;) {
    const long n = readFd(fd_, buf_.data(), static_cast<unsigned>(buf_.size()));
    if (n > 0) {
      setg(buf_.data(), buf_.data(), buf_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) return traits_type::eof();
    // The read's error, before the wait may leave another in errno.
    const int err = errno;
    if (err != EINTR && !waitUntilReady(err, fd_, false)) {
      error_ = err;
      return traits_type::eof();
    }
  }
}

}  // namespace konverter
