#include "dialogue/writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include "bytes/memory.h"
#include "expected_text.h"

namespace konverter {
namespace {

// The text is read while the Writer still lives, so the tests rely on number() having passed its
// output on by the time it returns.
std::string general(double x) {
  MemorySink buf;
  Writer w(buf);
  w.number(x);
  return buf.str();
}

std::string fixedNumber(double x) {
  MemorySink buf;
  Writer w(buf);
  w.useFixed();
  w.number(x);
  return buf.str();
}

// Without useFixed(): a product is in fixed notation all the same.
std::string fixed(double x, double factor = 1) {
  MemorySink buf;
  Writer w(buf);
  w.product(x, factor);
  return buf.str();
}

// All 309 integer digits of DBL_MAX, the longest integer part a finite double can have.
const std::string kDblMax =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368";

// A console that types in Latin-1, as a Windows console in code page 1252 types the Estonian
// letters: what it typed in UTF-8.
std::string latin1ToUtf8(std::string_view typed) { return inUtf8(std::string(typed)); }

TEST(Writer, OwnTextsInUtf8WhereAskedAndTypedWordsAsTyped) {
  const struct {
    TextForm form;
    Writer::TypedToUtf8 typed;
    const char* text;
    const char* echo;
    const char* out;
  } rows[] = {
      {TextForm::Latin1, nullptr, "Y v\xF5i N!", "k\xF5", "Y v\xF5i N!k\xF5"},
      {TextForm::Utf8, nullptr, "Y v\xF5i N!", "k\xF5", "Y v\xC3\xB5i N!k\xF5"},
      {TextForm::Utf8, nullptr, "\x80\xA0\xFF", "\xC3\xB5", "\xC2\x80\xC2\xA0\xC3\xBF\xC3\xB5"},
      {TextForm::Utf8, nullptr, "", "", ""},
      // A typed word reaches a UTF-8 output in UTF-8, and an 8-bit one as it was typed.
      {TextForm::Utf8, latin1ToUtf8, "v\xF5i ", "k\xF5", "v\xC3\xB5i k\xC3\xB5"},
      {TextForm::Latin1, latin1ToUtf8, "v\xF5i ", "k\xF5", "v\xF5i k\xF5"},
  };
  for (const auto& r : rows) {
    MemorySink buf;
    Writer w(buf, r.form, r.typed);
    w.text(r.text);
    w.echo(r.echo);
    EXPECT_EQ(buf.str(), r.out) << r.text;
  }
}

TEST(Writer, GeneralNotationHasSixSignificantDigits) {
  // The exponent form starts at a decimal exponent of 6 or below -4: 123456 stays plain while
  // 1234567 is rounded to 1.23457e+06, and 0.0001 stays plain while 0.00001 becomes 1e-05.
  // Trailing zeros are dropped, so 2^53 gives 9.0072e+15.
  const struct {
    double x;
    const char* text;
  } rows[] = {
      {5, "5"},
      {1.5, "1.5"},
      {0, "0"},
      {-0.0, "-0"},
      {123456, "123456"},
      {1234567, "1.23457e+06"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e50, "1e+50"},
      {1e-310, "1e-310"},
      {-2.5, "-2.5"},
      {0x1p53, "9.0072e+15"},
      {0x1p64, "1.84467e+19"},
      {DBL_MAX, "1.79769e+308"},
      {0x1p-1074, "4.94066e-324"},
  };
  for (const auto& r : rows) EXPECT_EQ(general(r.x), r.text);
}

TEST(Writer, FixedNotationHasTwoDecimalsAndEveryIntegerDigit) {
  // A minus sign stays even when the digits round to zero, as in -1 * 2^-43. The products 0.125
  // and 0.375 are both exact ties, and the even last digit makes them 0.12 and 0.38.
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
      {0x1p53, 1, "9007199254740992.00"},
      {4503599627370495.5, 1, "4503599627370495.50"},
      {0x1p64, 1, "18446744073709551616.00"},
      {0x1p-1074, 1, "0.00"},
      {392.5742908, 0x1p43, "3453119980004134.50"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(fixed(r.x, r.factor), r.text) << r.x << " * " << r.factor;
    // number() takes no factor, so only these rows can check that it agrees with product().
    if (r.factor == 1) {
      EXPECT_EQ(fixedNumber(r.x), r.text) << r.x;
    }
  }
  EXPECT_EQ(fixed(DBL_MAX), kDblMax + ".00");
  EXPECT_EQ(fixedNumber(DBL_MAX), kDblMax + ".00");
}

TEST(Writer, ProductPastTheDoubleRangeIsWrittenExactly) {
  // 1e295 * 2^43 is about 8.8e307, still below DBL_MAX, and scaling by a power of two does not
  // round here. Both calls therefore stand for the same value.
  EXPECT_EQ(fixed(1e295, 0x1p43), fixed(1e295 * 0x1p43)) << "a finite product changed";
  // About 8.8e312, which as a double would be infinity. The text must still have all 313 integer
  // digits.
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
  // The negative text without its minus sign: the sign must not change the digits.
  EXPECT_EQ(fixed(DBL_MAX, 0x1p43), fixed(-DBL_MAX, 0x1p43).substr(1));
  // The smallest step past the range, by one binary exponent.
  EXPECT_EQ(fixed(DBL_MAX, 2),
            "35953862697246314162905484746340871359614113505168999319783495360631452156005707752117"
            "91172655337563430809179070287649284686426537789283655369350934070750339720998211531025"
            "64152490980180778657888151737016910267884609166473806445896331617118664246696549595652"
            "408289446337476354361838599762500808052368249716736.00");
}

TEST(Writer, TextsAndNumbersMeetingAFullBufferArriveWhole) {
  const std::string past = fixed(1e300, 0x1p43);
  // The whole text is about 700 bytes, so rooms up to 401 fill up on the way, while 1000 and
  // 100000 hold all of it.
  const std::string expected = "Sisesta kogus (arv):            5KB\n12345.67 on sama, mis " +
                               std::string("12641966.08") + past + "-0.00" + kDblMax + ".00" + "k";
  for (const std::size_t room : {1, 2, 3, 5, 8, 13, 21, 34, 55, 399, 400, 401, 1000, 100000}) {
    // A sink whose buffer holds only `room` bytes, so that texts and numbers meet a full buffer
    // at every place; a write past it shows under the address sanitizer.
    MemorySink buf(room);
    Writer w(buf);
    w.text("Sisesta kogus (arv):            ");
    w.number(5);
    w.echo("KB");
    w.text("\n");
    // Changes number() from here on: the 5 above is written as "5", but 12345.67 keeps both
    // decimals, where six significant digits would give 12345.7.
    w.useFixed();
    w.number(12345.67);
    w.text(" on sama, mis ");
    w.product(12345.67, 1024);
    w.product(1e300, 0x1p43);
    w.number(-0.0);
    w.number(DBL_MAX);
    w.echo("k");
    EXPECT_EQ(buf.str(), expected) << "room " << room;
  }
}

TEST(Writer, ANumberWrittenAgainIsWrittenAsBefore) {
  // The writer keeps the last number's text: each number, after itself and after others, of
  // every size of text, written alone and in a line.
  const double numbers[] = {5,     5,     1e20, 1e20, 0x1p125, 0x1p125, 0x1p126, 0x1p126,
                            1e300, 1e300, -0.0, 0.0,  -0.0,    12.345,  1e20,    5};
  // The list has repeats side by side, returns to 1e20 and 5 at the end, and puts -0.0 next to
  // 0.0. Those two compare equal but differ in text, so a kept text chosen by == alone would give
  // the wrong sign.
  MemorySink alone;
  MemorySink inLine;
  Writer one(alone);
  Writer all(inLine);
  one.useFixed();
  all.useFixed();
  std::string expected;
  for (const double x : numbers) {
    // fixedNumber() uses a new Writer, so no kept text can reach the expected string.
    expected += fixedNumber(x) + " ";
    one.number(x);
    one.text(" ");
    all.line(Writer::Number{x}, std::string_view(" "));
  }
  EXPECT_EQ(alone.str(), expected);
  EXPECT_EQ(inLine.str(), expected);
}

TEST(Writer, ANumberWrittenAgainAfterADrainIsWrittenAsBefore) {
  // The writer keeps the last number's text: it holds once the sink's buffer has been drained and
  // written over, alone or in a line.
  MemorySink buf;
  Writer w(buf);
  w.useFixed();
  w.number(12345.67);
  buf.drain();
  w.text("written over");
  w.number(12345.67);
  buf.drain();
  w.text("written over");
  w.line(Writer::Number{12345.67}, std::string_view("."));
  EXPECT_EQ(buf.str(), "12345.67written over12345.67written over12345.67.");
}

TEST(Writer, ALineWritesWhatItsPiecesWriteOneByOne) {
  // In both forms, with a buffer of any room: the line in one stretch or piece by piece.
  for (const TextForm form : {TextForm::Latin1, TextForm::Utf8}) {
    for (const std::size_t room : {1, 2, 3, 5, 8, 13, 21, 34, 55, 399, 400, 401, 1000, 100000}) {
      MemorySink byPiece(room);
      MemorySink byLine(room);
      Writer one(byPiece, form);
      Writer all(byLine, form);
      // Both need the same notation, since number() and Writer::Number depend on it.
      for (Writer* w : {&one, &all}) w->useFixed();
      // The repeated 12345.67 meets the kept text, and 1e300 makes the product pass the double
      // range inside a line.
      for (const double x : {12345.67, 12345.67, 1e300, -0.0}) {
        one.number(x);
        one.echo("k\xF5");
        one.text(" v\xF5i ");
        one.product(x, 0x1p43);
        one.echo("B");
        // An empty piece must add nothing and leave its neighbours whole.
        one.echo("");
        one.echo("KiB");
        all.line(Writer::Number{x}, Writer::Echo{"k\xF5"}, std::string_view(" v\xF5i "),
                 Writer::Product{x, 0x1p43}, Writer::Echo{"B"}, Writer::Echo{""},
                 Writer::Echo{"KiB"});
      }
      // This compares the two routes only; the tests above check the texts themselves.
      EXPECT_EQ(byLine.str(), byPiece.str()) << "room " << room;
    }
  }
}

}  // namespace
}  // namespace konverter
