// Drives the whole dialogue in-process on arbitrary input and checks what must hold for every
// input: the banner first, each cycle's lines in order, and the right ending.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/expected_text.h"
#include "bytes/memory.h"
#include "run/run.h"
#include "units/unit_table.h"

namespace {

using std::string_view;
using namespace konverter;

void check(bool ok) {
  if (!ok) std::abort();
}

// Consumes `prefix` from the front of `s`; aborts when it is not there.
void expect(string_view& s, string_view prefix) {
  check(s.substr(0, prefix.size()) == prefix);
  s.remove_prefix(prefix.size());
}

// Consumes text up to and including `end`; returns the text before it.
string_view until(string_view& s, string_view end) {
  const auto at = s.find(end);
  check(at != string_view::npos);
  const string_view before = s.substr(0, at);
  s.remove_prefix(at + end.size());
  return before;
}

// A number with two decimals followed by a unit name of the table.
void checkQuantity(string_view q) {
  const auto point = q.find('.');
  check(point != string_view::npos && point + 3 <= q.size());
  RunState s;
  s.laiend = s.tolaiend = q.substr(point + 3);
  check(setKonvert(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small buffers and a few bytes a read: numbers and words meet every boundary.
  MemorySink outBuf(64);
  MemorySource in(std::string(reinterpret_cast<const char*>(data), size), 7, &outBuf, 16);
  // The run as the program makes it; the process's end after N or n only records the status.
  static int exited;
  exited = -1;
  const int status = runDialogue({in, outBuf}, [](int s) { exited = s; });
  check(exited == -1 || exited == status);

  const std::string outText = outBuf.str();
  string_view out = outText;
  expect(out, kBanner);
  for (;;) {
    expect(out, kAskQuantity);
    expect(out, kAskUnit);
    expect(out, kEcho);
    until(out, kEchoEnd);
    expect(out, kAskUnit);
    if (out.substr(0, kUnknown.size()) == kUnknown) {
      out.remove_prefix(kUnknown.size());
    } else {
      const string_view line = until(out, "\n\n");
      const auto same = line.find(kSame);
      check(same != string_view::npos);
      checkQuantity(line.substr(0, same));
      checkQuantity(line.substr(same + kSame.size()));
    }
    expect(out, kQuestion);
    if (out.empty()) {
      check(status == 1 && exited == 1);
      break;
    }
    if (out == kReprimand) {
      check(status == 0 && exited == -1);
      break;
    }
  }
  return 0;
}
