#include "bytes/sink.h"

#include <algorithm>
#include <cstring>

namespace konverter {

// new char[] leaves the bytes as they are: a zero-filled buffer costs its size at every start.
Sink::Sink(std::size_t size) : next(nullptr), end(nullptr), buf_(new char[size]), size_(size) {
  next = buf_.get();
  end = next + size_;
}

bool Sink::drain() {
  char* const begin = buf_.get();
  std::size_t kept = 0;
  if (error_ == 0 && next != begin) {
    const auto n = static_cast<std::size_t>(next - begin);
    const std::size_t taken = writeOut(begin, n);
    // After a failure nothing is kept for later.
    kept = error() == 0 ? n - taken : 0;
    std::memmove(begin, next - kept, kept);
  }
  next = begin + kept;
  return error_ == 0;
}

void Sink::put(const char* p, std::size_t n) {
  for (;;) {
    const std::size_t room = std::min(n, static_cast<std::size_t>(end - next));
    std::copy(p, p + room, next);
    next += room;
    p += room;
    n -= room;
    if (n == 0) return;
    drain();
  }
}

}  // namespace konverter
