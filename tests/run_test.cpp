#include "run/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bytes/memory.h"
#include "expected_text.h"
#include "scratch_file.h"

namespace konverter {
namespace {

// What was written to the scratch file `err` (up to 200 bytes); closes it.
std::string readBack(std::FILE* err) {
  std::rewind(err);
  std::string text(200, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(err);
  return text;
}

// What ioErrorStatus() returns and writes, with errno holding `errnoThen` when it is called.
std::pair<int, std::string> finish(int readError, int writeError, int errnoThen) {
  std::FILE* err = scratchFile();
  errno = errnoThen;
  const int status = ioErrorStatus(readError, writeError, err);
  return {status, readBack(err)};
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

// The status the run handed to the process's end, or -1.
int exited = -1;

// How a run ends: through the process's end, with the status it returns, only after N or n.
TEST(RunDialogue, EndsTheProcessOnlyWhenDeclined) {
  const struct {
    const char* input;
    int status;
    int exited;
    std::string tail;
  } rows[] = {
      {"5 KB B n\n", 1, 1, kQuestion},
      {"5 KB B N", 1, 1, kQuestion},
      {"5 KB B jah\n", 0, -1, kQuestion + kReprimand},
      {"", 0, -1, kQuestion + kReprimand},
  };
  for (const auto& r : rows) {
    MemorySink out;
    MemorySource in(r.input, std::string::npos, &out);
    exited = -1;
    EXPECT_EQ(runDialogue({in, out}, [](int status) { exited = status; }), r.status) << r.input;
    EXPECT_EQ(exited, r.exited) << r.input;
    EXPECT_TRUE(out.str().starts_with(kBanner)) << r.input;
    EXPECT_TRUE(out.str().ends_with(r.tail)) << r.input;
  }
}

// A terminal's input: each read hands the next of `lines` ("" is the end of the input, after
// which a terminal may still give more), then the input ends, or fails with `error`.
class Typed final : public Source {
 public:
  Typed(std::vector<std::string> lines, int error, Sink& tied)
      : Source(4096, &tied), lines_(std::move(lines)), error_(error) {}
  std::size_t reads = 0;

 private:
  std::size_t readSome(char* p, std::size_t n) override {
    if (reads++ < lines_.size()) return lines_[reads - 1].copy(p, n);
    if (error_ != 0) fail(error_);
    return 0;
  }
  std::vector<std::string> lines_;
  int error_;
};

// A window's screen: only what was written out, not what still waits in the buffer.
class Screen final : public Sink {
 public:
  Screen() : Sink(4096) {}
  std::string shown;

 private:
  std::size_t writeOut(const char* p, std::size_t n) override {
    shown.append(p, n);
    return n;
  }
};

// In a window of its own the run waits for a line typed after the dialogue, unless the user
// declined; typed-ahead words do not close the window. Whatever the window shows is on its screen
// by the time the run ends, also where the input has failed and no read drained the text.
TEST(RunDialogue, InAWindowOfItsOwnWaitsForEnterUnlessDeclined) {
  const struct {
    const char* name;
    bool ownWindow;
    std::vector<std::string> lines;
    int error;
    int status;
    std::string tail;
    std::size_t reads;
  } rows[] = {
      {"reprimand", true, {"5 KB B jah more\n", "\n"}, 0, 0, kReprimand + kCloseWindow, 2},
      {"declined", true, {"5 KB B n\n", "\n"}, 0, 1, kQuestion, 1},
      {"a line typed in parts",
       true,
       {"5 KB B j\n", "ab", "c\n", "\n"},
       0,
       0,
       kReprimand + kCloseWindow,
       3},
      {"the end of the input at the question",
       true,
       {"5 KB B\n", "", "\n"},
       0,
       0,
       kQuestion + kReprimand + kCloseWindow,
       3},
      {"the end of the input after the text",
       true,
       {"5 KB B j\n", ""},
       0,
       0,
       kReprimand + kCloseWindow,
       2},
      {"a failed input", true, {"5 KB B\n"}, EIO, 2, kQuestion + kReprimand + kCloseWindow, 2},
      {"a shared terminal", false, {"5 KB B jah\n", "\n"}, 0, 0, kQuestion + kReprimand, 1},
  };
  for (const auto& r : rows) {
    Screen out;
    Typed in(r.lines, r.error, out);
    Streams io{in, out};
    io.ownWindow = r.ownWindow;
    std::FILE* err = scratchFile();
    io.err = err;
    exited = -1;
    EXPECT_EQ(runDialogue(io, [](int status) { exited = status; }), r.status) << r.name;
    std::fclose(err);
    EXPECT_TRUE(out.shown.ends_with(r.tail)) << r.name;
    EXPECT_EQ(in.reads, r.reads) << r.name;
  }
}

// The screen of the run below, and what it showed when the run ended the process.
const Screen* screen = nullptr;
std::string shownAtExit;

// On N or n everything written is out by the time the run ends the process, also where the answer
// was typed ahead and no read drained the text before it.
TEST(RunDialogue, DeclinedIsOnTheScreenWhenTheProcessEnds) {
  for (const char* input : {"5 KB B n\n", "5 KB B y 1 Kb B N"}) {
    Screen out;
    Typed in({input}, 0, out);
    screen = &out;
    shownAtExit = "(the process did not end)";
    EXPECT_EQ(runDialogue({in, out}, [](int) { shownAtExit = screen->shown; }), 1) << input;
    EXPECT_TRUE(shownAtExit.starts_with(kBanner)) << input;
    EXPECT_TRUE(shownAtExit.ends_with(kResultEnd + kQuestion)) << input;
  }
  screen = nullptr;
}

TEST(RunOption, AnswersHelpAndVersionAndNothingElse) {
  for (const char* arg : {"--help", "--version"}) {
    MemorySink out;
    EXPECT_EQ(runOption(arg, out, TextForm::Latin1, stderr), 0) << arg;
    EXPECT_FALSE(out.str().empty()) << arg;
  }
  for (const char* arg : {"-h", "--HELP", "--help=1", "", "5"}) {
    MemorySink out;
    EXPECT_EQ(runOption(arg, out, TextForm::Latin1, stderr), std::nullopt) << arg;
    EXPECT_EQ(out.str(), "") << arg;
  }
}

// An output that keeps what is written out, or whose every write fails with `error`.
class Output final : public Sink {
 public:
  explicit Output(int error) : Sink(4096), error_(error) {}
  std::string shown;

 private:
  std::size_t writeOut(const char* p, std::size_t n) override {
    if (error_ != 0) {
      fail(error_);
      return 0;
    }
    shown.append(p, n);
    return n;
  }

  int error_;
};

// Memory running out ends the run wherever it is: what was put is written out, and the reason
// said as a failed write's is, with status 2. Without the sink (its drain ran out of memory in
// its turn) the line alone.
TEST(MemoryExhaustedStatus, DrainsWhatWasPutSaysSoAndIsTwo) {
  const struct {
    const char* name;
    int writeError;
    bool drained;
    std::string shown;
    std::string message;
  } rows[] = {
      {"written", 0, true, "Sisesta kogus (arv):", "konverter: memory exhausted\n"},
      {"a failed write", ENOSPC, true, "",
       "konverter: write error: No space left on device\nkonverter: memory exhausted\n"},
      {"no sink", 0, false, "", "konverter: memory exhausted\n"},
  };
  for (const auto& r : rows) {
    Output out(r.writeError);
    out.put("Sisesta kogus (arv):", 20);
    std::FILE* err = scratchFile();
    EXPECT_EQ(memoryExhaustedStatus(r.drained ? &out : nullptr, err), 2) << r.name;
    EXPECT_EQ(readBack(err), r.message) << r.name;
    EXPECT_EQ(out.shown, r.shown) << r.name;
  }
}

}  // namespace
}  // namespace konverter
