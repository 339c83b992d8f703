#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "bytes/short_copy.h"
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
  // Writes x * factor, where factor is a power of two up to 2^kMaxProductLog2, in fixed notation;
  // past the range of a double the product is still written exactly, not as inf.
  void product(double x, double factor);
  void useFixed() { fixed_ = true; }

  // Pieces of a line(), besides the program's own texts: a number as number() writes it, a
  // product as product() does, and what the user typed as echo() writes it.
  struct Number {
    double x;
  };
  struct Product {
    double x;
    double factor;
  };
  struct Echo {
    std::string_view typed;
  };

  // Writes the pieces in turn, each as text(), number(), product() or echo() would; a piece that
  // converts to std::string_view is a text. Where the text is written as it is and the sink's
  // buffer has room for the whole line, the line goes into it in one stretch, without a check
  // of the room per piece. Fast path: the line in one stretch saves 12-15% of a cycle of the short
  // and six quantities.
  template <typename... Pieces>
  void line(const Pieces&... pieces) {
    if (form_ == TextForm::Latin1 &&
        (bound(pieces) + ...) <= static_cast<std::size_t>(out_.end - out_.next)) {
      char* at = out_.next;
      ((at = putAt(at, pieces)), ...);
      out_.next = at;
    } else {
      (write(pieces), ...);
    }
  }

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

  // A line's pieces: the most bytes each may take, and each written at `at` where it has that
  // room, returning the end of what it wrote; or each written as on its own.
  static std::size_t bound(std::string_view s) { return s.size(); }
  static std::size_t bound(const Echo& e) { return e.typed.size(); }
  static constexpr std::size_t bound(const Number&) { return kNumberRoom; }
  static constexpr std::size_t bound(const Product&) { return kNumberRoom; }
  static char* putAt(char* at, std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    return at + s.size();
  }
  static char* putAt(char* at, const Echo& e) {
    if (!isShortWord(e.typed.size())) return putAt(at, e.typed);
    copyShortWord(at, e.typed);
    return at + e.typed.size();
  }
  char* putAt(char* at, const Number& n) { return numberAt(at, n.x); }
  static char* putAt(char* at, const Product& p) { return fixedTwoProduct(at, p.x, p.factor); }
  void write(std::string_view s) { text(s); }
  void write(const Echo& e) { echo(e.typed); }
  void write(const Number& n) { number(n.x); }
  void write(const Product& p) { product(p.x, p.factor); }
  // Writes x as number() does at `first`, which has kNumberRoom bytes of room.
  char* numberAt(char* first, double x) const {
    return fixed_ ? fixedTwo(first, x) : generalSix(first, x);
  }
  // Puts the text that `write(char* first)` writes at a place with kNumberRoom bytes of room:
  // straight into the sink's buffer when it has that room.
  template <typename Write>
  void putNumber(Write write);

  Sink& out_;
  TextForm form_;
  TypedToUtf8 typed_;
  bool fixed_ = false;
};

}  // namespace konverter
