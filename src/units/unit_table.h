#pragma once

#include <optional>
#include <string_view>

#include "run_state.h"

namespace konverter {

// Size of the unit `name` as a power of two in bits (b = 0, B = 3, KB = 13, ...), or nothing
// when `name` is not exactly one of b, Kb, Mb, Gb, Tb, B, KB, MB, GB, TB (case-sensitive).
std::optional<int> unitExponent(std::string_view name);

// Sets s.konvert to the number of `tolaiend` units in one `laiend` unit, an exact power of two,
// and returns true. When either name is not a unit, leaves s.konvert as it is and returns false.
bool setKonvert(RunState& s);

}  // namespace konverter
