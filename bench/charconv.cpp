// konverter's dialogue on a well-formed input with the standard library's conversions: numbers
// read with std::from_chars and written with std::to_chars (exact, as konverter's), the same
// output bytes, and nothing else: it reads all of its input first, takes every word as it comes
// and checks nothing konverter must (numbers past a double, words past the buffer, failed reads
// and writes). What konverter's own number code saves. Benchmark only.
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "expected_text.h"

namespace {

// KONVERTER_UNITS: the units' {name, exponent} pairs, from tests/units.json (bench/kinds.sh
// passes them).
int exponent(std::string_view u) {
  static const struct {
    std::string_view name;
    int exponent;
  } units[] = {KONVERTER_UNITS};
  for (const auto& unit : units) {
    if (unit.name == u) return unit.exponent;
  }
  return -1;
}

std::string in;
std::size_t at = 0;
char out[1 << 16];
std::size_t used = 0;

void writeAll(const char* p, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(1, p + done, size - done);
    if (n <= 0) _exit(2);
    done += static_cast<std::size_t>(n);
  }
}

void flush() {
  writeAll(out, used);
  used = 0;
}

// Room for the longest piece below (a number's digits, a text).
void room() {
  if (sizeof out - used < 512) flush();
}

void text(std::string_view s) {
  if (sizeof out - used < s.size()) {
    flush();
    if (s.size() > sizeof out) return writeAll(s.data(), s.size());
  }
  std::memcpy(out + used, s.data(), s.size());
  used += s.size();
}

void number(double x, std::chars_format form, int precision) {
  room();
  used = static_cast<std::size_t>(
      std::to_chars(out + used, out + sizeof out, x, form, precision).ptr - out);
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

std::string_view word() {
  while (at < in.size() && isSpace(in[at])) ++at;
  const std::size_t first = at;
  while (at < in.size() && !isSpace(in[at])) ++at;
  return std::string_view(in).substr(first, at - first);
}

}  // namespace

int main() {
  char chunk[1 << 16];
  for (ssize_t n; (n = read(0, chunk, sizeof chunk)) > 0;)
    in.append(chunk, static_cast<std::size_t>(n));
  text(KONVERTER_BANNER);
  bool fixed = false;
  for (;;) {
    text(KONVERTER_ASK_QUANTITY);
    while (at < in.size() && isSpace(in[at])) ++at;
    double arv = 0;
    const auto read = std::from_chars(in.data() + at, in.data() + in.size(), arv);
    if (read.ec != std::errc()) break;
    at = static_cast<std::size_t>(read.ptr - in.data());
    text(KONVERTER_ASK_UNIT);
    const std::string_view laiend = word();
    text(KONVERTER_ECHO);
    fixed ? number(arv, std::chars_format::fixed, 2) : number(arv, std::chars_format::general, 6);
    text(laiend);
    text(KONVERTER_ECHO_END);
    text(KONVERTER_ASK_UNIT);
    const std::string_view tolaiend = word();
    fixed = true;
    const int from = exponent(laiend), to = exponent(tolaiend);
    if (from >= 0 && to >= 0) {
      number(arv, std::chars_format::fixed, 2);
      text(laiend);
      text(KONVERTER_SAME);
      number(from >= to ? arv * static_cast<double>(1ULL << (from - to))
                        : arv / static_cast<double>(1ULL << (to - from)),
             std::chars_format::fixed, 2);
      text(tolaiend);
      text(KONVERTER_RESULT_END);
    } else {
      text(KONVERTER_UNKNOWN);
    }
    text(KONVERTER_QUESTION);
    const std::string_view lopp = word();
    if (lopp == "y" || lopp == "Y") continue;
    if (lopp == "n" || lopp == "N") {
      flush();
      return 1;
    }
    break;
  }
  text(KONVERTER_REPRIMAND);
  flush();
  return 0;
}
