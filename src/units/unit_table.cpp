#include "units/unit_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace konverter {

namespace {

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

// The table's names by a multiplicative hash of their keys: a unit is looked up with one
// multiplication and one comparison, whatever the table's length.
constexpr std::size_t kSlotBits = 5;
constexpr std::size_t slotOf(std::uint32_t key) {
  return static_cast<std::uint32_t>(key * 0x85EBCA6Bu) >> (32 - kSlotBits);
}

struct Slot {
  std::uint32_t key;  // 0: no unit
  int exponent;
};

constexpr auto kSlots = [] {
  std::array<Slot, std::size_t{1} << kSlotBits> slots{};
  for (const Unit& u : kUnits) slots[slotOf(keyOf(u.name))] = {keyOf(u.name), u.exponent};
  return slots;
}();

constexpr bool everyUnitHasASlot() {
  return std::all_of(std::begin(kUnits), std::end(kUnits), [](const Unit& u) {
    const std::uint32_t key = keyOf(u.name);
    return key != 0 && kSlots[slotOf(key)].key == key && kSlots[slotOf(key)].exponent == u.exponent;
  });
}
static_assert(everyUnitHasASlot(),
              "a unit's name is longer than three bytes, or two units share a slot: another "
              "multiplier in slotOf, or more slots");

// The exponent of the unit whose name has the key `key`, or -1.
int exponentOf(std::uint32_t key) {
  const Slot& slot = kSlots[slotOf(key)];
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
