// Standard input and output buffers on real pipes, with signals whose handlers are installed
// without SA_RESTART: a blocked read or write then returns early (EINTR, or a write that took
// only part of the buffer), and the buffers must carry on as if nothing happened. The other end
// of each pipe is a child process (threads are not dependable under every emulator).
#include "console/fd_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <sstream>
#include <string>

namespace konverter {
namespace {

// SIGUSR1 with a handler that does nothing and no SA_RESTART, for the life of the object.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigaction(SIGUSR1, &action, &old_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &old_, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  // Interrupts `pid` a few times while it waits.
  static void interrupt(pid_t pid) {
    for (int i = 0; i < 5; ++i) {
      usleep(20000);
      kill(pid, SIGUSR1);
    }
  }

 private:
  struct sigaction old_ {};
};

// The child's exit status, or -1.
int waitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FdStreams, AReadInterruptedWhileWaitingIsRetried) {
  const InterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t reader = getpid();
  const pid_t user = fork();
  if (user == 0) {
    close(fds[0]);
    InterruptingSignal::interrupt(reader);
    _exit(write(fds[1], "5 KB B n", 8) == 8 ? 0 : 1);
  }
  close(fds[1]);
  std::stringbuf prompts;
  FdInBuf in(fds[0], prompts);
  const std::string got{std::istreambuf_iterator<char>(&in), std::istreambuf_iterator<char>()};
  close(fds[0]);
  EXPECT_EQ(waitFor(user), 0);
  EXPECT_EQ(got, "5 KB B n");
}

std::string numbers() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  return text;
}

TEST(FdStreams, AWriteInterruptedWhenPartlyDoneIsFinishedInOrder) {
  const InterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);  // every buffer's write blocks part way
  const std::string sent = numbers();
  const pid_t writer = getpid();
  const pid_t screen = fork();
  if (screen == 0) {
    // Exits 0 when every byte arrived, in order.
    close(fds[1]);
    InterruptingSignal::interrupt(writer);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
    _exit(got == sent ? 0 : 1);
  }
  close(fds[0]);
  {
    FdOutBuf out(fds[1]);
    out.sputn(sent.data(), static_cast<std::streamsize>(sent.size()));
    EXPECT_EQ(out.pubsync(), 0);
    EXPECT_EQ(out.error(), 0);
  }
  close(fds[1]);
  EXPECT_EQ(waitFor(screen), 0) << "the bytes arrived incomplete or out of order";
}

}  // namespace
}  // namespace konverter
