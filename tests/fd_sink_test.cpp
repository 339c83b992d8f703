// The file descriptor sink on real pipes and failing descriptors: an interrupted write is
// finished in order, a failed write is remembered, and a console gets whole characters.
#include "console/fd_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "child_process.h"

namespace konverter {
namespace {

std::string numbers() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + ' ';
  return text;
}

TEST(FdSink, AWriteInterruptedWhenPartlyDoneIsFinishedInOrder) {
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

TEST(FdSink, AFailedWriteIsRememberedWhenTheDescriptorWorksAgain) {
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

TEST(FdSink, AConsoleGetsNoCharacterCutByAFullBuffer) {
  // Each write is one packet, so the reader sees where every write began and ended. The 64 KiB
  // buffer fills inside a 2-, 3- or 4-byte character at each possible place, or just after one;
  // the 3- and 4-byte leads from their lowest (0xE0, 0xF0) on.
  const std::string characters[] = {"\xC3\xB5", "\xE2\x82\xAC", "\xE0\xA4\x85", "\xF0\x9F\x98\x80"};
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

// What the sink wrote through writeDown.
std::string written;

long writeDown(int, const char* p, unsigned n, bool) {
  written.append(p, n);
  return static_cast<long>(n);
}

// The sink keeps its own copy of the calls: a reference to the temporary would dangle (the
// sanitized build reports its use).
TEST(FdSink, KeepsCallsGivenAsATemporary) {
  written.clear();
  FdSink out(-1, false, FdCalls{nullptr, writeDown, nullptr});
  out.put("5 KB", 4);
  EXPECT_TRUE(out.drain());
  EXPECT_EQ(written, "5 KB");
}

}  // namespace
}  // namespace konverter
