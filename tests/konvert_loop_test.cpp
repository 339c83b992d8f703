#include "dialogue/konvert_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace konverter {
namespace {

// What ioErrorStatus() returns and writes, with errno holding `errnoThen` when it is called.
std::pair<int, std::string> finish(int readError, int writeError, int errnoThen) {
  std::FILE* err = std::tmpfile();
  errno = errnoThen;
  const int status = ioErrorStatus(readError, writeError, err);
  std::rewind(err);
  std::string text(200, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(err);
  return {status, text};
}

TEST(IoErrorStatus, IsTwoAndNamesTheSavedErrorsWhateverErrnoHoldsLater) {
  const struct {
    int readError, writeError;
    int status;
    std::string message;
  } rows[] = {
      {0, 0, 0, ""},
      {0, ENOSPC, 2, "konverter: write error: No space left on device\n"},
      {0, EPIPE, 2, "konverter: write error: Broken pipe\n"},
      {EISDIR, 0, 2, "konverter: read error: Is a directory\n"},
      {EIO, 0, 2, "konverter: read error: Input/output error\n"},
      // Both failed: both are told, in the order they happened.
      {EISDIR, ENOSPC, 2,
       "konverter: read error: Is a directory\nkonverter: write error: No space left on device\n"},
  };
  for (const auto& r : rows) {
    // A later call (a read, a poll) may have left another error in errno.
    EXPECT_EQ(finish(r.readError, r.writeError, EINTR), std::make_pair(r.status, r.message))
        << r.readError << ", " << r.writeError;
  }
}

}  // namespace
}  // namespace konverter
