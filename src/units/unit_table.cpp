#include "units/unit_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "numbers/number_text.h"

namespace konverter {

namespace {

// -1 is no unit's exponent: the lookup gives it for a name that is none. setKonvert takes the
// sizes in bits as 64-bit integers.
static_assert(std::all_of(std::begin(kUnits), std::end(kUnits),
                          [](const Unit& u) { return u.exponent >= 0 && u.exponent <= 63; }),
              "a unit's size is not a power of two from 2^0 to 2^63 bits");

// The largest factor between two units, 2^kMaxFactorLog2: the largest size over the smallest.
constexpr int kMaxFactorLog2 = [] {
  const auto [least, most] =
      std::minmax_element(std::begin(kUnits), std::end(kUnits),
                          [](const Unit& u, const Unit& v) { return u.exponent < v.exponent; });
  return most->exponent - least->exponent;
}();
// The dialogue writes each product exactly with fixedTwoProduct.
static_assert(kMaxFactorLog2 <= kMaxProductLog2,
              "a factor between two units is past the largest that fixedTwoProduct takes");

// 2^k at [k + 63], for k from -63 to 63: the factor from a unit of 2^from bits to one of 2^to
// bits is 2^(from - to), exact in a double.
constexpr auto kPowersOfTwo = [] {
  std::array<double, 127> powers{};
  powers[63] = 1;
  for (std::size_t k = 1; k <= 63; ++k) {
    powers[63 + k] = 2 * powers[62 + k];
    powers[63 - k] = powers[64 - k] / 2;
  }
  return powers;
}();

// A name of one or two bytes as one number, its length and its bytes; 0 for any other name. The
// `n` bytes at `name` are followed by a NUL byte (a std::string's are, and a string literal's),
// which a name of one byte reads as its second: one byte and two are read alike, with no branch
// between them.
constexpr std::uint32_t keyOf(const char* name, std::size_t n) {
  if (n - 1 > 1) return 0;  // also for n = 0
  return static_cast<std::uint32_t>(n) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<unsigned char>(name[0]);
}

constexpr std::uint32_t keyOf(const Unit& u) { return keyOf(u.name.data(), u.name.size()); }

// Each unit's key is its own: a name of one or two bytes, and no two units of one name.
constexpr bool keysAreDistinct() {
  return std::all_of(std::begin(kUnits), std::end(kUnits), [](const Unit& u) {
    return keyOf(u) != 0 &&
           std::count_if(std::begin(kUnits), std::end(kUnits),
                         [&u](const Unit& v) { return keyOf(v) == keyOf(u); }) == 1;
  });
}
static_assert(keysAreDistinct(), "a unit's name is not one or two bytes, or two units share it");

// The units by a multiplicative hash of their keys: a name is looked up with one multiplication
// and one comparison, with no branch on which unit it is (a branch there is mispredicted as often
// as the units typed change). The top `bits` bits of the product are the slot.
struct Hash {
  std::uint32_t multiplier;
  int bits;
};

constexpr std::size_t slotOf(std::uint32_t key, Hash hash) {
  return static_cast<std::uint32_t>(key * hash.multiplier) >> (32 - hash.bits);
}

constexpr bool givesEachUnitASlot(Hash hash) {
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (slotOf(keyOf(kUnits[i]), hash) == slotOf(keyOf(kUnits[j]), hash)) return false;
    }
  }
  return true;
}

// Found when compiling: the fewest slots that are at least twice the units, more only if need
// be, and the first odd multiplier of a fixed sequence that gives each unit a slot of its own.
constexpr int kTriedBits = 4;
constexpr std::uint32_t kTriedMultipliers = 256;
constexpr Hash kHash = [] {
  int fewest = 1;
  while ((std::size_t{1} << fewest) < 2 * kUnitCount) ++fewest;
  const int most = fewest + kTriedBits - 1;
  for (int bits = fewest; bits <= most; ++bits) {
    for (std::uint32_t k = 0; k < kTriedMultipliers; ++k) {
      const Hash hash{0x85EBCA6Bu + k * 2 * 0x9E3779B9u, bits};
      if (givesEachUnitASlot(hash)) return hash;
    }
  }
  return Hash{0, 0};
}();
static_assert(kHash.bits != 0,
              "no multiplier tried gives each unit a slot of its own: raise "
              "kTriedMultipliers or kTriedBits");

// An empty slot has the key 0, which every name of another length has, and no unit's exponent.
struct Slot {
  std::uint32_t key = 0;
  int exponent = -1;
};

constexpr auto kSlots = [] {
  std::array<Slot, std::size_t{1} << kHash.bits> slots{};
  for (const Unit& u : kUnits) slots[slotOf(keyOf(u), kHash)] = {keyOf(u), u.exponent};
  return slots;
}();

// The exponent of the unit named by the `n` bytes at `name` (followed by a NUL byte), or -1.
int exponentOf(const char* name, std::size_t n) {
  const std::uint32_t key = keyOf(name, n);
  const Slot& slot = kSlots[slotOf(key, kHash)];
  return slot.key == key ? slot.exponent : -1;
}

}  // namespace

bool setKonvert(RunState& s) {
  const int from = exponentOf(s.laiend.c_str(), s.laiend.size());
  const int to = exponentOf(s.tolaiend.c_str(), s.tolaiend.size());
  if (from < 0 || to < 0) return false;
  s.konvert = kPowersOfTwo[static_cast<std::size_t>(from - to + 63)];
  return true;
}

}  // namespace konverter
