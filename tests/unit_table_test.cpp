#include "units/unit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "expected_text.h"
#include "test_units.h"

namespace konverter {
namespace {

// What the tests take as the units is tests/units.json, a statement of its own: the program's
// table must be that list, in its order, each unit with the same size.
TEST(UnitTable, IsTheTestsList) {
  const auto inTable = [](const TestUnit& t) {
    return std::find_if(std::begin(kUnits), std::end(kUnits),
                        [&t](const Unit& u) { return u.name == t.name; });
  };
  for (const TestUnit& t : kTestUnits) {
    const auto* const u = inTable(t);
    if (u == std::end(kUnits)) {
      ADD_FAILURE() << "tests/units.json has the unit " << t.name
                    << ", the program's table (kUnits in src/units/unit_table.h) does not";
    } else {
      // Only a found unit is compared, as the end pointer must not be read. A missing one is
      // reported without stopping, so one run names them all.
      EXPECT_EQ(u->exponent, t.exponent)
          << t.name << ": the size in src/units/unit_table.h, and the one in tests/units.json";
    }
  }
  // The other direction: the loop above cannot notice a unit that only the program's table has.
  for (const Unit& u : kUnits) {
    const bool listed = std::any_of(std::begin(kTestUnits), std::end(kTestUnits),
                                    [&u](const TestUnit& t) { return u.name == t.name; });
    EXPECT_TRUE(listed) << "the program's table (src/units/unit_table.h) has the unit " << u.name
                        << ", tests/units.json does not: add it there too, with its size and "
                           "Estonian name (CONTRIBUTING.md, Adding a unit)";
  }
  // Joined names show a different order and also a name listed twice, which both searches above
  // would pass.
  std::string tableOrder, listOrder;
  for (const Unit& u : kUnits) tableOrder += std::string(u.name) + ' ';
  for (const TestUnit& t : kTestUnits) listOrder += std::string(t.name) + ' ';
  EXPECT_EQ(listOrder, tableOrder) << "tests/units.json lists the units in another order than "
                                      "src/units/unit_table.h";
}

// The expected texts that list the units (tests/expected_text.h) list tests/units.json's.
TEST(ExpectedText, ListsTheTestsUnits) {
  constexpr std::size_t kCount = std::size(kTestUnits);
  // Asserted first because the banner pairs entry i with entry i + kCount / 2; with an odd count
  // the last unit would be left out.
  ASSERT_EQ(kCount % 2, 0U) << "tests/units.json: the bit units, then as many byte units";
  std::string banner = "Konvertida saab \n", unknown = "Tundmatu laiend! Kasuta ", help = " ";
  for (std::size_t i = 0; i < kCount / 2; ++i) {
    const std::string bits = kTestUnits[i].name, bytes = kTestUnits[i + kCount / 2].name;
    // Pads the bit name to eight characters so the byte names line up: "Kb" is followed by six
    // spaces. A name longer than eight would make the unsigned difference wrap.
    banner += " " + bits + std::string(8 - bits.size(), ' ') + bytes + "\n";
  }
  for (std::size_t i = 0; i < kCount; ++i) {
    // No separator before the first name, the Latin-1 word for "or" before the last, and commas
    // between the others.
    const std::string separator = i == 0 ? "" : i + 1 == kCount ? " v\xF5i " : ", ";
    unknown += separator + kTestUnits[i].name;
    help += kTestUnits[i].name;
    // The first half closes with the word for bits, the second with the one for bytes. With eight
    // units that is at i = 3 and i = 7.
    help += i + 1 == kCount / 2 ? " (bitid) ja " : i + 1 == kCount ? " (baidid)" : ", ";
  }
  unknown += ".\n\n";
  const std::string expectedBanner = KONVERTER_BANNER;
  // Only the end is compared, so the banner may have other text before its list of units.
  EXPECT_TRUE(expectedBanner.ends_with(banner))
      << "KONVERTER_BANNER in tests/expected_text.h does not end with the units of "
         "tests/units.json:\n"
      << banner;
  EXPECT_EQ(std::string(KONVERTER_UNKNOWN), unknown)
      << "KONVERTER_UNKNOWN in tests/expected_text.h does not list the units of tests/units.json";
  EXPECT_EQ(std::string(KONVERTER_HELP_UNITS), help)
      << "KONVERTER_HELP_UNITS in tests/expected_text.h does not list the units of "
         "tests/units.json";
}

TEST(SetKonvert, EveryOrderedPairIsAnExactPowerOfTwo) {
  for (const TestUnit& from : kTestUnits) {
    for (const TestUnit& to : kTestUnits) {
      RunState s;
      s.laiend = from.name;
      s.tolaiend = to.name;
      ASSERT_TRUE(setKonvert(s)) << s.laiend << " -> " << s.tolaiend;
      // Exact equality is right here: a power of two in this range has no rounding error as a
      // double. KB to B differs by 10 in the exponent, which gives 1024.
      EXPECT_EQ(s.konvert, std::ldexp(1.0, from.exponent - to.exponent))
          << s.laiend << " -> " << s.tolaiend;
    }
  }
}

TEST(SetKonvert, FamiliarFactors) {
  // Factors written out by hand, so a size that is wrong in both lists still fails. TB to b is
  // 2^40 * 8 = 8796093022208, and GB to Mb is 1024 * 8 = 8192.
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
  // Names near a unit's: another case, a byte more or fewer, a NUL or a space after one, and a
  // long name that begins with one.
  const std::string unknown[] = {"kb",  "kB",   "KiB", "KBx",
                                 "K",   "",     "B ",  std::string("B\0", 2),
                                 "bit", "\xF5", "T",   "Kb" + std::string(256, 'x')};
  for (const std::string& name : unknown) {
    RunState from{.konvert = 1024, .laiend = name, .tolaiend = "B", .lopp = ""};
    RunState to{.konvert = 1024, .laiend = "B", .tolaiend = name, .lopp = ""};
    EXPECT_FALSE(setKonvert(from)) << '"' << name << '"';
    EXPECT_FALSE(setKonvert(to)) << '"' << name << '"';
    EXPECT_EQ(from.konvert, 1024);
    EXPECT_EQ(to.konvert, 1024);
  }
}

TEST(SetKonvert, FindsExactlyTheTablesNames) {
  // Each name as the source and as the target, the other one the list's first unit: a unit gives
  // the factor of its size, any other name leaves the factor alone.
  const TestUnit& other = kTestUnits[0];
  const auto check = [&other](const std::string& name) {
    const auto* const u = std::find_if(std::begin(kTestUnits), std::end(kTestUnits),
                                       [&](const TestUnit& unit) { return unit.name == name; });
    const bool known = u != std::end(kTestUnits);
    for (const bool source : {true, false}) {
      RunState s{.konvert = 3, .laiend = other.name, .tolaiend = other.name, .lopp = ""};
      (source ? s.laiend : s.tolaiend) = name;
      EXPECT_EQ(setKonvert(s), known) << '"' << name << '"' << (source ? " from" : " to");
      const int log2 = known ? (source ? 1 : -1) * (u->exponent - other.exponent) : 0;
      EXPECT_EQ(s.konvert, known ? std::ldexp(1.0, log2) : 3)
          << '"' << name << '"' << (source ? " from" : " to");
    }
  };
  // The empty name, every name of one or two bytes (NUL bytes too), the list's names with a third
  // byte before or after them, and long names that begin with each: 300 more bytes, and NULs,
  // 2^16 of them or 2^16 times the name's last byte, whose length, cut short or its bits mixed
  // with the name's bytes, would be taken for the unit's.
  check("");
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) check(std::string{static_cast<char>(a), static_cast<char>(b)});
  }
  for (const TestUnit& u : kTestUnits) {
    for (int c = 0; c < 256; ++c) {
      check(u.name + std::string(1, static_cast<char>(c)));
      check(std::string(1, static_cast<char>(c)) + u.name);
    }
    check(u.name + std::string(300, u.name[0]));
    check(u.name + std::string(65536, '\0'));
    const std::string_view name = u.name;
    check(u.name + std::string(std::size_t{static_cast<unsigned char>(name.back())} << 16, '\0'));
  }
}

}  // namespace
}  // namespace konverter
