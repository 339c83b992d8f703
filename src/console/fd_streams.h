#pragma once

#include <array>
#include <streambuf>

namespace konverter {

// Fully buffered output to a file descriptor: writes when the buffer fills, on pubsync() and
// when destroyed. A write that fails (no space, a closed descriptor, a broken pipe) is
// remembered, and from then on output is dropped and pubsync() returns -1.
class FdOutBuf final : public std::streambuf {
 public:
  // With `console` (the platform console: a Windows console, a web page), the bytes are UTF-8 and
  // go out through the console, each write holding whole characters.
  explicit FdOutBuf(int fd, bool console = false);
  ~FdOutBuf() override { drain(); }
  FdOutBuf(const FdOutBuf&) = delete;
  FdOutBuf& operator=(const FdOutBuf&) = delete;

  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return drain(); }

 private:
  int drain();

  int fd_;
  bool console_;
  int error_ = 0;
  std::array<char, 1 << 16> buf_{};
};

// Buffered input from a file descriptor. Before each read that may wait, that is whenever the
// buffer is empty, it flushes `tied`, so a prompt is on the screen while the program waits but
// piped input does not cost a write per prompt. Once `tied` cannot be written, the input ends:
// the program reads nothing more for output that would be lost. A read that fails (a folder, a
// failing disk) ends the input too, and is remembered: from then on nothing is read.
class FdInBuf final : public std::streambuf {
 public:
  FdInBuf(int fd, std::streambuf& tied);
  FdInBuf(const FdInBuf&) = delete;
  FdInBuf& operator=(const FdInBuf&) = delete;

  // The errno of the read that failed, or 0 (the end of the input is no error).
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::streambuf& tied_;
  int error_ = 0;
  std::array<char, 1 << 16> buf_{};
};

}  // namespace konverter
