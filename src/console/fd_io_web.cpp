#include <emscripten.h>

#include "console/fd_io.h"

namespace konverter {

namespace {

// The page's input: waits (the program is suspended, the page goes on) until it has bytes or the
// input has ended, copies up to `n` of them to `buf` and returns their count, 0 at the end.
EM_ASYNC_JS(int, awaitPageInput, (char* buf, unsigned n), {
  const bytes = await Module.konverterInput(n);
  HEAPU8.set(bytes, buf);
  return bytes.length;
});

// Hands `n` bytes of output for the descriptor `fd` to the page at once.
EM_JS(void, giveToPage, (int fd, const char* p, unsigned n),
      { Module.konverterOutput(fd, HEAPU8.slice(p, p + n)); });

}  // namespace

// The page's input is the program's only one, standard input.
long readFd(int, char* buf, unsigned n) { return awaitPageInput(buf, n); }

long writeFd(int fd, const char* p, unsigned n, bool) {
  giveToPage(fd, p, n);
  return static_cast<long>(n);
}

// The page's input and output never refuse: nothing to wait for.
bool waitUntilReady(int, int, bool) { return false; }

}  // namespace konverter
