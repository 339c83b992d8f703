#pragma once

#include <array>
#include <streambuf>

namespace konverter {

// Fully buffered output to a file descriptor: writes when the buffer fills, on pubsync() and
// when destroyed.
class FdOutBuf final : public std::streambuf {
 public:
  explicit FdOutBuf(int fd);
  ~FdOutBuf() override { drain(); }
  FdOutBuf(const FdOutBuf&) = delete;
  FdOutBuf& operator=(const FdOutBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override { return drain(); }

 private:
  int drain();

  int fd_;
  std::array<char, 1 << 16> buf_{};
};

// Buffered input from a file descriptor. Before each read that may wait, that is whenever the
// buffer is empty, it flushes `tied`, so a prompt is on the screen while the program waits but
// piped input does not cost a write per prompt.
class FdInBuf final : public std::streambuf {
 public:
  FdInBuf(int fd, std::streambuf& tied);
  FdInBuf(const FdInBuf&) = delete;
  FdInBuf& operator=(const FdInBuf&) = delete;

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::streambuf& tied_;
  std::array<char, 1 << 16> buf_{};
};

}  // namespace konverter
