#include "units/unit_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "numbers/number_text.h"

namespace konverter {

namespace {

// -1 is no unit's exponent: the lookup gives it for a name that is none.
static_assert(std::all_of(std::begin(kUnits), std::end(kUnits),
                          [](const Unit& u) { return u.exponent >= 0; }),
              "a unit's size is less than a bit");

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

// 2^k at [k + kMaxFactorLog2], for k from -kMaxFactorLog2 to kMaxFactorLog2: the factor from a
// unit of 2^from bits to one of 2^to bits is 2^(from - to), exact in a double.
constexpr auto kPowersOfTwo = [] {
  constexpr std::size_t kOne = kMaxFactorLog2;  // where 2^0 is
  std::array<double, 2 * kOne + 1> powers{};
  powers[kOne] = 1;
  for (std::size_t k = 1; k <= kOne; ++k) {
    powers[kOne + k] = 2 * powers[kOne + k - 1];
    powers[kOne - k] = powers[kOne - k + 1] / 2;
  }
  return powers;
}();

// A name of one or two bytes as one number: its first byte, its second (the NUL byte that follows
// a name of one byte) and its length. The first byte is on top, as the units' names differ most
// there: a small multiplier spreads the keys over the top bits of their products.
constexpr std::uint32_t keyOf(const char* name, std::size_t n) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
         static_cast<std::uint32_t>(n);
}

constexpr std::uint32_t keyOf(const Unit& u) { return keyOf(u.name.data(), u.name.size()); }

// Each unit's key is its own: a name of one or two bytes, and no two units of one name.
constexpr bool keysAreDistinct() {
  return std::all_of(std::begin(kUnits), std::end(kUnits), [](const Unit& u) {
    return !u.name.empty() && u.name.size() <= 2 &&
           std::count_if(std::begin(kUnits), std::end(kUnits),
                         [&u](const Unit& v) { return keyOf(v) == keyOf(u); }) == 1;
  });
}
static_assert(keysAreDistinct(), "a unit's name is not one or two bytes, or two units share it");

// The units by a multiplicative hash of their keys: a name is looked up with one multiplication
// and one comparison, with no branch on which unit it is (a branch there is mispredicted as often
// as the units typed change). The top kSlotBits bits of the product are the slot: 32 slots, some
// three for each unit, among which a small multiplier soon sets each unit apart.
constexpr int kSlotBits = 5;

constexpr std::size_t slotOf(std::uint32_t key, std::uint32_t multiplier) {
  return static_cast<std::uint32_t>(key * multiplier) >> (32 - kSlotBits);
}

constexpr bool givesEachUnitASlot(std::uint32_t multiplier) {
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (slotOf(keyOf(kUnits[i]), multiplier) == slotOf(keyOf(kUnits[j]), multiplier)) {
        return false;
      }
    }
  }
  return true;
}

// Found when compiling: the first multiplier from 1 up that gives each unit a slot of its own
// (0: none below 256, a bound that keeps the search within what a compiler evaluates).
constexpr std::uint32_t kMultiplier = [] {
  for (std::uint32_t m = 1; m < 256; ++m) {
    if (givesEachUnitASlot(m)) return m;
  }
  return std::uint32_t{0};
}();
static_assert(givesEachUnitASlot(kMultiplier),
              "no multiplier below 256 gives each unit a slot of its own: raise kSlotBits");

// A unit's key and exponent. An empty slot is all 0, and no name's key is 0: it holds the length.
struct Slot {
  std::uint32_t key;
  int exponent;
};

constexpr auto kSlots = [] {
  std::array<Slot, std::size_t{1} << kSlotBits> slots{};
  for (const Unit& u : kUnits) slots[slotOf(keyOf(u), kMultiplier)] = {keyOf(u), u.exponent};
  return slots;
}();

// The exponent of the unit named by the `n` bytes at `name` (followed by a NUL byte), or -1.
int exponentOf(const char* name, std::size_t n) {
  if (n - 1 > 1) return -1;  // neither one byte nor two (n = 0 too): no unit's
  const std::uint32_t key = keyOf(name, n);
  const Slot& slot = kSlots[slotOf(key, kMultiplier)];
  return slot.key == key ? slot.exponent : -1;
}

}  // namespace

bool setKonvert(RunState& s) {
  const int from = exponentOf(s.laiend.c_str(), s.laiend.size());
  const int to = exponentOf(s.tolaiend.c_str(), s.tolaiend.size());
  if (from < 0 || to < 0) return false;
  const int at = from - to + kMaxFactorLog2;  // 2^(from - to)'s place
  s.konvert = kPowersOfTwo[static_cast<std::size_t>(at)];
  return true;
}

}  // namespace konverter
