// Standard input and output buffers on real pipes, with signals whose handlers are installed
// without SA_RESTART: a blocked read or write then returns early (EINTR, or a write that took
// only part of the buffer), and the buffers must carry on as if nothing happened.
#include "dialogue/fd_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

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

  // Interrupts `thread` a few times, while it waits.
  static void interrupt(pthread_t thread) {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pthread_kill(thread, SIGUSR1);
    }
  }

 private:
  struct sigaction old_ {};
};

TEST(FdStreams, AReadInterruptedWhileWaitingIsRetried) {
  const InterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pthread_t reader = pthread_self();
  std::thread user([&] {
    InterruptingSignal::interrupt(reader);
    ASSERT_EQ(write(fds[1], "5 KB B n", 8), 8);
    close(fds[1]);
  });
  std::stringbuf prompts;
  FdInBuf in(fds[0], prompts);
  const std::string got{std::istreambuf_iterator<char>(&in), std::istreambuf_iterator<char>()};
  user.join();
  close(fds[0]);
  EXPECT_EQ(got, "5 KB B n");
}

TEST(FdStreams, AWriteInterruptedWhenPartlyDoneIsFinishedInOrder) {
  const InterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);  // every buffer's write blocks part way
  std::string sent;
  for (int i = 0; sent.size() < 300000; ++i) sent += std::to_string(i) + ' ';

  const pthread_t writer = pthread_self();
  std::string got;
  std::thread screen([&] {
    InterruptingSignal::interrupt(writer);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  });
  {
    FdOutBuf out(fds[1]);
    out.sputn(sent.data(), static_cast<std::streamsize>(sent.size()));
    EXPECT_EQ(out.pubsync(), 0);
    EXPECT_EQ(out.error(), 0);
  }
  close(fds[1]);
  screen.join();
  close(fds[0]);
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "the bytes arrived incomplete or out of order";
}

}  // namespace
}  // namespace konverter
