#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace konverter {

// Eight bytes at once in one 64-bit integer, the first byte lowest on every byte order: tests of
// each byte and digit conversions without a branch per byte, where the bytes' lengths vary from
// one word or number to the next and a branch per byte would often be mispredicted.

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The eight bytes at `p`.
inline std::uint64_t loadEight(const char* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Stores the eight bytes of `v` at `p`, its lowest byte first.
inline void storeEight(char* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

// Bit 7 of each byte of v from `low` up to below `high` (low < high <= 0x80), and no other bit.
// Each byte is tested on its own 7 low bits, where adding 0x80 - n sets bit 7 just from n on and
// never carries into the next byte; a byte from 0x80 up is in no such range.
constexpr std::uint64_t bytesWithin(std::uint64_t v, unsigned low, unsigned high) {
  const std::uint64_t x = v & (0x7F * kEachByte);
  return (x + (0x80 - low) * kEachByte) & ~(x + (0x80 - high) * kEachByte) & ~v &
         (0x80 * kEachByte);
}

// The position (0 to 7) of the first byte of the marks bytesWithin() gives, or 8 for none.
constexpr int firstMarked(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

// The eight digits of v < 10^8, leading zeros included, as the values 0 to 9 in v's bytes, the
// first digit lowest: v's two halves of four digits side by side, split into pairs and then into
// digits by multiplications by reciprocals (x * 10486 >> 20 is x / 100 for x < 10^4,
// x * 103 >> 10 is x / 10 for x < 100), each lane apart from the others.
constexpr std::uint64_t eightDigitValues(std::uint64_t v) {
  const std::uint64_t halves = v / 10000 | (v % 10000) << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = hundreds | (halves - 100 * hundreds) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000F;
  return tens | (pairs - 10 * tens) << 8;
}

// The value of the first n digits in v's bytes (1 <= n <= 8, each byte '0' to '9'); the bytes
// after them may be anything. Shifted up, the digits follow zeros as an eight-digit number, which
// two steps of multiplications fold: pairs into numbers of four digits, those into one.
constexpr std::uint64_t digitsValue(std::uint64_t v, int n) {
  // Bytes below '0' after the digits borrow only from the bytes above them, shifted out.
  std::uint64_t d = (v - '0' * kEachByte) << (8 * (8 - n));
  d = d * 10 + (d >> 8);
  return ((d & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
          ((d >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
         32;
}

}  // namespace konverter
