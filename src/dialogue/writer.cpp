/*
 * Converts Latin-1 text to UTF-8 run by run through put(), and formats numbers straight into the
 * sink's buffer or, near its end, by way of a local one.
 */
#include "dialogue/writer.h"

#include "numbers/number_text.h"

namespace konverter {

void Writer::putUtf8(std::string_view s) {
  // Latin-1 to UTF-8: a byte from 0x80 up becomes two.
  for (std::size_t ascii = 0; !s.empty(); s.remove_prefix(ascii + 1)) {
    ascii = 0;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    put(s.substr(0, ascii));
    // Text ending in ASCII has no byte left to convert, and s[ascii] would lie past its end.
    if (ascii == s.size()) return;
    const auto c = static_cast<unsigned char>(s[ascii]);
    // For example, 0xE9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    const char utf8[2] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    put(std::string_view(utf8, 2));
  }
}

template <typename Write>
void Writer::putNumber(Write write) {
  if (out_.end - out_.next >= static_cast<std::ptrdiff_t>(kNumberRoom)) {
    out_.next = write(out_.next);
  } else {
    // From here put() needs room only for the bytes written, not for kNumberRoom.
    char buf[kNumberRoom];
    put(std::string_view(buf, static_cast<std::size_t>(write(buf) - buf)));
  }
}

void Writer::number(double x) {
  putNumber([this, x](char* first) { return numberAt(first, x); });
}

void Writer::product(double x, double factor) {
  putNumber([x, factor](char* first) { return fixedTwoProduct(first, x, factor); });
}

}  // namespace konverter
