// Types into konverter on a pseudo-terminal as a user would, and checks that each prompt is on
// the screen while the program waits, before anything is typed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "expected_text.h"
#include "run_konverter.h"
#include "test_locale.h"

namespace {

// The program's 8-bit `text` as a terminal gets it: in UTF-8 when `utf8`, else as it is.
std::string shown(const std::string& text, bool utf8) { return utf8 ? inUtf8(text) : text; }

// How long a screen may take to show what it should, and a program to run: far above what a slow
// or busy machine needs (Wine starting a console under load takes seconds), met only by a fault.
constexpr auto kScreenDeadline = std::chrono::seconds(60);
constexpr unsigned kChildSeconds = 120;

// konverter (or `command`) on a new pseudo-terminal, with the locale variables of `env` only;
// `inChild` may then move standard input or output elsewhere. After the first screen that does
// not show what it should, every later step returns at once.
class Terminal {
 public:
  explicit Terminal(const std::vector<std::string>& env = {},
                    std::vector<std::string> command = {KONVERTER_PATH},
                    const termios* mode = nullptr, const std::function<void()>& inChild = {}) {
    pid_ = forkpty(&fd_, nullptr, mode, nullptr);
    if (pid_ == 0) {
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
      for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
      if (inChild) inChild();
      alarm(kChildSeconds);
      std::vector<char*> argv;
      for (auto& word : command) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until the screen shows `expected` after what it showed before; line ends as LF.
  void expectScreen(const std::string& expected) {
    if (failed_) return;
    want_ += expected;
    readUntil([&] { return screen_.size() >= want_.size(); });
    failed_ = screen_ != want_;
    EXPECT_EQ(screen_, want_) << "the screen does not show what the program should have written"
                              << whereUnitsDiffer(screen_, want_);
  }

  // Waits until `text` is on the screen, and returns the screen.
  std::string screenWith(const std::string& text) {
    readUntil([&] { return screen_.find(text) != std::string::npos; });
    return screen_;
  }

  // Presses keys that the terminal does not echo.
  void press(const std::string& keys) {
    if (failed_) return;
    sent_ = std::chrono::steady_clock::now();
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Types a line; the terminal echoes it.
  void type(const std::string& line) {
    if (failed_) return;
    sent_ = std::chrono::steady_clock::now();
    ASSERT_EQ(write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    want_ += line;
  }

  // Whether the program is still running, having not ended by itself, ten times as long as the
  // screen took to show what it should after the last keys (and at least 300 ms): a program that
  // closed its window by itself would be as slow to end as to answer, on a slow or busy machine
  // too.
  bool stillRunning() {
    const auto wait = std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(300),
                                                                    10 * answered_);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        waited_ = true;
        return false;
      }
      poll(nullptr, 0, 10);
    }
    return true;
  }

  int exitStatus() {
    if (failed_) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Once the program has ended: checks that it wrote nothing after what the screen should show,
  // reading to the terminal's end (its other side closed with the program).
  void expectScreenEnds() {
    if (failed_) return;
    readUntil([] { return false; });
    EXPECT_EQ(screen_, want_) << "the program wrote more than it should have";
  }

 private:
  // Reads what the program writes until `done` or kScreenDeadline; notes how long after the last
  // keys the screen was done.
  template <typename Done>
  void readUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kScreenDeadline;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] != '\r') screen_ += buf[i];  // the terminal writes LF as CR LF
      }
    }
    if (done()) answered_ = std::chrono::steady_clock::now() - sent_;
  }

  int fd_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false, failed_ = false;
  std::string screen_, want_;
  std::chrono::steady_clock::time_point sent_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration answered_{};
};

TEST(Terminal, EachPromptIsShownBeforeTheUserTypes) {
  Terminal t;
  t.expectScreen(kBanner + kAskQuantity);
  t.type("5\n");
  t.expectScreen(kAskUnit);
  t.type("KB\n");
  t.expectScreen(kEcho + "5KB" + kEchoEnd + kAskUnit);
  t.type("B\n");
  t.expectScreen("5.00KB" + kSame + "5120.00B" + kResultEnd + kQuestion);
  t.type("y\n");
  t.expectScreen(kAskQuantity);
  // Three answers on one line: the prompts still appear, without waiting in between.
  t.type("1 Kb B\n");
  t.expectScreen(kAskUnit + kEcho + "1.00Kb" + kEchoEnd + kAskUnit + "1.00Kb" + kSame + "128.00B" +
                 kResultEnd + kQuestion);
  t.type("n\n");
  t.expectScreen("");
  EXPECT_EQ(t.exitStatus(), 1);
}

TEST(Terminal, OwnTextsInTheTerminalsCharacterSet) {
  const TestLocale latin1("et_EE", "ISO-8859-1");
  if (!latin1.built()) GTEST_SKIP() << "localedef could not build et_EE.ISO-8859-1";
  const struct {
    const char* name;
    std::vector<std::string> env;
    bool utf8;  // the terminal gets the texts in UTF-8
  } rows[] = {
      {"C.UTF-8", {"LANG=C.UTF-8"}, true},
      {"C.utf8, as locale -a spells it", {"LANG=C.utf8"}, true},
      {"LC_CTYPE alone", {"LANG=C", "LC_CTYPE=C.UTF-8"}, true},
      {"a UTF-8 locale that is not installed", {"LANG=xx_XX.UTF-8"}, false},
      {"C", {"LANG=C"}, false},
      {"no locale", {}, false},
      {"Latin-1", latin1.env(), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Terminal t(r.env);
    t.expectScreen(kBanner + kAskQuantity);
    // The unit typed is echoed as typed, whatever the character set.
    t.type("5 k\xF5 B x\n");
    t.expectScreen(kAskUnit + kEcho + "5k\xF5" + kEchoEnd + kAskUnit +
                   shown(kUnknown + kQuestion + kReprimand, r.utf8));
    EXPECT_EQ(t.exitStatus(), 0);
  }
}

// The command of the menu entry, with konverter the program built here.
std::vector<std::string> menuEntryCommand() {
  std::ifstream entry(KONVERTER_DESKTOP_ENTRY);
  std::string line;
  while (std::getline(entry, line) && !line.starts_with("Exec=")) {
  }
  std::vector<std::string> command;
  std::istringstream words(line.substr(5));
  for (std::string word; words >> word;)
    command.push_back(word == "konverter" ? KONVERTER_PATH : word);
  return command;
}

// Started by the menu entry, the program owns its terminal, which closes when it ends: unless the
// user declined, it says so and waits for Enter. Started from a shell, or by a shell that the
// entry's command would start, it ends at once.
TEST(Terminal, TheMenuEntrysWindowWaitsForEnterUnlessDeclined) {
  const std::vector<std::string> entry = menuEntryCommand();
  ASSERT_GE(entry.size(), 2u) << "no Exec line with konverter in " KONVERTER_DESKTOP_ENTRY;
  std::string shared = "exec 2>&1;";
  for (const auto& word : entry) shared += " '" + word + "'";
  const struct {
    const char* name;
    std::vector<std::string> command;
    std::string answer;
    std::string after;
    int status;
  } rows[] = {
      {"the entry, a reprimand", entry, "jah\n", kReprimand + kCloseWindow, 0},
      {"the entry, the end of the input", entry, "\x04", kReprimand + kCloseWindow, 0},
      {"the entry, N", entry, "N\n", "", 1},
      {"a shell runs the entry's command",
       {"sh", "-c", shared + "; exit $?"},
       "jah\n",
       kReprimand,
       0},
      {"konverter alone", {KONVERTER_PATH}, "jah\n", kReprimand, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Terminal t({}, r.command);
    t.expectScreen(kBanner + kAskQuantity);
    t.type("5 KB B\n");
    t.expectScreen(kAskUnit + kEcho + "5KB" + kEchoEnd + kAskUnit + "5.00KB" + kSame + "5120.00B" +
                   kResultEnd + kQuestion);
    // Ctrl-D ends the input; the terminal does not echo it.
    if (r.answer == "\x04") {
      t.press(r.answer);
    } else {
      t.type(r.answer);
    }
    t.expectScreen(r.after);
    if (r.after.ends_with(kCloseWindow)) {
      EXPECT_TRUE(t.stillRunning()) << "the window closed by itself";
      t.type("\n");
    }
    EXPECT_EQ(t.exitStatus(), r.status);
  }
}

// Runs `body` with a new file's name; the file is removed afterwards.
void withFile(const std::string& contents, const std::function<void(const std::string&)>& body) {
  char name[] = "/tmp/konverter-pty-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  close(fd);
  body(name);
  unlink(name);
}

// Started by the menu entry with its input or its output not the terminal, the program has no
// window of its own: it ends with the dialogue, saying nothing of Enter and reading no more.
TEST(Terminal, TheMenuEntrysProgramWithAFileForInputOrOutputEndsWithTheDialogue) {
  const std::vector<std::string> entry = menuEntryCommand();
  ASSERT_GE(entry.size(), 2u) << "no Exec line with konverter in " KONVERTER_DESKTOP_ENTRY;
  const std::string dialogue = kBanner + kAskQuantity + kAskUnit + kEcho + "5KB" + kEchoEnd +
                               kAskUnit + "5.00KB" + kSame + "5120.00B" + kResultEnd + kQuestion +
                               kReprimand;
  withFile("5 KB B\njah\n", [&](const std::string& input) {
    Terminal t({}, entry, nullptr, [&] { dup2(open(input.c_str(), O_RDONLY), 0); });
    t.expectScreen(dialogue);
    EXPECT_EQ(t.exitStatus(), 0);
    t.expectScreenEnds();
  });
  withFile("", [&](const std::string& output) {
    Terminal t({}, entry, nullptr, [&] { dup2(open(output.c_str(), O_WRONLY), 1); });
    // The empty line would close a window that waited for Enter.
    t.type("5 KB B\njah\n\n");
    EXPECT_EQ(t.exitStatus(), 0);
    std::ifstream file(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), dialogue);
  });
}

TEST(Terminal, TheOutputDecidesTheFormNotTheInput) {
  const std::string end = kUnknown + kQuestion + kReprimand;
  const std::string echo = kAskUnit + kEcho + "5k\xF5" + kEchoEnd + kAskUnit;
  // Input from a file, output on a UTF-8 terminal: UTF-8.
  withFile("5 k\xF5 B x\n", [&](const std::string& input) {
    Terminal t({"LANG=C.UTF-8"}, {KONVERTER_PATH}, nullptr,
               [&] { dup2(open(input.c_str(), O_RDONLY), 0); });
    t.expectScreen(kBanner + kAskQuantity + echo + shown(end, true));
    EXPECT_EQ(t.exitStatus(), 0);
  });
  // Input typed on a UTF-8 terminal, output to a file: the 8-bit bytes.
  withFile("", [&](const std::string& output) {
    Terminal t({"LANG=C.UTF-8"}, {KONVERTER_PATH}, nullptr,
               [&] { dup2(open(output.c_str(), O_WRONLY), 1); });
    t.type("5 k\xF5 B x\n");
    EXPECT_EQ(t.exitStatus(), 0);
    std::ifstream file(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
              kBanner + kAskQuantity + echo + end);
  });
}

TEST(Terminal, WindowsConsoleShowsUnicode) {
  if (!windowsBuild()) GTEST_SKIP() << "for the Windows build";
  // Under an Estonian locale Wine gives the console the Estonian OEM code page (775), in which
  // the byte 0xF5 is not õ; the terminal itself shows UTF-8.
  const TestLocale estonian("et_EE", "UTF-8");
  if (!estonian.built()) GTEST_SKIP() << "localedef could not build et_EE.UTF-8";
  // Wine gives a program started on a terminal a console of its own, which it draws with escape
  // sequences: the screen is searched rather than compared. The console reads the keys raw, so
  // Enter is CR from the start.
  termios raw{};
  cfmakeraw(&raw);
  Terminal t(estonian.env(), konverterCommand(), &raw);
  t.screenWith("Sisesta kogus");
  // The unit prompt alone is the next write: it arrives whole, its first letter too.
  t.type("5\r");
  EXPECT_NE(t.screenWith("Sisesta laiend").find("Sisesta laiend"), std::string::npos);
  // The unit typed, k\xC3\xB5 in the terminal's UTF-8, reaches konverter in the console's code
  // page and is echoed as typed.
  t.type("k\xC3\xB5 B x\r");
  const std::string screen = t.screenWith(" N!");
  EXPECT_NE(screen.find("Tahad konvertida 5k\xC3\xB5 milleks:"), std::string::npos) << screen;
  // The unknown-unit message's end, from its last two units on.
  const std::string unknownEnd = kUnknown.substr(kUnknown.rfind(", ") + 2);
  EXPECT_NE(screen.find(inUtf8(unknownEnd.substr(0, unknownEnd.find('\n')))), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Kirjuta kas Y v\xC3\xB5i N!"), std::string::npos) << screen;
}

// The help too reaches the console as Unicode: written in the program's 8-bit text, its
// \xFC, \xE4 and \xF5 would not be \xC3\xBC, \xC3\xA4 and \xC3\xB5 on the terminal.
TEST(Terminal, WindowsConsoleShowsTheHelpInUnicode) {
  if (!windowsBuild()) GTEST_SKIP() << "for the Windows build";
  std::vector<std::string> command = konverterCommand();
  command.push_back("--help");
  termios raw{};
  cfmakeraw(&raw);
  // Wine writes the console to a terminal in its locale's character set.
  Terminal t({"LANG=C.UTF-8"}, command, &raw);
  const std::string screen = t.screenWith("man konverter");
  for (const char* line : {"Teisendab digitaalse andmehulga \xC3\xBChest \xC3\xBChikust teise.",
                           "standardv\xC3\xA4ljundisse. Sisend v\xC3\xB5ib tulla",
                           "\xC3\x9Chikud: b, Kb", "n\xC3\xA4itab seda abi ja l\xC3\xB5petab"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  EXPECT_EQ(t.exitStatus(), 0);
}

// Wine gives a program started on a terminal a console of its own, as Windows does for one
// started from the Start menu or Explorer: after a reprimand it waits for Enter. Started by cmd,
// which shares its console, it ends at once.
TEST(Terminal, WindowsConsoleOfItsOwnWaitsForEnter) {
  if (!windowsBuild()) GTEST_SKIP() << "for the Windows build";
  std::vector<std::string> shared = konverterCommand();
  // cmd takes the program by its Windows path: Wine's drive Z: is the root.
  std::string exe = shared.back();
  std::replace(exe.begin(), exe.end(), '/', '\\');
  shared.back() = "Z:" + exe;
  shared.insert(shared.end() - 1, {"cmd", "/c"});
  const struct {
    const char* name;
    std::vector<std::string> command;
    bool waits;
  } rows[] = {{"a console of its own", konverterCommand(), true}, {"cmd's console", shared, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    termios raw{};
    cfmakeraw(&raw);
    Terminal t({}, r.command, &raw);
    t.screenWith("Sisesta kogus");
    t.type("5 KB B jah\r");
    t.screenWith(" N!");
    if (r.waits) {
      EXPECT_NE(t.screenWith("vajuta Enter.").find("Akna sulgemiseks vajuta Enter."),
                std::string::npos);
      EXPECT_TRUE(t.stillRunning()) << "the window closed by itself";
      t.press("\r");
    }
    EXPECT_EQ(t.exitStatus(), 0);
    if (!r.waits) {
      EXPECT_EQ(t.screenWith("Akna").find("Akna"), std::string::npos)
          << "the text in a shared console";
    }
  }
}

}  // namespace
