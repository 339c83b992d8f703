#pragma once

#include <algorithm>
#include <streambuf>
#include <string_view>

#include "console/output_kind.h"

namespace konverter {

// Writes the dialogue's text and numbers to a byte stream. Numbers start in general notation
// with six significant digits (5, 1.5, 1e+50) and, once useFixed() is called, are written in
// fixed notation with two decimals and every integer digit (5.00) for the rest of the run.
// Products, which the dialogue writes only after that switch, are always in fixed notation.
class Writer {
 public:
  explicit Writer(std::streambuf& out, TextForm form = TextForm::Latin1) : out_(out), form_(form) {}

  // The program's own text, in the writer's form.
  void text(std::string_view s) { form_ == TextForm::Latin1 ? put(s) : putUtf8(s); }
  // What the user typed, so that it shows as typed: byte for byte, except that a terminal taking
  // UTF-8 gets it in UTF-8 (a Windows console types in its own code page).
  void echo(std::string_view s) { form_ == TextForm::Latin1 ? put(s) : putTyped(s); }
  void number(double x);
  // Writes x * factor, where factor is a power of two up to 2^43, in fixed notation; past the
  // range of a double the product is still written exactly, not as inf.
  void product(double x, double factor);
  void useFixed() { fixed_ = true; }
  void flush() { out_.pubsync(); }

 private:
  // std::streambuf keeps its put area protected; pointers to its members, formed through a
  // class derived from it, reach the put area of any stream.
  struct PutArea : std::streambuf {
    static constexpr auto next = &PutArea::pptr;
    static constexpr auto end = &PutArea::epptr;
    static constexpr auto advance = &PutArea::pbump;
  };

  // Texts go straight into the stream's buffer while it has room, as sputc puts a character
  // there, without a virtual call for each; otherwise through sputn.
  void put(std::string_view s) {
    char* const next = (out_.*PutArea::next)();
    if (s.size() <= static_cast<std::size_t>((out_.*PutArea::end)() - next)) {
      std::copy(s.begin(), s.end(), next);  // no memcpy: an empty area may be null
      (out_.*PutArea::advance)(static_cast<int>(s.size()));
    } else {
      out_.sputn(s.data(), static_cast<std::streamsize>(s.size()));
    }
  }
  void putUtf8(std::string_view s);
  void putFixed(double x);
  void putGeneral(double x);
  // Puts the text that `write` writes at a place with kNumberRoom bytes of room: straight into
  // the stream's buffer when it has that room.
  void putNumber(char* (*write)(char*, double), double x);
  void putTyped(std::string_view s);

  std::streambuf& out_;
  TextForm form_;
  bool fixed_ = false;
};

}  // namespace konverter
