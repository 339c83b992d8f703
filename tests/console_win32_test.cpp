// The Windows console writer with the console call scripted: a console that takes part of the
// text, one that takes nothing, and one that fails. A console that takes one character at a time
// is no failure, and a failed call is never made again.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/terminal_win32.h"

namespace konverter {
namespace {

// What each call does: takes at most `take` units (0: writes nothing), or fails when negative.
// Calls after the script take everything.
struct Console {
  std::vector<long> calls;
  std::size_t made = 0;
  std::wstring shown;
  bool calledAfterFailure = false;
};
Console* console = nullptr;

bool scriptedWriteConsole(int, const wchar_t* text, unsigned long n, unsigned long& written) {
  if (console->made > 0 && console->made <= console->calls.size() &&
      console->calls[console->made - 1] <= 0) {
    // Whatever the writer does next, it must not ask again: finish, so that the test ends.
    console->calledAfterFailure = true;
  }
  const long step =
      console->made < console->calls.size() ? console->calls[console->made] : static_cast<long>(n);
  ++console->made;
  if (console->calledAfterFailure) {
    console->shown.append(text, n);
    written = n;
    return true;
  }
  if (step < 0) return false;
  written = std::min(static_cast<unsigned long>(step), n);
  console->shown.append(text, written);
  return true;
}

TEST(WindowsConsole, WritesAllTheTextOrFailsOnce) {
  // "Y või N!\n" in UTF-8: 10 bytes, 9 UTF-16 units.
  const std::string text = "Y v\xC3\xB5i N!\n";
  const std::wstring wide = L"Y v\u00F5i N!\n";
  const struct {
    const char* name;
    std::vector<long> calls;
    long result;
    std::wstring shown;
    std::size_t made;
  } rows[] = {
      {"all at once", {}, 10, wide, 1},
      {"a character a call", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, wide, 9},
      {"in three parts", {4, 1}, 10, wide, 3},
      {"nothing written", {3, 0}, -1, wide.substr(0, 3), 2},
      {"the call fails", {-1}, -1, L"", 1},
      {"the call fails later", {2, 5, -1}, -1, wide.substr(0, 7), 3},
  };
  for (const auto& r : rows) {
    Console c;
    c.calls = r.calls;
    console = &c;
    errno = 0;
    const long result =
        writeConsoleUtf8(1, text.data(), static_cast<unsigned>(text.size()), scriptedWriteConsole);
    console = nullptr;
    EXPECT_EQ(result, r.result) << r.name;
    if (r.result < 0) {
      EXPECT_EQ(errno, EIO) << r.name;
    }
    EXPECT_FALSE(c.calledAfterFailure) << r.name << ": a failed write was tried again";
    EXPECT_TRUE(c.shown == r.shown) << r.name;
    EXPECT_EQ(c.made, r.made) << r.name;
  }
}

// The console is the program's own only when it is the one process attached to it: a shell
// that started it shares it, and a failed call (0) owns nothing.
unsigned long attached = 0;

TEST(WindowsConsole, IsOwnOnlyWhenNoOtherProcessSharesIt) {
  const struct {
    unsigned long processes;
    bool own;
  } rows[] = {{1, true}, {2, false}, {3, false}, {0, false}};
  for (const auto& r : rows) {
    attached = r.processes;
    EXPECT_EQ(consoleIsOwn([](unsigned long* ids, unsigned long size) {
                for (unsigned long i = 0; i < size && i < attached; ++i) ids[i] = 100 + i;
                return attached;
              }),
              r.own)
        << r.processes << " processes";
  }
}

}  // namespace
}  // namespace konverter
