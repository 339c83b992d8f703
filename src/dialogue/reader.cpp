#include "dialogue/reader.h"

#include <array>
#include <cmath>
#include <string_view>

#include "bytes/memory_exhausted.h"
#include "bytes/short_copy.h"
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

// Apart from the read, which then keeps few registers to save.
[[gnu::noinline]] void assign(std::string& w, std::string_view word) { w.assign(word); }

// w = word, a word of at least one byte: a short word as long as the held one is copied over it.
void setWord(std::string& w, std::string_view word) {
  if (word.size() == w.size() && isShortWord(word.size())) {
    copyShortWord(w.data(), word);
  } else {
    assign(w, word);
  }
}

}  // namespace

bool Reader::skipWhitespace() {
  for (;;) {
    in_.next = skipSpaces(in_.next, in_.end);
    if (in_.next < in_.end) return true;
    if (!in_.fill(0)) return false;
  }
}

bool Reader::readNumber(double& x) {
  // The usual read: the number, without an exponent, and the byte after it in the buffer. Fast
  // path, apart from the refilling read: the two usual reads save 6-7% of a cycle of the short and
  // six quantities.
  const char* const first = skipSpaces(in_.next, in_.end);
  number_.restart();
  if (failed_ || !number_.scan(first, in_.end, false) || number_.length() == 0 ||
      std::isnan(number_.value())) {
    return readNumberRefilling(x);
  }
  in_.next = first + number_.length();
  x = number_.value();
  return true;
}

[[gnu::noinline]] bool Reader::readNumberRefilling(double& x) {
  if (failed_) return fail();
  if (!skipWhitespace()) return fail();
  // The number's bytes stay unread, together in the buffer, until its end is known.
  bool last = false;
  while (!number_.scan(in_.next, in_.end, last)) last = !in_.fill(unread());
  if (number_.length() == 0) return fail();
  in_.next += number_.length();
  double value = number_.value();
  if (std::isnan(value) && !decimalValue(in_.next - number_.length(), in_.next, value)) {
    return fail();
  }
  x = value;
  return true;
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
  if (failed_) return fail();
  if (!skipWhitespace()) return fail();
  // Taken a run at a time: a word of any length needs no room in the buffer.
  const auto run = [this] {
    const char* const begin = in_.next;
    in_.next = skipWord(begin, in_.end);
    return std::string_view(begin, static_cast<std::size_t>(in_.next - begin));
  };
  setWord(w, run());
  while (in_.next == in_.end && in_.fill(0)) {
    // A word longer than a string can be (a GiB on a 32-bit platform) is memory running out.
    const std::string_view part = run();
    if (part.size() > w.max_size() - w.size()) memoryExhausted();
    w.append(part);
  }
  return true;
}

}  // namespace konverter
