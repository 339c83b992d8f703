#pragma once

#include "bytes/sink.h"
#include "console/fd_io.h"

namespace konverter {

// A sink writing to a file descriptor: a 64 KiB buffer written out when full and on drain(). A
// write that takes part of the buffer, is interrupted (EINTR) or finds a non-blocking descriptor
// full (EAGAIN) is carried on; any other failure (no space, a closed descriptor, a broken pipe)
// is the sink's error.
class FdSink final : public Sink {
 public:
  // With `console` (the platform console: a Windows console, a web page), the bytes are UTF-8
  // and go out through the console, each write holding whole characters.
  explicit FdSink(int fd, bool console = false, const FdCalls& calls = kPlatformCalls);

 private:
  std::size_t writeOut(const char* p, std::size_t n) override;

  int fd_;
  bool console_;
  FdCalls calls_;  // a copy: the caller's may be a temporary
};

}  // namespace konverter
