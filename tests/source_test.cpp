#include "bytes/source.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "bytes/memory.h"

namespace konverter {
namespace {

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// The buffer holds what fill() asks for, and its size never wraps: past what a size_t holds there
// is no size (0), on a 32-bit platform (2 GiB of number text) as on a 64-bit one.
TEST(GrownBufferSize, HoldsWhatIsAskedOrIsNoneWhereASizeCannotHoldIt) {
  const struct {
    std::size_t ahead;
    std::size_t size;
  } rows[] = {
      {0, 2},
      {65536, 131074},
      {kMax / 2 - 1, kMax - 1},
      {kMax / 2, 0},
      {std::size_t{1} << (std::numeric_limits<std::size_t>::digits - 1), 0},  // 2 GiB on 32 bits
      {kMax - 1, 0},
      {kMax, 0},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(grownBufferSize(r.ahead), r.size) << r.ahead;
    if (r.size != 0) {
      EXPECT_GT(r.size, r.ahead) << r.ahead;
    }
  }
}

struct Exhausted {};

// A fill that would need a buffer larger than any size ends as memory running out does: through
// the new handler, or with std::bad_alloc where none is set. Nothing is allocated for it, and
// nothing is read.
TEST(SourceFill, ForABufferNoSizeHoldsIsTheOutOfMemoryEnding) {
  for (const std::size_t ahead : {kMax / 2, kMax / 2 + 1, kMax - 1}) {
    MemorySource in("5 KB B n\n");
    const std::new_handler before = std::set_new_handler([] { throw Exhausted{}; });
    EXPECT_THROW(in.fill(ahead), Exhausted) << ahead;
    std::set_new_handler(nullptr);
    EXPECT_THROW(in.fill(ahead), std::bad_alloc) << ahead;
    std::set_new_handler(before);
    EXPECT_EQ(in.next, in.end) << ahead;
  }
}

}  // namespace
}  // namespace konverter
