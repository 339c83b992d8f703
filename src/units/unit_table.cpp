#include "units/unit_table.h"

#include <algorithm>

namespace konverter {

std::optional<int> unitExponent(std::string_view name) {
  // Names are a byte or two: compared in place, without a call to compare them.
  for (const Unit& u : kUnits) {
    if (u.name.size() == name.size() && std::equal(u.name.begin(), u.name.end(), name.begin())) {
      return u.exponent;
    }
  }
  return std::nullopt;
}

bool setKonvert(RunState& s) {
  const auto from = unitExponent(s.laiend);
  const auto to = unitExponent(s.tolaiend);
  if (!from || !to) return false;
  // Sizes in bits, powers of two up to 2^43: exact as doubles, and so is their quotient.
  s.konvert = static_cast<double>(1ULL << *from) / static_cast<double>(1ULL << *to);
  return true;
}

}  // namespace konverter
