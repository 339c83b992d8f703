#pragma once

#include <cstddef>
#include <limits>
#include <memory>

#include "bytes/sink.h"

namespace konverter {

// The size that a buffer grows to so that it holds `ahead` + 1 bytes: twice that, while a size_t
// holds it; 0 where it does not (on a 32-bit platform, for a number text of 2 GiB).
constexpr std::size_t grownBufferSize(std::size_t ahead) {
  return ahead < std::numeric_limits<std::size_t>::max() / 2 ? 2 * (ahead + 1) : 0;
}

// Buffered input of bytes, in one buffer that the reading code reads in place: the unread bytes
// are [next, end), and the reader moves `next` on. fill() reads more. Before each read, which may
// wait, it drains the tied sink, so that a prompt is out while the program waits, but piped input
// costs no write per prompt; once the tied sink cannot be written, the input ends: nothing is read
// for output that would be lost. The first failed read is remembered and ends the input for good.
// The end of the input ends only the fill that meets it: a terminal may give more after it.
class Source {
 public:
  virtual ~Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  const char* next;
  const char* end;

  // Reads until more than `ahead` bytes are unread, so that next[0..ahead] are there, together:
  // asked while no more than `ahead` are. The buffer grows for that when it must (memory running
  // out, or a size that cannot be had, is the out-of-memory ending: see memoryExhausted()).
  // Returns false when the input ends (or has failed) before that.
  bool fill(std::size_t ahead);

  // The errno of the read that failed, or 0 (the end of the input is no error).
  int error() const { return error_; }

 protected:
  // A buffer of `size` bytes, not cleared; `tied` (or none) is drained before each read.
  Source(std::size_t size, Sink* tied);

  // Reads up to `n` bytes into `p` and returns how many: at least 1, or 0 at the end of the input.
  // On failure calls fail() and returns 0.
  virtual std::size_t readSome(char* p, std::size_t n) = 0;

  void fail(int err) {
    if (error_ == 0) error_ = err;
  }

 private:
  std::unique_ptr<char[]> buf_;
  std::size_t size_;
  Sink* tied_;
  int error_ = 0;
};

}  // namespace konverter
