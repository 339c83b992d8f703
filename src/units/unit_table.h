#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "state/run_state.h"

namespace konverter {

// A unit: its name, as typed, and its size in bits as a power of two.
struct Unit {
  std::string_view name;
  int exponent;
};

// The units, the one list of them: the bit units, then the byte units, bare and with the same
// prefixes in the same order (the banner pairs them by row). Each prefix step is 2^10 and a byte
// is 2^3 bits. (The banner, the unknown-unit message and the help list them too: they are
// checked against this table when compiling, see cycle.cpp and options.cpp. The tests have their
// own list, tests/units.json: CONTRIBUTING.md, Adding a unit.)
inline constexpr Unit kUnits[] = {
    {"b", 0}, {"Kb", 10}, {"Mb", 20}, {"Gb", 30}, {"Tb", 40},
    {"B", 3}, {"KB", 13}, {"MB", 23}, {"GB", 33}, {"TB", 43},
};
inline constexpr std::size_t kUnitCount = std::size(kUnits);

// Sets s.konvert to the number of `tolaiend` units in one `laiend` unit, an exact power of two,
// and returns true. When either name is not exactly one of the table's names (case-sensitive,
// every byte), leaves s.konvert as it is and returns false.
bool setKonvert(RunState& s);

}  // namespace konverter
