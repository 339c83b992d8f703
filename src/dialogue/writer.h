#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes/sink.h"
#include "bytes/text_form.h"
#include "numbers/number_text.h"

namespace konverter {

// Writes the dialogue's text and numbers into a byte sink's buffer. Numbers start in general
// notation with six significant digits (5, 1.5, 1e+50) and, once useFixed() is called, are written
// in fixed notation with two decimals and every integer digit (5.00) for the rest of the run.
// Products, which the dialogue writes only after that switch, are always in fixed notation.
class Writer {
 public:
  // What the user typed, in UTF-8: for an output taking UTF-8 whose terminal types in another
  // character set (a Windows console).
  using TypedToUtf8 = std::string (*)(std::string_view typed);

  // Without `typed`, echoes are written as typed in either form.
  explicit Writer(Sink& out, TextForm form = TextForm::Latin1, TypedToUtf8 typed = nullptr)
      : out_(out), form_(form), typed_(typed) {}

  // The program's own text, in the writer's form.
  void text(std::string_view s) { form_ == TextForm::Latin1 ? put(s) : putUtf8(s); }
  // What the user typed, so that it shows as typed: byte for byte, except that a terminal taking
  // UTF-8 gets it in UTF-8 (a Windows console types in its own code page).
  void echo(std::string_view s) {
    form_ == TextForm::Latin1 || typed_ == nullptr ? put(s) : put(typed_(s));
  }
  void number(double x);
  // Writes x * factor, where factor is a power of two up to 2^43, in fixed notation; past the
  // range of a double the product is still written exactly, not as inf.
  void product(double x, double factor);
  void useFixed() { fixed_ = true; }

 private:
  // Texts go straight into the sink's buffer while it has room; otherwise through put(), which
  // drains the buffer whenever it is full.
  void put(std::string_view s) {
    if (s.size() <= static_cast<std::size_t>(out_.end - out_.next)) {
      std::memcpy(out_.next, s.data(), s.size());
      out_.next += s.size();
    } else {
      out_.put(s.data(), s.size());
    }
  }
  void putUtf8(std::string_view s);
  // Puts the text that `write(char* first)` writes at a place with kNumberRoom bytes of room:
  // straight into the sink's buffer when it has that room.
  template <typename Write>
  void putNumber(Write write);

  Sink& out_;
  TextForm form_;
  TypedToUtf8 typed_;
  bool fixed_ = false;
  // The last number written in fixed notation by fixedTwoExact, by its bits, and its text: a
  // cycle writes the quantity twice, in the echo and in the result line.
  std::uint64_t lastBits_ = 0;
  std::size_t lastSize_ = 0;
  char last_[kFixedTwoExactRoom] = {};
};

}  // namespace konverter
