#pragma once

#include "bytes/source.h"
#include "console/fd_io.h"

namespace konverter {

// A source reading from a file descriptor into a 64 KiB buffer. A read that is interrupted
// (EINTR) or finds a non-blocking descriptor empty (EAGAIN) is made again, after waiting; any
// other failure (a folder, a failing disk, a closed descriptor) is the source's error.
class FdSource final : public Source {
 public:
  FdSource(int fd, Sink& tied, const FdCalls& calls = kPlatformCalls);

 private:
  std::size_t readSome(char* p, std::size_t n) override;

  int fd_;
  FdCalls calls_;  // a copy: the caller's may be a temporary
};

}  // namespace konverter
