#include "units/unit_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "numbers/number_text.h"

namespace konverter {

namespace {

// Sizes are powers of two in bits that a double and a 64-bit integer hold (setKonvert builds the
// factor from its bits).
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

// A name of one to three bytes as one number, its bytes and its length; 0 for any other name.
constexpr std::uint32_t keyOf(std::string_view name) {
  const std::size_t n = name.size();
  if (n - 1 > 2) return 0;  // also for n = 0
  const auto byte = [name](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i]));
  };
  std::uint32_t key = static_cast<std::uint32_t>(n) << 24 | byte(0);
  if (n >= 2) key |= byte(1) << 8;
  if (n == 3) key |= byte(2) << 16;
  return key;
}

// Each name's key is its own: a name of one to three bytes, and no two units of one name.
constexpr bool keysAreDistinct() {
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    const std::uint32_t key = keyOf(kUnits[i].name);
    if (key == 0) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (keyOf(kUnits[j].name) == key) return false;
    }
  }
  return true;
}
static_assert(keysAreDistinct(), "a unit's name is not one to three bytes, or two units share it");

// The table's names by a multiplicative hash of their keys: a unit is looked up with one
// multiplication and one comparison, whatever the table's length. The top `bits` bits of the
// product are the slot.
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
      if (slotOf(keyOf(kUnits[i].name), hash) == slotOf(keyOf(kUnits[j].name), hash)) return false;
    }
  }
  return true;
}

// Found when compiling: the fewest slots that are at least twice the units, more only if need
// be, and the first odd multiplier of a fixed sequence that gives each unit a slot of its own.
constexpr int kTriedBits = 4;
constexpr std::uint32_t kTriedMultipliers = 256;
constexpr Hash kHash = [] {
  if (!keysAreDistinct()) return Hash{0, 0};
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

struct Slot {
  std::uint32_t key;  // 0: no unit
  int exponent;
};

constexpr auto kSlots = [] {
  std::array<Slot, std::size_t{1} << kHash.bits> slots{};
  for (const Unit& u : kUnits) slots[slotOf(keyOf(u.name), kHash)] = {keyOf(u.name), u.exponent};
  return slots;
}();

constexpr bool everyUnitIsFound() {
  return std::all_of(std::begin(kUnits), std::end(kUnits), [](const Unit& u) {
    const Slot& slot = kSlots[slotOf(keyOf(u.name), kHash)];
    return slot.key == keyOf(u.name) && slot.exponent == u.exponent;
  });
}
static_assert(everyUnitIsFound());

// The exponent of the unit whose name has the key `key`, or -1.
int exponentOf(std::uint32_t key) {
  const Slot& slot = kSlots[slotOf(key, kHash)];
  return key != 0 && slot.key == key ? slot.exponent : -1;
}

// keyOf() of a name held in a std::string, whose bytes are followed by a '\0': a name of one or
// two bytes is read as two bytes, the second of them that '\0' for one byte, without a branch on
// its length or bytes.
std::uint32_t heldKeyOf(const std::string& name) {
  const std::size_t n = name.size();
  if (n - 1 > 1) return keyOf(name);  // also for n = 0
  const char* const bytes = name.c_str();
  return static_cast<std::uint32_t>(n) << 24 | static_cast<unsigned char>(bytes[0]) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8;
}

}  // namespace

std::optional<int> unitExponent(std::string_view name) {
  const int exponent = exponentOf(keyOf(name));
  if (exponent < 0) return std::nullopt;
  return exponent;
}

bool setKonvert(RunState& s) {
  const int from = exponentOf(heldKeyOf(s.laiend));
  const int to = exponentOf(heldKeyOf(s.tolaiend));
  if (from < 0 || to < 0) return false;
  // Sizes in bits, powers of two up to 2^63: their quotient is the double 2^(from - to), built
  // from its bits, exact.
  const auto bits = static_cast<std::uint64_t>(1023 + from - to) << 52;
  std::memcpy(&s.konvert, &bits, sizeof bits);
  return true;
}

}  // namespace konverter
