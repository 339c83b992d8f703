// Types into konverter on a pseudo-terminal as a user would, and checks that each prompt is on
// the screen while the program waits, before anything is typed.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

class Terminal {
 public:
  Terminal() {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execl(KONVERTER_PATH, KONVERTER_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0 && !waited_) waitpid(pid_, nullptr, 0);
  }

  // Waits until the screen shows `expected` after what it showed before; line ends as LF.
  void expectScreen(const std::string& expected) {
    want_ += expected;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (screen_.size() < want_.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\r') screen_ += buf[i];  // the terminal writes LF as CR LF
      }
    }
    ASSERT_EQ(screen_, want_) << "the screen does not show what the program should have written";
  }

  // Types a line; the terminal echoes it.
  void type(const std::string& line) {
    ASSERT_EQ(write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    want_ += line;
  }

  int exitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string screen_, want_;
};

TEST(Terminal, EachPromptIsShownBeforeTheUserTypes) {
  const std::string askQuantity = "Sisesta kogus (arv):            ";
  const std::string askUnit = "Sisesta laiend (b, B, KB, jne): ";
  const std::string question = "\n\nKas soovid veel midagi konvertida? (Y/N)";
  Terminal t;
  t.expectScreen(
      "\n|--------------------- Pelmorastik konverter ---------------------|\n"
      "Konvertida saab \n b       B\n Kb      KB\n Mb      MB\n Gb      GB\n Tb      TB\n" +
      askQuantity);
  t.type("5\n");
  t.expectScreen(askUnit);
  t.type("KB\n");
  t.expectScreen("\nTahad konvertida 5KB milleks:\n" + askUnit);
  t.type("B\n");
  t.expectScreen("5.00KB on sama, mis 5120.00B\n\n" + question);
  t.type("y\n");
  t.expectScreen(askQuantity);
  // Three answers on one line: the prompts still appear, without waiting in between.
  t.type("1 Kb B\n");
  t.expectScreen(askUnit + "\nTahad konvertida 1.00Kb milleks:\n" + askUnit +
                 "1.00Kb on sama, mis 128.00B\n\n" + question);
  t.type("n\n");
  t.expectScreen("");
  EXPECT_EQ(t.exitStatus(), 1);
}

}  // namespace
