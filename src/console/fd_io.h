#pragma once

namespace konverter {

// The platform's calls under the file descriptor sink and source. On Windows the C runtime's text
// mode turns LF into CR LF on output and CR LF into LF on input.

// Reads up to `n` bytes from `fd`: the count, 0 at the end of the input, or -1 with errno set.
long readFd(int fd, char* buf, unsigned n);

// Writes up to `n` bytes to `fd` (through the platform console when `console`, taking UTF-8): the
// count written, or -1 with errno set (EPIPE for a pipe whose reader has gone).
long writeFd(int fd, const char* p, unsigned n, bool console);

// After a call on `fd` failed with `err`: when the descriptor is non-blocking and merely not
// ready (EAGAIN), waits until it is and returns true; otherwise returns false.
bool waitUntilReady(int err, int fd, bool forWriting);

// The three calls together, so that tests can put others in their place.
struct FdCalls {
  long (*read)(int fd, char* buf, unsigned n);
  long (*write)(int fd, const char* p, unsigned n, bool console);
  bool (*waitUntilReady)(int err, int fd, bool forWriting);
};

inline constexpr FdCalls kPlatformCalls{readFd, writeFd, waitUntilReady};

}  // namespace konverter
