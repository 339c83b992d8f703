#include "bytes/source.h"

#include <cstring>

#include "bytes/memory_exhausted.h"

namespace konverter {

Source::Source(std::size_t size, Sink* tied)
    : next(nullptr), end(nullptr), buf_(new char[size]), size_(size), tied_(tied) {
  next = end = buf_.get();
}

bool Source::fill(std::size_t ahead) {
  const auto unread = static_cast<std::size_t>(end - next);
  if (error_ != 0) return false;
  // The unread rest moves to the front, unless it is there: a long number that comes a little
  // at a time (4 KiB a read in the web page) would be moved whole at every read. The buffer grows
  // when all of it is one number.
  if (ahead >= size_) {
    const std::size_t size = grownBufferSize(ahead);
    if (size == 0) memoryExhausted();
    std::unique_ptr<char[]> bigger(new char[size]);
    std::memcpy(bigger.get(), next, unread);
    buf_ = std::move(bigger);
    size_ = size;
  } else if (next != buf_.get()) {
    std::memmove(buf_.get(), next, unread);
  }
  char* const begin = buf_.get();
  char* filled = begin + unread;
  next = begin;
  end = filled;
  while (static_cast<std::size_t>(filled - begin) <= ahead) {
    if (tied_ != nullptr && !tied_->drain()) return false;
    const std::size_t n = readSome(filled, size_ - static_cast<std::size_t>(filled - begin));
    if (n == 0) return false;
    filled += n;
    end = filled;
  }
  return true;
}

}  // namespace konverter
