// The file descriptor source on real pipes and failing descriptors: an interrupted read is made
// again, and a failed read ends the input for good.
#include "console/fd_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bytes/memory.h"
#include "child_process.h"
#include "console/fd_io.h"

namespace konverter {
namespace {

TEST(FdSource, AReadInterruptedWhileWaitingIsRetried) {
  // A blocking read waits in the read; a non-blocking one finds nothing (EAGAIN) and waits until
  // the input is ready. Nothing is written until the reader is seen waiting.
  const struct {
    const char* name;
    int flags;
  } rows[] = {{"blocking", 0}, {"non-blocking", O_NONBLOCK}};
  const InterruptingSignal signal;
  for (const auto& r : rows) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, r.flags), 0);
    const pid_t reader = getpid();
    const pid_t user = fork();
    if (user == 0) {
      close(fds[0]);
      InterruptingSignal::interrupt(reader);
      _exit(write(fds[1], "5 KB B n", 8) == 8 ? 0 : 1);
    }
    close(fds[1]);
    MemorySink prompts;
    FdSource in(fds[0], prompts);
    std::string got;
    while (in.fill(0)) {
      got.append(in.next, in.end);
      in.next = in.end;
    }
    close(fds[0]);
    EXPECT_EQ(waitFor(user), 0) << r.name;
    EXPECT_EQ(got, "5 KB B n") << r.name;
    EXPECT_EQ(in.error(), 0) << r.name;
  }
}

// The master side of a pseudo-terminal whose terminal side was closed: its reads fail with EIO.
int terminalGone() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  close(open(ptsname(master), O_RDWR | O_NOCTTY));
  return master;
}

TEST(FdSource, AFailedReadEndsTheInputAndIsRememberedWhenTheDescriptorWorksAgain) {
  // Each opens an input whose reads fail, or end, and returns its descriptor.
  const struct {
    const char* name;
    int (*open)();
    int error;
  } rows[] = {
      {"folder", [] { return open("/", O_RDONLY | O_DIRECTORY); }, EISDIR},
      {"terminal gone", terminalGone, EIO},
      {"closed",
       [] {
         const int fd = open("/dev/null", O_RDONLY);
         return close(fd) == 0 ? fd : -1;
       },
       EBADF},
      {"end of input", [] { return open("/dev/null", O_RDONLY); }, 0},
  };
  for (const auto& r : rows) {
    // Input for later, on descriptors apart from the failing one.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "5", 1), 1);
    close(fds[1]);
    const int fd = r.open();
    ASSERT_GE(fd, 0) << r.name;
    MemorySink prompts;
    FdSource in(fd, prompts);
    EXPECT_FALSE(in.fill(0)) << r.name;
    EXPECT_EQ(in.error(), r.error) << r.name;
    // The descriptor now holds input: after a failure nothing is read, after the end it is.
    ASSERT_EQ(dup2(fds[0], fd), fd);
    close(fds[0]);
    EXPECT_EQ(in.fill(0) ? *in.next : EOF, r.error == 0 ? '5' : EOF)
        << r.name << ": read after a failed read";
    EXPECT_EQ(in.error(), r.error) << r.name;
    close(fd);
  }
}

TEST(FdSource, ANonBlockingInputWhoseWaitFailsIsNotWaitedFor) {
  // Nothing to read yet (EAGAIN), and the wait for input fails too: poll takes no more descriptors
  // than the process may open, here none (EINVAL). The wait says so, and the source then ends the
  // input with the read's error (as for any failed read) instead of waiting again and again. The
  // wait is called alone: with no descriptor to open, UBSan cannot check a virtual call's object.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit none{0, limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  const bool waited = waitUntilReady(EAGAIN, fds[0], false);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_FALSE(waited);
  close(fds[0]);
  close(fds[1]);
}

// A read that gives "5".
long readFive(int, char* buf, unsigned) {
  *buf = '5';
  return 1;
}

// The source keeps its own copy of the calls: a reference to the temporary would dangle (the
// sanitized build reports its use).
TEST(FdSource, KeepsCallsGivenAsATemporary) {
  MemorySink prompts;
  FdSource in(-1, prompts, FdCalls{readFive, nullptr, nullptr});
  ASSERT_TRUE(in.fill(0));
  EXPECT_EQ(*in.next, '5');
}

}  // namespace
}  // namespace konverter
