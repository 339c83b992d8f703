#include "dialogue/reader.h"

#include <array>
#include <cmath>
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

// The first byte from `at` on that is whitespace (or, with `space` false, that is not), or `end`.
template <bool space>
const char* findSpace(const char* at, const char* end) {
  while (at < end && isSpace(static_cast<unsigned char>(*at)) != space) ++at;
  return at;
}

const char* skipSpaces(const char* at, const char* end) { return findSpace<false>(at, end); }
const char* skipWord(const char* at, const char* end) { return findSpace<true>(at, end); }

}  // namespace

bool Reader::skipWhitespace() {
  for (;;) {
    in_.next = skipSpaces(in_.next, in_.end);
    if (in_.next < in_.end) return true;
    if (!in_.fill(0)) return false;
  }
}

bool Reader::readNumber(double& x) {
  if (failed_ || !skipWhitespace()) return fail();
  // The number's bytes stay unread, together in the buffer, until its end is known.
  DecimalScan number;
  bool last = false;
  while (!number.scan(in_.next, in_.end, last)) last = !in_.fill(unread());
  if (number.length() == 0) return fail();
  const char* const first = in_.next;
  in_.next = first + number.length();
  double value = number.value();
  if (std::isnan(value) && !decimalValue(first, in_.next, value)) return fail();
  x = value;
  return true;
}

bool Reader::readWord(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  // Taken a run at a time: a word of any length needs no room in the buffer.
  const auto run = [this] {
    const char* const begin = in_.next;
    in_.next = skipWord(begin, in_.end);
    return std::string_view(begin, static_cast<std::size_t>(in_.next - begin));
  };
  w.assign(run());
  while (in_.next == in_.end && in_.fill(0)) w.append(run());
  return true;
}

}  // namespace konverter
