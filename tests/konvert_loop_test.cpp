#include "dialogue/konvert_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace konverter {
namespace {

// What exitStatus() returns and writes, with errno holding `errnoThen` when it is called.
std::pair<int, std::string> finish(Ending ending, int writeError, int errnoThen) {
  std::FILE* err = std::tmpfile();
  errno = errnoThen;
  const int status = exitStatus(ending, writeError, err);
  std::rewind(err);
  std::string text(200, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(err);
  return {status, text};
}

TEST(ExitStatus, AWriteErrorDecidesAndIsNamedWhateverErrnoHoldsLater) {
  const struct {
    Ending ending;
    int writeError;
    int status;
    std::string message;
  } rows[] = {
      {Ending::Declined, 0, 1, ""},
      {Ending::Reprimanded, 0, 0, ""},
      {Ending::Declined, ENOSPC, 2, "konverter: write error: No space left on device\n"},
      {Ending::Reprimanded, EPIPE, 2, "konverter: write error: Broken pipe\n"},
  };
  for (const auto& r : rows) {
    // A later call (a read, a poll) may have left another error in errno.
    EXPECT_EQ(finish(r.ending, r.writeError, EINTR), std::make_pair(r.status, r.message));
  }
}

}  // namespace
}  // namespace konverter
