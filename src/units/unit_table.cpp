#include "units/unit_table.h"

#include <array>
#include <cmath>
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
  // |*from - *to| <= 43, so the factor is exact.
  s.konvert = std::ldexp(1.0, *from - *to);
  return true;
}

}  // namespace konverter
