#include "units/unit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace konverter {
namespace {

const char* const kNames[10] = {"b", "Kb", "Mb", "Gb", "Tb", "B", "KB", "MB", "GB", "TB"};

// log2 of the factor: how many target units (columns) make one source unit (rows).
const int kLog2Factor[10][10] = {
    //  b   Kb   Mb   Gb   Tb    B   KB   MB   GB   TB
    {0, -10, -20, -30, -40, -3, -13, -23, -33, -43},  // b
    {10, 0, -10, -20, -30, 7, -3, -13, -23, -33},     // Kb
    {20, 10, 0, -10, -20, 17, 7, -3, -13, -23},       // Mb
    {30, 20, 10, 0, -10, 27, 17, 7, -3, -13},         // Gb
    {40, 30, 20, 10, 0, 37, 27, 17, 7, -3},           // Tb
    {3, -7, -17, -27, -37, 0, -10, -20, -30, -40},    // B
    {13, 3, -7, -17, -27, 10, 0, -10, -20, -30},      // KB
    {23, 13, 3, -7, -17, 20, 10, 0, -10, -20},        // MB
    {33, 23, 13, 3, -7, 30, 20, 10, 0, -10},          // GB
    {43, 33, 23, 13, 3, 40, 30, 20, 10, 0},           // TB
};

TEST(SetKonvert, EveryOrderedPairIsAnExactPowerOfTwo) {
  for (int from = 0; from < 10; ++from) {
    for (int to = 0; to < 10; ++to) {
      RunState s;
      s.laiend = kNames[from];
      s.tolaiend = kNames[to];
      ASSERT_TRUE(setKonvert(s)) << s.laiend << " -> " << s.tolaiend;
      EXPECT_EQ(s.konvert, std::ldexp(1.0, kLog2Factor[from][to]))
          << s.laiend << " -> " << s.tolaiend;
    }
  }
}

TEST(SetKonvert, FamiliarFactors) {
  const struct {
    const char* from;
    const char* to;
    double factor;
  } rows[] = {
      {"KB", "B", 1024},
      {"B", "KB", 1.0 / 1024},
      {"b", "B", 0.125},
      {"Tb", "TB", 0.125},
      {"TB", "b", 8796093022208.0},
      {"GB", "Mb", 8192},
      {"B", "Kb", 1.0 / 128},
      {"b", "TB", 1.0 / 8796093022208.0},
  };
  for (const auto& r : rows) {
    RunState s;
    s.laiend = r.from;
    s.tolaiend = r.to;
    ASSERT_TRUE(setKonvert(s));
    EXPECT_EQ(s.konvert, r.factor) << r.from << " -> " << r.to;
  }
}

TEST(SetKonvert, UnknownNameLeavesFactorAlone) {
  // The last is 258 bytes long: its length in a key's top byte would wrap to 2, as Kb's.
  const std::string unknown[] = {
      "kb", "kB", "KiB", "KBx", "K", "", "B ", "bit", "\xF5", "T", "Kb" + std::string(256, 'x')};
  for (const std::string& name : unknown) {
    RunState from{.konvert = 1024, .laiend = name, .tolaiend = "B", .lopp = ""};
    RunState to{.konvert = 1024, .laiend = "B", .tolaiend = name, .lopp = ""};
    EXPECT_FALSE(setKonvert(from)) << '"' << name << '"';
    EXPECT_FALSE(setKonvert(to)) << '"' << name << '"';
    EXPECT_EQ(from.konvert, 1024);
    EXPECT_EQ(to.konvert, 1024);
  }
  EXPECT_EQ(unitExponent(std::string("B\0", 2)), std::nullopt);
}

TEST(UnitExponent, FindsExactlyTheTablesNames) {
  // Every name of one or two bytes, and the table's names with a third byte.
  const auto check = [&](const std::string& name) {
    const auto* const u = std::find_if(std::begin(kUnits), std::end(kUnits),
                                       [&](const Unit& unit) { return unit.name == name; });
    const std::optional<int> expected =
        u == std::end(kUnits) ? std::nullopt : std::optional<int>(u->exponent);
    EXPECT_EQ(unitExponent(name), expected) << '"' << name << '"';
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) check(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  for (const Unit& u : kUnits) {
    for (int c = 0; c < 256; ++c) check(std::string(u.name) + static_cast<char>(c));
  }
}

}  // namespace
}  // namespace konverter
