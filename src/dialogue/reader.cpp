#include "dialogue/reader.h"

#include <charconv>

namespace konverter {

namespace {

constexpr int kEnd = std::streambuf::traits_type::eof();

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

int Reader::get() {
  if (backCount_ > 0) return static_cast<unsigned char>(back_[--backCount_]);
  return in_.sbumpc();
}

int Reader::peek() {
  if (backCount_ > 0) return static_cast<unsigned char>(back_[backCount_ - 1]);
  return in_.sgetc();
}

bool Reader::skipWhitespace() {
  int c = peek();
  while (isSpace(c)) {
    get();
    c = peek();
  }
  return c != kEnd;
}

bool Reader::readDigits() {
  bool any = false;
  while (isDigit(peek())) {
    token_.push_back(static_cast<char>(get()));
    any = true;
  }
  return any;
}

bool Reader::readNumber(double& x) {
  if (failed_ || !skipWhitespace()) return fail();
  token_.clear();
  if (peek() == '+' || peek() == '-') token_.push_back(static_cast<char>(get()));
  bool digits = readDigits();
  if (peek() == '.') {
    token_.push_back(static_cast<char>(get()));
    digits = readDigits() || digits;
  }
  if (!digits) return fail();

  if (peek() == 'e' || peek() == 'E') {
    const char e = static_cast<char>(get());
    char sign = 0;
    if (peek() == '+' || peek() == '-') sign = static_cast<char>(get());
    if (isDigit(peek())) {
      token_.push_back(e);
      if (sign != 0) token_.push_back(sign);
      readDigits();
    } else {
      // Not an exponent after all: leave "e" (and its sign) for the next read.
      if (sign != 0) unget(sign);
      unget(e);
    }
  }

  // token_ is plain decimal notation, which from_chars reads exactly and with '.' as the point
  // whatever the locale. It takes no leading '+'.
  const char* first = token_.data();
  if (*first == '+') ++first;
  double value = 0;
  if (std::from_chars(first, token_.data() + token_.size(), value).ec != std::errc()) {
    return fail();  // out of the double's range: overflow, or too small to be anything but 0
  }
  x = value;
  return true;
}

bool Reader::readWord(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  w.clear();
  for (int c = peek(); c != kEnd && !isSpace(c); c = peek()) w.push_back(static_cast<char>(get()));
  return true;
}

}  // namespace konverter
