#include "dialogue/reader.h"

#include <array>
#include <cmath>
#include <string_view>

#include "bytes/memory_exhausted.h"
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

// The first byte from `at` on that is whitespace (or, with `space` false, that is not), or `end`:
// checking for the end once per eight bytes while eight more are there.
template <bool space>
const char* findSpace(const char* at, const char* end) {
  for (; end - at >= 8; at += 8) {
    for (int i = 0; i < 8; ++i) {
      if (isSpace(static_cast<unsigned char>(at[i])) == space) return at + i;
    }
  }
  while (at < end && isSpace(static_cast<unsigned char>(*at)) != space) ++at;
  return at;
}

const char* skipSpaces(const char* at, const char* end) { return findSpace<false>(at, end); }
const char* skipWord(const char* at, const char* end) { return findSpace<true>(at, end); }

// Apart from the read, which then keeps few registers to save.
[[gnu::noinline]] void assign(std::string& w, std::string_view word) { w.assign(word); }

// w = word, a word of at least one byte. A word of one or two bytes (a unit, the answer) as long
// as the held word is copied over it in place, its first and last byte, without a call or a
// branch on what the bytes are.
void setWord(std::string& w, std::string_view word) {
  const std::size_t n = word.size();
  if (n != w.size() || n > 2) {
    assign(w, word);
    return;
  }
  char* const held = w.data();
  held[0] = word[0];
  held[n - 1] = word[n - 1];
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Reader::skipWhitespace() {
  for (;;) {
    const char* const at = skipSpaces(in_.next, in_.end);
    in_.next = at;
    if (at < in_.end) return true;
    if (!in_.fill(0)) return false;
  }
}

bool Reader::readNumber(double& x) {
  // The usual read: a number without an exponent, and the byte after it, in the buffer.
  const char* const first = skipSpaces(in_.next, in_.end);
  const ScannedDecimal number = failed_ ? ScannedDecimal{0, 0} : scanDecimal(first, in_.end);
  if (number.length == 0) return readNumberRefilling(x);
  in_.next = first + number.length;
  if (std::isnan(number.value)) return readValue(first, in_.next, x);
  x = number.value;
  return true;
}

[[gnu::noinline]] bool Reader::readValue(const char* first, const char* last, double& x) {
  double value = 0;
  if (!decimalValue(first, last, value)) return fail();
  x = value;
  return true;
}

[[gnu::noinline]] bool Reader::readNumberRefilling(double& x) {
  if (failed_ || !skipWhitespace()) return fail();
  const ScannedDecimal number = scanDecimal(in_.next, in_.end);
  const std::size_t n = number.length != 0 ? number.length : numberLength();
  if (n == 0) return fail();
  const char* const first = in_.next;
  in_.next = first + n;
  if (number.length == 0 || std::isnan(number.value)) return readValue(first, in_.next, x);
  x = number.value;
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
  // The usual read: the word, and the byte after it, in the buffer.
  const char* const first = skipSpaces(in_.next, in_.end);
  const char* const end = skipWord(first, in_.end);
  if (failed_ || end == in_.end) return readWordRefilling(w);
  in_.next = end;
  setWord(w, std::string_view(first, static_cast<std::size_t>(end - first)));
  return true;
}

[[gnu::noinline]] bool Reader::readWordRefilling(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  // Taken a run at a time: a word of any length needs no room in the buffer.
  const auto run = [this] {
    const char* const begin = in_.next;
    in_.next = skipWord(begin, in_.end);
    return std::string_view(begin, static_cast<std::size_t>(in_.next - begin));
  };
  // A word longer than a string can be (a GiB on a 32-bit platform) is memory running out.
  const auto append = [&w](std::string_view part) {
    if (part.size() > w.max_size() - w.size()) memoryExhausted();
    w.append(part);
  };
  w.clear();
  append(run());
  while (in_.next == in_.end && peek() != kEnd) append(run());
  return true;
}

}  // namespace konverter
