// The file descriptor sink and source on real pipes, with signals whose handlers are installed
// without SA_RESTART: a blocked read or write then returns early (EINTR, or a write that took
// only part of the buffer), and the buffers must carry on as if nothing happened. The other end
// of each pipe is a child process (threads are not dependable under every emulator).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bytes/memory.h"
#include "console/fd_sink.h"
#include "console/fd_source.h"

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

TEST(FdKinds, AReadInterruptedWhileWaitingIsRetried) {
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
  MemorySink prompts;
  FdSource in(fds[0], prompts);
  std::string got;
  while (in.fill(0)) {
    got.append(in.next, in.end);
    in.next = in.end;
  }
  close(fds[0]);
  EXPECT_EQ(waitFor(user), 0);
  EXPECT_EQ(got, "5 KB B n");
}

std::string numbers() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  return text;
}

TEST(FdKinds, AWriteInterruptedWhenPartlyDoneIsFinishedInOrder) {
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
    FdSink out(fds[1]);
    out.put(sent.data(), sent.size());
    EXPECT_TRUE(out.drain());
    EXPECT_EQ(out.error(), 0);
  }
  close(fds[1]);
  EXPECT_EQ(waitFor(screen), 0) << "the bytes arrived incomplete or out of order";
}

TEST(FdKinds, AFailedWriteIsRememberedWhenTheDescriptorWorksAgain) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int number = dup(fds[1]);
  close(number);  // a descriptor number that is closed for now
  {
    FdSink out(number);
    out.put("lost", 4);
    EXPECT_FALSE(out.drain());
    EXPECT_EQ(out.error(), EBADF);
    ASSERT_EQ(dup2(fds[1], number), number);  // the descriptor works again
    out.put("later", 5);
    EXPECT_FALSE(out.drain()) << "a later drain succeeded as if nothing had been lost";
    EXPECT_EQ(out.error(), EBADF);
  }
  close(number);
  close(fds[1]);
  char buf[16];
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 0) << "output after a failed write went out";
  close(fds[0]);
}

// The master side of a pseudo-terminal whose terminal side was closed: its reads fail with EIO.
int terminalGone() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  close(open(ptsname(master), O_RDWR | O_NOCTTY));
  return master;
}

TEST(FdKinds, AFailedReadEndsTheInputAndIsRememberedWhenTheDescriptorWorksAgain) {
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

// True when every one of `packet`'s UTF-8 characters is whole.
bool wholeUtf8(const std::string& packet) {
  for (std::size_t i = 0; i < packet.size();) {
    const auto lead = static_cast<unsigned char>(packet[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead & 0xC0) == 0x80 || i + length > packet.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(packet[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(FdKinds, AConsoleGetsNoCharacterCutByAFullBuffer) {
  // Each write is one packet, so the reader sees where every write began and ended. The 64 KiB
  // buffer fills inside a 2-, 3- or 4-byte character at each possible place, or just after one.
  const std::string characters[] = {"\xC3\xB5", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const std::string& c : characters) {
    for (std::size_t cut = 1; cut <= c.size(); ++cut) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
      const std::string sent = std::string((1 << 16) - cut, 'a') + c + "k" + c + c;
      const pid_t console = fork();
      if (console == 0) {
        close(fds[0]);
        std::string got, packet(1 << 17, '\0');
        bool whole = true;
        for (ssize_t n; (n = recv(fds[1], packet.data(), packet.size(), 0)) > 0;) {
          whole = whole && wholeUtf8(packet.substr(0, static_cast<std::size_t>(n)));
          got.append(packet, 0, static_cast<std::size_t>(n));
        }
        _exit(whole && got == sent ? 0 : 1);
      }
      close(fds[1]);
      {
        FdSink out(fds[0], true);
        out.put(sent.data(), sent.size());
        EXPECT_TRUE(out.drain());
      }
      close(fds[0]);
      EXPECT_EQ(waitFor(console), 0) << c.size() << "-byte character, " << cut
                                     << " bytes of it cut: a write cut it, or bytes went missing";
    }
  }
}

}  // namespace
}  // namespace konverter
