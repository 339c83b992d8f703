#include "units/unit_table.h"

#include <algorithm>

namespace konverter {

std::optional<int> unitExponent(std::string_view name) {
  // Names are a byte or two: compared in place, without a call to compare them.
  const auto* const u = std::find_if(std::begin(kUnits), std::end(kUnits), [name](const Unit& u) {
    return u.name.size() == name.size() && std::equal(u.name.begin(), u.name.end(), name.begin());
  });
  if (u == std::end(kUnits)) return std::nullopt;
  return u->exponent;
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
