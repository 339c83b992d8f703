#include "dialogue/writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

namespace konverter {
namespace {

std::string general(double x) {
  std::stringbuf buf;
  Writer w(buf);
  w.number(x);
  return buf.str();
}

std::string fixed(double x, double factor = 1) {
  std::stringbuf buf;
  Writer w(buf);
  w.useFixed();
  w.product(x, factor);
  return buf.str();
}

TEST(Writer, GeneralNotationHasSixSignificantDigits) {
  const struct {
    double x;
    const char* text;
  } rows[] = {
      {5, "5"},           {1.5, "1.5"},       {0, "0"},
      {-0.0, "-0"},       {123456, "123456"}, {1234567, "1.23457e+06"},
      {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1e50, "1e+50"},
      {1e-310, "1e-310"}, {-2.5, "-2.5"},
  };
  for (const auto& r : rows) EXPECT_EQ(general(r.x), r.text);
}

TEST(Writer, FixedNotationHasTwoDecimalsAndEveryIntegerDigit) {
  const struct {
    double x;
    double factor;
    const char* text;
  } rows[] = {
      {5, 1, "5.00"},
      {5, 1024, "5120.00"},
      {1, 0.125, "0.12"},  // halfway values round to even on the exact binary value
      {3, 0.125, "0.38"},
      {0.005, 1, "0.01"},  // the double just above 0.005
      {-0.0, 8, "-0.00"},
      {-1, 0x1p-43, "-0.00"},
      {1e-300, 0x1p-43, "0.00"},
      {1e50, 1, "100000000000000007629769841091887003294964970946560.00"},
  };
  for (const auto& r : rows) EXPECT_EQ(fixed(r.x, r.factor), r.text) << r.x << " * " << r.factor;
}

TEST(Writer, ProductPastTheDoubleRangeIsWrittenExactly) {
  EXPECT_EQ(fixed(1e295, 0x1p43), fixed(1e295 * 0x1p43)) << "a finite product changed";
  EXPECT_EQ(fixed(1e300, 0x1p43),
            "8796093022208000461836755313507530266267400038234249234691258486845845215385138445616"
            "8039597692373915663665171499113392857420565864307918742995692469766046246270073944568"
            "2989940509780408043278756923873800591972204355994079119148478913186113289710004723256"
            "0697144759437006271739183573120771096734383619962075873280.00");
  EXPECT_EQ(fixed(-DBL_MAX, 0x1p43),
            "-158126760396336403032289969484350359713470128829166365728272750975467328429090001699"
            "5124281357943225833026660651365697432621669948918935699361658579208286705590535893299"
            "2251104959392940149027875270493556461795323197393630687419655769474067409476513445443"
            "06553976204094793121711265181426084223321864698969991313801078636544.00");
}

}  // namespace
}  // namespace konverter
