#include "dialogue/reader.h"

#include <array>
#include <string_view>

#include "numbers/decimal_value.h"

namespace konverter {

namespace {

// Space, \t, \n, \v, \f and \r, looked up by the byte.
constexpr auto kSpaces = [] {
  std::array<bool, 256> spaces{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) spaces[c] = true;
  return spaces;
}();

bool isSpace(unsigned char c) { return kSpaces[c]; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Reader::skipWhitespace() {
  for (;;) {
    const char* at = in_.next;
    while (at < in_.end && isSpace(static_cast<unsigned char>(*at))) ++at;
    in_.next = at;
    if (at < in_.end) return true;
    if (!in_.fill(0)) return false;
  }
}

bool Reader::readNumber(double& x) {
  if (failed_ || !skipWhitespace()) return fail();
  double value = 0;
  bool exact = false;
  std::size_t n = scanDecimal(in_.next, in_.end, value, exact);
  if (n == 0) n = numberLength();
  if (n == 0) return fail();
  const char* const first = in_.next;
  in_.next = first + n;
  if (!exact && !decimalValue(first, first + n, value)) return fail();
  x = value;
  return true;
}

std::size_t Reader::numberLength() {
  // The number's length so far; its bytes stay unread in the buffer until it is complete.
  std::size_t n = 0;
  const auto digitsFrom = [&](std::size_t from) {
    for (n = from; isDigit(peek(n));) ++n;
    return n > from;
  };
  bool digits = digitsFrom(peek() == '+' || peek() == '-' ? 1 : 0);
  if (peek(n) == '.') digits = digitsFrom(n + 1) || digits;
  if (!digits) return 0;
  // An exponent only when digits follow the letter (and its sign); otherwise "e" or "e+" stays
  // for the next read.
  if (peek(n) == 'e' || peek(n) == 'E') {
    const std::size_t letters = peek(n + 1) == '+' || peek(n + 1) == '-' ? 2 : 1;
    if (isDigit(peek(n + letters))) digitsFrom(n + letters);
  }
  return n;
}

bool Reader::readWord(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  // Taken a run at a time: a word of any length needs no room in the buffer.
  const auto run = [this] {
    const char* end = in_.next;
    while (end < in_.end && !isSpace(static_cast<unsigned char>(*end))) ++end;
    const char* begin = in_.next;
    in_.next = end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
  };
  w.assign(run());
  while (in_.next == in_.end && peek() != kEnd) w.append(run());
  return true;
}

}  // namespace konverter
