// The dialogue in process on the file descriptor sink and source, whose write and read calls are
// scripted: writes cut short, interrupted, refused for now or failing, reads that fail, and input
// ending in the middle of a word or a number. For each: the exact bytes that reach the output,
// the order of writes and reads, the errors remembered, and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/fd_sink.h"
#include "console/fd_source.h"
#include "expected_text.h"
#include "run/run.h"
#include "scratch_file.h"

namespace konverter {
namespace {

// What one call does: a read gives `bytes`; a write takes at most `take` bytes (all when
// negative). A nonzero `err` makes the call fail with it instead.
struct Call {
  std::string bytes;
  long take = -1;
  int err = 0;
};

Call fails(int err) { return {"", -1, err}; }
Call takes(long n) { return {"", n, 0}; }
Call gives(std::string bytes) { return {std::move(bytes), -1, 0}; }

// The calls of one run, and what they did: each write's bytes and each read ("<read>") in order.
struct Script {
  std::vector<Call> writes;
  std::vector<Call> reads;
  long maxTake = -1;  // at most this many bytes a write, for every write without a step
  std::size_t write = 0, read = 0;
  std::string out;
  std::vector<std::string> log;
  int waits = 0;
};
Script* script = nullptr;

long scriptedWrite(int, const char* p, unsigned n, bool) {
  const Call c = script->write < script->writes.size() ? script->writes[script->write] : Call{};
  ++script->write;
  if (c.err != 0) {
    script->log.push_back("<failed write>");
    errno = c.err;
    return -1;
  }
  const auto all = static_cast<long>(n);
  long take = c.take >= 0 ? c.take : script->maxTake >= 0 ? script->maxTake : all;
  take = std::min(take, all);
  script->out.append(p, static_cast<std::size_t>(take));
  script->log.emplace_back(p, static_cast<std::size_t>(take));
  return take;
}

// After the script's reads, the input has ended.
long scriptedRead(int, char* buf, unsigned n) {
  script->log.push_back("<read>");
  if (script->read == script->reads.size()) return 0;
  const Call& c = script->reads[script->read++];
  if (c.err != 0) {
    errno = c.err;
    return -1;
  }
  EXPECT_LE(c.bytes.size(), n);
  std::memcpy(buf, c.bytes.data(), c.bytes.size());
  return static_cast<long>(c.bytes.size());
}

bool scriptedWait(int err, int, bool) {
  ++script->waits;
  return err == EAGAIN;
}

constexpr FdCalls kScripted{scriptedRead, scriptedWrite, scriptedWait};

struct Outcome {
  int status;
  int readError;
  int writeError;
  std::string err;  // what standard error got
};

// The status the run handed to the process's end, when it did.
int exited = -1;

// Runs the dialogue as the process does, standard error going to a file, and what it ended with.
Outcome run(Script& s) {
  script = &s;
  FdSink out(1, false, kScripted);
  FdSource in(0, out, kScripted);
  std::FILE* err = scratchFile();
  exited = -1;
  Outcome o{};
  o.status =
      runDialogue({in, out, TextForm::Latin1, nullptr, err}, [](int status) { exited = status; });
  // The process ends through the run's exit only after N or n, and with the status it gives.
  EXPECT_TRUE(exited == -1 || exited == o.status);
  o.readError = in.error();
  o.writeError = out.error();
  std::rewind(err);
  o.err.resize(200);
  o.err.resize(std::fread(o.err.data(), 1, o.err.size(), err));
  std::fclose(err);
  script = nullptr;
  return o;
}

// One cycle's output from the quantity prompt to the question.
std::string cycle(const std::string& echo, const std::string& result) {
  return kAskQuantity + kAskUnit + kEcho + echo + kEchoEnd + kAskUnit + result + kQuestion;
}

const std::string kConverted = "5.00KB" + kSame + "5120.00B" + kResultEnd;
const std::string kWhole = kBanner + cycle("5KB", kConverted);
// The output up to the first read, and the part of it that reaches the output before a read.
const std::string kBeforeRead = kBanner + kAskQuantity;

TEST(FaultTable, ExactOutputErrorsAndStatus) {
  const std::string kWriteErrorNoSpace = "konverter: write error: No space left on device\n";
  const std::string kWriteErrorPipe = "konverter: write error: Broken pipe\n";
  const std::string kReadErrorIo = "konverter: read error: Input/output error\n";
  const struct {
    const char* name;
    std::vector<Call> reads;
    std::vector<Call> writes;
    long maxTake;
    std::string out;
    int readError, writeError, status;
    std::string err;
    int waits;
  } rows[] = {
      {"whole", {gives("5 KB B n\n")}, {}, -1, kWhole, 0, 0, 1, "", 0},
      {"short writes", {gives("5 KB B n\n")}, {}, 7, kWhole, 0, 0, 1, "", 0},
      {"a write takes nothing, then all",
       {gives("5 KB B n\n")},
       {takes(3), takes(0)},
       -1,
       kBeforeRead.substr(0, 3),
       0,
       EIO,
       2,
       "konverter: write error: Input/output error\n",
       0},
      {"interrupted write",
       {gives("5 KB B n\n")},
       {fails(EINTR), takes(10), fails(EINTR)},
       -1,
       kWhole,
       0,
       0,
       1,
       "",
       0},
      {"non-blocking output full",
       {gives("5 KB B n\n")},
       {fails(EAGAIN), takes(1)},
       -1,
       kWhole,
       0,
       0,
       1,
       "",
       1},
      {"no space on the first write",
       {gives("5 KB B n\n")},
       {fails(ENOSPC)},
       -1,
       "",
       0,
       ENOSPC,
       2,
       kWriteErrorNoSpace,
       1},
      {"broken pipe on a later write",
       {gives("5\n"), gives("KB\n"), gives("B\n"), gives("n\n")},
       {{}, fails(EPIPE)},
       -1,
       kBeforeRead,
       0,
       EPIPE,
       2,
       kWriteErrorPipe,
       1},
      {"no space at the end",
       {gives("5 KB B n\n")},
       {{}, fails(ENOSPC)},
       -1,
       kBeforeRead,
       0,
       ENOSPC,
       2,
       kWriteErrorNoSpace,
       1},
      {"read error at once",
       {fails(EIO)},
       {},
       -1,
       kBanner + cycle("0", kUnknown) + kReprimand,
       EIO,
       0,
       2,
       kReadErrorIo,
       1},
      {"read error later",
       {gives("5 KB\n"), fails(EIO)},
       {},
       -1,
       kBanner + cycle("5KB", kUnknown) + kReprimand,
       EIO,
       0,
       2,
       kReadErrorIo,
       1},
      {"read error and no space",
       {fails(EIO)},
       {{}, fails(ENOSPC)},
       -1,
       kBeforeRead,
       EIO,
       ENOSPC,
       2,
       kReadErrorIo + kWriteErrorNoSpace,
       2},
      {"interrupted read", {fails(EINTR), gives("5 KB B n\n")}, {}, -1, kWhole, 0, 0, 1, "", 0},
      {"non-blocking input empty",
       {fails(EAGAIN), gives("5 KB B n\n")},
       {},
       -1,
       kWhole,
       0,
       0,
       1,
       "",
       1},
      {"end in a word", {gives("5 KB B")}, {}, -1, kWhole + kReprimand, 0, 0, 0, "", 0},
      {"end in the answer",
       {gives("5 KB B "), gives("Y")},
       {},
       -1,
       kWhole + cycle("5.00KB", kUnknown) + kReprimand,
       0,
       0,
       0,
       "",
       0},
      {"end in a number",
       {gives("5 KB B y 1"), gives("2")},
       {},
       -1,
       kWhole + cycle("12.00KB", kUnknown) + kReprimand,
       0,
       0,
       0,
       "",
       0},
      {"end after an exponent letter",
       {gives("5 KB B y 1.5"), gives("e")},
       {},
       -1,
       kWhole + cycle("1.50e", kUnknown) + kReprimand,
       0,
       0,
       0,
       "",
       0},
  };
  for (const auto& r : rows) {
    Script s;
    s.reads = r.reads;
    s.writes = r.writes;
    s.maxTake = r.maxTake;
    const Outcome o = run(s);
    EXPECT_EQ(s.out, r.out) << r.name << whereUnitsDiffer(s.out, r.out);
    EXPECT_EQ(o.readError, r.readError) << r.name;
    EXPECT_EQ(o.writeError, r.writeError) << r.name;
    EXPECT_EQ(o.status, r.status) << r.name;
    EXPECT_EQ(o.err, r.err) << r.name;
    EXPECT_EQ(s.waits, r.waits) << r.name << ": waits for the descriptor";
  }
}

// Everything written goes out before each read, which may wait for the user, and only then: one
// write per read however many texts came before it, and none while typed words remain.
TEST(FaultTable, OutputIsWrittenBeforeEachReadAndOnlyThen) {
  const std::string echo = kEcho + "5KB" + kEchoEnd + kAskUnit;
  const std::string result = kConverted + kQuestion;
  const struct {
    const char* name;
    std::vector<Call> reads;
    std::vector<std::string> log;
  } rows[] = {
      {"one line", {gives("5 KB B n\n")}, {kBeforeRead, "<read>", kAskUnit + echo + result}},
      {"a line a prompt",
       {gives("5\n"), gives("KB\n"), gives("B\n"), gives("n\n")},
       {kBeforeRead, "<read>", kAskUnit, "<read>", echo, "<read>", result, "<read>"}},
      {"a number cut across reads",
       {gives("5"), gives(" "), gives("KB B"), gives(" n")},
       {kBeforeRead, "<read>", "<read>", kAskUnit, "<read>", echo, "<read>", result, "<read>"}},
      {"a number cut between two reads",
       {gives("1"), gives("2.5"), gives(" KB B n\n")},
       {kBeforeRead, "<read>", "<read>", "<read>",
        kAskUnit + kEcho + "12.5KB" + kEchoEnd + kAskUnit + "12.50KB" + kSame + "12800.00B" +
            kResultEnd + kQuestion}},
  };
  for (const auto& r : rows) {
    Script s;
    s.reads = r.reads;
    const Outcome o = run(s);
    EXPECT_EQ(s.log, r.log) << r.name << whereUnitsDiffer(s.log.empty() ? "" : s.log[0], r.log[0]);
    EXPECT_EQ(o.status, 1) << r.name;
  }
}

}  // namespace
}  // namespace konverter
