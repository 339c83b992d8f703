#pragma once

#include <cstddef>
#include <memory>

namespace konverter {

// Buffered output of bytes. Code that writes puts its bytes at `next`, up to `end`, and moves
// `next` on; drain() writes the buffer out and frees all of it again. Which call writes the
// bytes, and where, is the kind's: a file descriptor, a console, memory. The first failed write
// is remembered: from then on nothing is written, and what is put is dropped at each drain.
class Sink {
 public:
  virtual ~Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // The buffer's free room: [next, end).
  char* next;
  char* end;

  // Writes out what was put since the last drain (a kind may keep back a few bytes for its next
  // write: see writeOut()) and frees the buffer. Returns false once a write has failed.
  bool drain();

  // Puts `n` bytes from `p`, draining whenever the buffer is full and more bytes follow.
  void put(const char* p, std::size_t n);

  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  // A buffer of `size` bytes, not cleared: only what is put is ever read from it.
  explicit Sink(std::size_t size);

  // Writes out the `n` bytes at `p` and returns how many of them were taken: all, or all but a
  // short tail that the kind wants to write with the bytes that follow. On failure calls fail().
  virtual std::size_t writeOut(const char* p, std::size_t n) = 0;

  void fail(int err) {
    if (error_ == 0) error_ = err;
  }

 private:
  std::unique_ptr<char[]> buf_;
  std::size_t size_;
  int error_ = 0;
};

}  // namespace konverter
