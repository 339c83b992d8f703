#include "dialogue/konvert_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace konverter {
namespace {

// What writeErrorStatus() returns and writes, with errno holding `errnoThen` when it is called.
std::pair<int, std::string> finish(int writeError, int errnoThen) {
  std::FILE* err = std::tmpfile();
  errno = errnoThen;
  const int status = writeErrorStatus(writeError, err);
  std::rewind(err);
  std::string text(200, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(err);
  return {status, text};
}

TEST(WriteErrorStatus, IsTwoAndNamesTheSavedErrorWhateverErrnoHoldsLater) {
  const struct {
    int writeError;
    int status;
    std::string message;
  } rows[] = {
      {0, 0, ""},
      {ENOSPC, 2, "konverter: write error: No space left on device\n"},
      {EPIPE, 2, "konverter: write error: Broken pipe\n"},
  };
  for (const auto& r : rows) {
    // A later call (a read, a poll) may have left another error in errno.
    EXPECT_EQ(finish(r.writeError, EINTR), std::make_pair(r.status, r.message));
  }
}

}  // namespace
}  // namespace konverter
