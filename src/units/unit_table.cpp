#include "units/unit_table.h"

#include <array>
#include <utility>

namespace konverter {

namespace {

// Each prefix step is 2^10 and a byte is 2^3 bits.
constexpr std::array<std::pair<std::string_view, int>, 10> kUnits{{
    {"b", 0},
    {"Kb", 10},
    {"Mb", 20},
    {"Gb", 30},
    {"Tb", 40},
    {"B", 3},
    {"KB", 13},
    {"MB", 23},
    {"GB", 33},
    {"TB", 43},
}};

}  // namespace

std::optional<int> unitExponent(std::string_view name) {
  for (const auto& [unit, exponent] : kUnits) {
    if (unit == name) return exponent;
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
