#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "bytes/sink.h"
#include "bytes/source.h"

namespace konverter {

// A sink that collects its bytes in memory, for tests and the fuzzer. A small `room` makes
// texts and numbers meet a full buffer at every place.
class MemorySink final : public Sink {
 public:
  explicit MemorySink(std::size_t room = 4096) : Sink(room) {}

  // Everything put so far (drains first).
  const std::string& str() {
    drain();
    return written_;
  }

 private:
  std::size_t writeOut(const char* p, std::size_t n) override {
    written_.append(p, n);
    return n;
  }

  std::string written_;
};

// A source over bytes in memory, handed out at most `chunk` bytes a read, as a pipe may.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string input, std::size_t chunk = std::string::npos,
                        Sink* tied = nullptr, std::size_t room = 4096)
      : Source(room, tied), input_(std::move(input)), chunk_(chunk) {}

 private:
  std::size_t readSome(char* p, std::size_t n) override {
    // copy() takes no more than the input has from at_.
    const std::size_t taken = input_.copy(p, std::min(n, chunk_), at_);
    at_ += taken;
    return taken;
  }

  std::string input_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

}  // namespace konverter
