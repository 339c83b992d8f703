// For the tests of the file descriptor sink and source on real pipes: the other end of each pipe
// is a child process (threads are not dependable under every emulator), and signals whose
// handlers are installed without SA_RESTART make a blocked read or write return early (EINTR, or
// a write that took only part of the buffer).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace konverter {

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

  // Interrupts `pid` a few times while it waits: from when it is first seen asleep in a call
  // (on a busy machine the child may run long before its parent reaches the call).
  static void interrupt(pid_t pid) {
    untilAsleep(pid);
    for (int i = 0; i < 5; ++i) {
      usleep(20000);
      kill(pid, SIGUSR1);
    }
  }

 private:
  // Returns once /proc says `pid` sleeps (state S), or after ten seconds, or at once without
  // /proc: the signals then come anyway, and the test passes either way, only proving less.
  static void untilAsleep(pid_t pid) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    for (int tries = 0; tries < 10000; ++tries) {
      std::ifstream file(stat);
      std::string line;
      if (!std::getline(file, line)) return;
      const auto end = line.rfind(')');  // the state follows the name in parentheses
      if (end == std::string::npos || line.compare(end, 3, ") S") == 0) return;
      usleep(1000);
    }
  }

  struct sigaction old_ {};
};

// The child's exit status, or -1.
inline int waitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace konverter
