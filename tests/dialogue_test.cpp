// End-to-end: standard input bytes in, exact standard output bytes and exit status out.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>

#include "expected_text.h"
#include "run_konverter.h"
#include "test_locale.h"

namespace {

// The doubles nearest 1e295 and 1e300, and those times 2^43, with two decimals.
const std::string k1e295 =
    "99999999999999998134867772062300415778155607198205813300984837204468478832795008"
    "39884297726782854580737362697004022581572770293687044935910015528960168049498887"
    "20722394020468419889626445633965848788795148458000490275852110041446449098396261"
    "3190835886243290260424727924570510530141380583845003264.00";
const std::string k1e295InBits =
    "87960930222079998359412342434193973308289172298816749159385432142863602001863232"
    "17307154669662106361403548538659355477667950726247664283364543016086745632616822"
    "73145233369648705131876661996463166940929305368694156346726570221692048058970240"
    "69921460916875485118381116427731553429464784617274726301477384486912.00";
const std::string k1e300 =
    "10000000000000000525047602552044202487044685811081591549158541155118024579889081"
    "95786371375080447864043704443832883878176942523235360430575644792184786706982848"
    "38720092657580373783023379478809005936895323497079994508111903896764088007465274"
    "2780142494579258788820056842838115669472196386865459400540160.00";
const std::string k1e300InBits =
    "87960930222080004618367553135075302662674000382342492346912584868458452153851384"
    "45616803959769237391566366517149911339285742056586430791874299569246976604624627"
    "00739445682989940509780408043278756923873800591972204355994079119148478913186113"
    "2897100047232560697144759437006271739183573120771096734383619962075873280.00";

// The largest double, and that times 2^43, with two decimals.
const std::string kDblMax =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368.00";
const std::string kDblMaxInBits =
    "15812676039633640303228996948435035971347012882916636572827275097546732842909000169951242"
    "81357943225833026660651365697432621669948918935699361658579208286705590535893299225110495"
    "93929401490278752704935564617953231973936306874196557694740674094765134454430655397620409"
    "4793121711265181426084223321864698969991313801078636544.00";

// The binary under test is built with AddressSanitizer (preset sanitize), as these tests are.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string result(const std::string& from, const std::string& to) {
  return from + kSame + to + kResultEnd;
}

// One cycle's output from the quantity prompt to the question.
std::string cycle(const std::string& echo, const std::string& resultLine) {
  return kAskQuantity + kAskUnit + kEcho + echo + kEchoEnd + kAskUnit + resultLine + kQuestion;
}

std::string printable(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c == '\n') {
      r += "\\n\n";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      r += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// Compares output bytes. Short texts are shown whole (a line diff); of long ones, only where
// they first differ, so that a runaway output fails fast instead of being diffed.
void expectBytes(const std::string& actual, const std::string& expected, const std::string& name) {
  if (actual.size() + expected.size() < 20000) {
    EXPECT_EQ(printable(actual), printable(expected)) << name << whereUnitsDiffer(actual, expected);
  } else if (actual != expected) {
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(diff.first - actual.begin());
    const std::size_t from = at < 200 ? 0 : at - 200;
    ADD_FAILURE() << name << whereUnitsDiffer(actual, expected) << ": " << actual.size()
                  << " bytes instead of " << expected.size() << ", first different at byte " << at
                  << "\nactual:\n"
                  << printable(actual.substr(from, 400)) << "\nexpected:\n"
                  << printable(expected.substr(from, 400));
  }
}

// The Windows build writes each line end as CR LF, as its text streams do.
std::string lineEnds(const std::string& s) {
  if (!windowsBuild()) return s;
  std::string r;
  for (char c : s) r += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return r;
}

// Drops what Wine itself reports ("wine: ...", "0024:fixme:..."); konverter writes no stderr.
std::string ownStderr(const std::string& err) {
  if (!windowsBuild()) return err;
  static const std::regex wineLine("^(wine|[0-9a-f]{4}:(err|fixme|warn)|err:|fixme:).*\n?",
                                   std::regex::multiline);
  return std::regex_replace(err, wineLine, "");
}

void expectRun(const std::string& name, const std::string& input, const std::string& expected,
               int status, const RunOptions& options = {}) {
  const std::string out = lineEnds(expected);
  const KonverterRun run = runKonverter(input, options);
  expectBytes(run.out, out, name);
  // All of standard error, including what an emulator said, tells why a run went wrong.
  EXPECT_EQ(run.status, status) << name << ", signal " << run.signal << ", standard error:\n"
                                << run.err;
  EXPECT_EQ(ownStderr(run.err), "") << name;
}

TEST(Dialogue, WorkedExampleByteForByte) {
  expectRun("5 KB B N", "5\nKB\nB\nN\n",
            kBanner + kAskQuantity + kAskUnit + kEcho + "5KB" + kEchoEnd + kAskUnit + "5.00KB" +
                kSame + "5120.00B" + kResultEnd + kQuestion,
            1);
}

TEST(Dialogue, Answers) {
  const std::string first = kBanner + cycle("5KB", result("5.00KB", "5120.00B"));
  const std::string again = cycle("5.00KB", result("5.00KB", "5120.00B"));
  const struct {
    const char* answer;
    std::string out;
    int status;
  } rows[] = {
      {"N", first, 1},
      {"n", first, 1},
      {"Y\n5 KB B\nN", first + again, 1},
      {"y\n5 KB B\nn", first + again, 1},
      {"y\n5 KB B\nmaybe", first + again + kReprimand, 0},
      {"yes", first + kReprimand, 0},
      {"Yes", first + kReprimand, 0},
      {"YY", first + kReprimand, 0},
      {"no", first + kReprimand, 0},
      {"N.", first + kReprimand, 0},
      {"\xF5", first + kReprimand, 0},
      {"", first + kReprimand, 0},  // the input ends before an answer
  };
  for (const auto& r : rows) {
    expectRun(std::string("answer ") + r.answer, std::string("5 KB B\n") + r.answer + "\n", r.out,
              r.status);
  }
}

TEST(Dialogue, Conversions) {
  const struct {
    const char* input;
    std::string out;
    int status;
  } rows[] = {
      {"1\nKb\nB\nN\n", kBanner + cycle("1Kb", result("1.00Kb", "128.00B")), 1},
      {"5 KB B\nN\n", kBanner + cycle("5KB", result("5.00KB", "5120.00B")), 1},
      {"5KB B N", kBanner + cycle("5KB", result("5.00KB", "5120.00B")), 1},
      {"5\r\nKB\r\nB\r\nN\r\n", kBanner + cycle("5KB", result("5.00KB", "5120.00B")), 1},
      {"\t 2.5\v\fTb \r TB\r\nn", kBanner + cycle("2.5Tb", result("2.50Tb", "0.31TB")), 1},
      {"1 b B n", kBanner + cycle("1b", result("1.00b", "0.12B")), 1},
      {"-3 B B n", kBanner + cycle("-3B", result("-3.00B", "-3.00B")), 1},
      {"-1 b TB n", kBanner + cycle("-1b", result("-1.00b", "-0.00TB")), 1},
      {"1 Kb B y 1024 Kb KB N",
       kBanner + cycle("1Kb", result("1.00Kb", "128.00B")) +
           cycle("1024.00Kb", result("1024.00Kb", "128.00KB")),
       1},
      {"1e-310 B B n", kBanner + cycle("1e-310B", result("0.00B", "0.00B")), 1},
      {"0e999999 KB B n", kBanner + cycle("0KB", result("0.00KB", "0.00B")), 1},
      {"1e50 B B n",
       kBanner + cycle("1e+50B", result("100000000000000007629769841091887003294964970946560.00B",
                                        "100000000000000007629769841091887003294964970946560.00B")),
       1},
      {"1e295 TB b n", kBanner + cycle("1e+295TB", result(k1e295 + "TB", k1e295InBits + "b")), 1},
      // Past the double range the product is still written exactly.
      {"1e300 TB b n", kBanner + cycle("1e+300TB", result(k1e300 + "TB", k1e300InBits + "b")), 1},
      {"-1e300 TB b n",
       kBanner + cycle("-1e+300TB", result("-" + k1e300 + "TB", "-" + k1e300InBits + "b")), 1},
      {"1.7976931348623157e308 TB b n",
       kBanner + cycle("1.79769e+308TB", result(kDblMax + "TB", kDblMaxInBits + "b")), 1},
  };
  for (const auto& r : rows) expectRun(r.input, r.input, r.out, r.status);
}

TEST(Dialogue, UnknownUnits) {
  const std::string known = cycle("1MB", result("1.00MB", "1024.00KB"));
  const struct {
    const char* input;
    std::string out;
    int status;
  } rows[] = {
      {"5 kb B n", kBanner + cycle("5kb", kUnknown), 1},
      {"5 B kB n", kBanner + cycle("5B", kUnknown), 1},
      {"5 KiB K n", kBanner + cycle("5KiB", kUnknown), 1},
      {"1 MB KB y 5 MB XB n", kBanner + known + cycle("5.00MB", kUnknown), 1},
      {"1 MB KB y 5 kb B y 2 MB KB n",
       kBanner + known + cycle("5.00kb", kUnknown) + cycle("2.00MB", result("2.00MB", "2048.00KB")),
       1},
      // A comma is no decimal point: 1 is read and ",5" becomes the unit.
      {"1,5 KB n", kBanner + cycle("1,5", kUnknown), 1},
  };
  for (const auto& r : rows) expectRun(r.input, r.input, r.out, r.status);
}

TEST(Dialogue, FailedReads) {
  const std::string first = kBanner + cycle("5KB", result("5.00KB", "5120.00B"));
  const struct {
    const char* name;
    std::string input;
    std::string out;
  } rows[] = {
      {"empty input", "", kBanner + cycle("0", kUnknown) + kReprimand},
      {"only whitespace", " \r\n\t", kBanner + cycle("0", kUnknown) + kReprimand},
      {"quantity then end", "5", kBanner + cycle("5", kUnknown) + kReprimand},
      {"source unit then end", "5 KB", kBanner + cycle("5KB", kUnknown) + kReprimand},
      {"both units then end", "5 KB B", first + kReprimand},
      {"not a number", "abc KB B Y", kBanner + cycle("0", kUnknown) + kReprimand},
      {"lone sign", "- 5 KB B Y", kBanner + cycle("0", kUnknown) + kReprimand},
      {"overflow", "1e400 KB B Y", kBanner + cycle("0", kUnknown) + kReprimand},
      {"underflow", "1e-400 KB B Y", kBanner + cycle("0", kUnknown) + kReprimand},
      {"infinity word", "inf KB B Y", kBanner + cycle("0", kUnknown) + kReprimand},
      // In a later cycle the stale Y must not start another cycle.
      {"end after yes", "5 KB B Y", first + cycle("5.00KB", kUnknown) + kReprimand},
      {"quantity after yes", "5 KB B y 7", first + cycle("7.00KB", kUnknown) + kReprimand},
      {"one unit after yes", "5 KB B y 7 MB", first + cycle("7.00MB", kUnknown) + kReprimand},
      {"units after yes", "5 KB B y 7 MB KB",
       first + cycle("7.00MB", result("7.00MB", "7168.00KB")) + kReprimand},
      {"bad number after yes", "5 KB B y x MB KB Y",
       first + cycle("5.00KB", kUnknown) + kReprimand},
  };
  for (const auto& r : rows) expectRun(r.name, r.input, r.out, 0);
}

TEST(Dialogue, ArgumentsAreIgnored) {
  // All but --help and --version as the first; those two, too, in a later place.
  expectRun("arguments", "1.5 KB B N", kBanner + cycle("1.5KB", result("1.50KB", "1536.00B")), 1,
            {.args = {"-v", "--help", "--version", "5"}});
  expectRun("--HELP", "1.5 KB B N", kBanner + cycle("1.5KB", result("1.50KB", "1536.00B")), 1,
            {.args = {"--HELP"}});
}

TEST(Options, HelpAndVersionAnswerWithoutReadingTheInput) {
  const struct {
    const char* option;
    std::string first, last;  // the first and the last line
  } rows[] = {
      {"--version", "konverter " KONVERTER_VERSION "\n",
       "Litsents: MIT <https://opensource.org/licenses/MIT>\n"},
      {"--help", "Kasutamine: konverter [--help | --version]\n", "Vaata ka: man konverter\n"},
  };
  for (const auto& r : rows) {
    // Standard input stays open: an answer that waited for it would run into the time limit.
    const KonverterRun run =
        runKonverter("5 KB B n", {.args = {r.option, "--ignored"}, .inputStaysOpen = true});
    EXPECT_EQ(run.status, 0) << r.option;
    EXPECT_EQ(ownStderr(run.err), "") << r.option;
    const std::string first = lineEnds(r.first), last = lineEnds(r.last);
    EXPECT_EQ(run.out.substr(0, first.size()), first) << r.option;
    ASSERT_GE(run.out.size(), last.size()) << r.option;
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << r.option;
  }
  const KonverterRun help = runKonverter("", {.args = {"--help"}});
  for (const char* line :
       {KONVERTER_HELP_UNITS, "\n  0  ", "\n  1  ", "\n  2  ", "  --help  ", "  --version  "}) {
    EXPECT_NE(help.out.find(line), std::string::npos)
        << line
        << (line == std::string(KONVERTER_HELP_UNITS)
                ? "\n(KONVERTER_HELP_UNITS of tests/expected_text.h)"
                : "");
  }
  // Three lines, the first with the version.
  const KonverterRun version = runKonverter("", {.args = {"--version"}});
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 3);
}

TEST(Options, AnswersFollowTheLocalesCharacterSetInPipesAndFiles) {
  // Only a person reads them: the 8-bit text in UTF-8 wherever the locale uses UTF-8, judged by
  // its character set (not its name). Windows pipes and files keep the 8-bit text.
  const TestLocale latin1("et_EE", "ISO-8859-1");
  struct Locale {
    std::string name;
    std::vector<std::string> env;
    bool utf8;
  };
  std::vector<Locale> locales = {
      {"LANG=C.UTF-8", {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, true},
      {"LC_CTYPE=C.utf8", {"LC_ALL=", "LC_CTYPE=C.utf8", "LANG=C"}, true},
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8", "LC_CTYPE=C", "LANG=C"}, true},
      {"LC_ALL=C", {"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, false},
      {"LANG=C", {"LC_ALL=", "LC_CTYPE=", "LANG=C"}, false},
      {"no locale", {"LC_ALL=", "LC_CTYPE=", "LANG="}, false},
      {"a UTF-8 locale that is not installed", {"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.UTF-8"}, false},
  };
  if (latin1.built()) locales.push_back({"et_EE.ISO-8859-1", latin1.env(), false});
  for (const char* option : {"--help", "--version"}) {
    const std::string text = runKonverter("", {.env = {"LC_ALL=C"}, .args = {option}}).out;
    if (std::string(option) == "--help") {
      ASSERT_NE(text.find("\xFChikut"), std::string::npos) << "no 8-bit text to compare with";
    }
    for (const Locale& l : locales) {
      for (const Output output : {Output::File, Output::SmallPipe}) {
        const std::string name =
            std::string(option) + ", " + l.name + (output == Output::File ? ", file" : ", pipe");
        const KonverterRun run =
            runKonverter("", {.env = l.env, .args = {option}, .output = output});
        EXPECT_EQ(run.status, 0) << name;
        expectBytes(run.out, l.utf8 && !windowsBuild() ? inUtf8(text) : text, name);
      }
    }
  }
}

TEST(Options, AnAnswerThatCannotBeWrittenIsAnError) {
  for (const char* option : {"--help", "--version"}) {
    const KonverterRun run = runKonverter("", {.args = {option}, .output = Output::DevFull});
    EXPECT_EQ(run.status, 2) << option << ", standard error:\n" << run.err;
    EXPECT_EQ(ownStderr(run.err), lineEnds("konverter: write error: No space left on device\n"))
        << option;
  }
}

TEST(Dialogue, DecimalPointStaysAPointUnderACommaLocale) {
  const TestLocale german("de_DE", "UTF-8");
  if (!german.built()) GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
  expectRun("point", "1.5 KB B N", kBanner + cycle("1.5KB", result("1.50KB", "1536.00B")), 1,
            {.env = german.env()});
  expectRun("comma", "2,5 KB n", kBanner + cycle("2,5", kUnknown), 1, {.env = german.env()});
}

TEST(Dialogue, PipedOutputKeepsItsBytesUnderAUtf8Locale) {
  // Only a terminal gets UTF-8; scripts and files get the 8-bit text.
  expectRun("C.UTF-8", "5 k\xF5 B x", kBanner + cycle("5k\xF5", kUnknown) + kReprimand, 0,
            {.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}});
}

TEST(Dialogue, WordsOfAnyLength) {
  const std::string word(100000, 'K');
  expectRun("long unit", "5 " + word + " B N", kBanner + cycle("5" + word, kUnknown), 1);
  const std::string digits = std::string(20000, '0') + "3";
  expectRun("long number", digits + " B b N", kBanner + cycle("3B", result("3.00B", "24.00b")), 1);
}

TEST(Dialogue, ControlBytesInWords) {
  const std::string nul("5 K\0B B n", 9);
  expectRun("NUL", nul, kBanner + cycle(std::string("5K\0B", 4), kUnknown), 1);
  if (windowsBuild()) {
    // Windows text streams end the input at Ctrl-Z (0x1A): the unit is K and nothing follows.
    expectRun("Ctrl-Z", "5 K\x1A B n", kBanner + cycle("5K", kUnknown) + kReprimand, 0);
  } else {
    expectRun("Ctrl-Z", "5 K\x1A B n", kBanner + cycle("5K\x1A", kUnknown), 1);
  }
}

TEST(Dialogue, ANonBlockingInputWhoseWriterIsSlowIsWaitedFor) {
  if (windowsBuild()) GTEST_SKIP() << "Windows pipes are not non-blocking";
  // The input stops in the middle of the second quantity for a moment: reads find nothing ready.
  const std::string input = "5 KB B y\n1024 Kb KB n\n";
  expectRun("slow writer", input,
            kBanner + cycle("5KB", result("5.00KB", "5120.00B")) +
                cycle("1024.00Kb", result("1024.00Kb", "128.00KB")),
            1, {.slowNonBlockingInput = true});
}

// Many cycles: enough for input and output to cross many buffer boundaries.
struct LongRun {
  std::string input, out;
};

LongRun longRun() {
  constexpr int kCycles = 20000;
  LongRun r{"", kBanner + cycle("1KB", result("1.00KB", "1024.00B"))};
  for (int i = 1; i < kCycles; ++i) {
    r.input += "1 KB B y\n";
    r.out += cycle("1.00KB", result("1.00KB", "1024.00B"));
  }
  r.input += "1 KB B n\n";
  r.out = lineEnds(r.out);
  return r;
}

TEST(Dialogue, LongRunKeepsEveryByte) {
  const LongRun expected = longRun();
  const KonverterRun run = runKonverter(expected.input);
  EXPECT_EQ(run.status, 1);
  expectBytes(run.out, expected.out, "long run");
}

TEST(Output, PartialWritesToASmallNonBlockingPipeLoseNothing) {
  // Each 64 KiB write meets a one-page pipe: it takes part of the buffer, or none (EAGAIN).
  const LongRun expected = longRun();
  const KonverterRun run = runKonverter(expected.input, {.output = Output::SmallPipe});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ownStderr(run.err), "");
  expectBytes(run.out, expected.out, "long run");
}

TEST(Output, OutputThatCannotBeWrittenIsAnError) {
  const struct {
    const char* name;
    Output output;
    bool ignoreSigpipe;
    const char* reason;
  } rows[] = {
      {"disk full", Output::DevFull, false, "No space left on device"},
      {"no standard output", Output::Closed, false, "Bad file descriptor"},
      {"reader gone, SIGPIPE ignored", Output::ClosedPipe, true, "Broken pipe"},
  };
  // Short runs (all output waits for the final flush) and long ones (it fails while reading).
  const std::string inputs[] = {"5 KB B n", longRun().input};
  for (const auto& r : rows) {
    for (const std::string& input : inputs) {
      const KonverterRun run =
          runKonverter(input, {.output = r.output, .ignoreSigpipe = r.ignoreSigpipe});
      EXPECT_EQ(run.status, 2) << r.name;
      EXPECT_EQ(ownStderr(run.err),
                lineEnds(std::string("konverter: write error: ") + r.reason + "\n"))
          << r.name;
    }
    // A user at a terminal is told at once, not asked for more input that nobody would see.
    const KonverterRun run = runKonverter(
        "5", {.output = r.output, .ignoreSigpipe = r.ignoreSigpipe, .inputStaysOpen = true});
    EXPECT_EQ(run.status, 2) << r.name << ", input open";
  }
}

TEST(Input, InputThatCannotBeReadEndsTheDialogueAndIsAnError) {
  // The dialogue goes on as at the end of the input; standard error says why it ended.
  const std::string ended = kBanner + cycle("0", kUnknown) + kReprimand;
  const struct {
    const char* name;
    Input input;
    const char* reason;
    const char* windowsReason;  // as Wine's C runtime has it
  } rows[] = {
      {"folder", Input::Folder, "Is a directory", "Invalid argument"},
      {"no standard input", Input::Closed, "Bad file descriptor", "Bad file descriptor"},
  };
  for (const auto& r : rows) {
    const KonverterRun run = runKonverter("5 KB B n", {.input = r.input});
    expectBytes(run.out, lineEnds(ended), r.name);
    EXPECT_EQ(run.status, 2) << r.name << ", signal " << run.signal;
    const std::string reason = windowsBuild() ? r.windowsReason : r.reason;
    EXPECT_EQ(ownStderr(run.err), lineEnds("konverter: read error: " + reason + "\n")) << r.name;
  }
  if (windowsBuild()) return;  // a file size limit would stop Wine itself
  // The first prompt goes out before the read fails; the rest meets the file size limit.
  const long limit = static_cast<long>(kBanner.size() + kAskQuantity.size()) + 10;
  const KonverterRun run = runKonverter("", {.input = Input::Folder, .fileSizeLimit = limit});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "konverter: read error: Is a directory\nkonverter: write error: File too large\n");
  EXPECT_EQ(run.out, ended.substr(0, static_cast<std::size_t>(limit)));
}

TEST(Output, AWriteThatFailsAfterTheInputWasReadIsAnError) {
  if (windowsBuild()) GTEST_SKIP() << "a file size limit would stop Wine itself";
  // The banner and the first prompt go out before the first read; the rest, after the input was
  // read to its end, meets the file size limit.
  const long limit = static_cast<long>(kBanner.size() + kAskQuantity.size()) + 10;
  for (const char* input : {"5 KB B n\n", "5 KB B x\n"}) {
    const KonverterRun run = runKonverter(input, {.fileSizeLimit = limit});
    EXPECT_EQ(run.status, 2) << input;
    EXPECT_EQ(run.err, "konverter: write error: File too large\n") << input;
    const std::string fitted =
        (kBanner + cycle("5KB", "")).substr(0, static_cast<std::size_t>(limit));
    EXPECT_EQ(run.out, fitted) << input << ": what fitted is not what was written"
                               << whereUnitsDiffer(run.out, fitted);
  }
}

// Memory running out, for a long word as for a long number, ends the run as a failed write
// does: what was written before it kept, one line on standard error, status 2; no abort.
TEST(Output, MemoryRunningOutEndsWithItsLineAndStatusTwo) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves far more than the limit";
  if (emulated()) GTEST_SKIP() << "an emulator reserves more address space than the limit";
  const long limit = 300L << 20;
  const std::size_t length = 200 << 20;
  const struct {
    const char* name;
    std::string input;
    std::string out;
  } rows[] = {
      {"word", "5 " + std::string(length, 'K') + " B n\n", kBanner + kAskQuantity + kAskUnit},
      {"number", "5" + std::string(length, '0') + " KB B n\n", kBanner + kAskQuantity},
  };
  for (const auto& r : rows) {
    const KonverterRun run = runKonverter(r.input, {.addressSpaceLimit = limit});
    EXPECT_EQ(run.status, 2) << r.name << ", signal " << run.signal;
    EXPECT_EQ(run.err, "konverter: memory exhausted\n") << r.name;
    expectBytes(run.out, r.out, r.name);
  }
}

TEST(Output, BrokenPipeEndsTheProcessLikeAnyFilter) {
  if (windowsBuild()) GTEST_SKIP() << "Windows has no SIGPIPE";
  const KonverterRun run = runKonverter("5 KB B n", {.output = Output::ClosedPipe});
  EXPECT_EQ(run.signal, SIGPIPE);
  EXPECT_EQ(run.err, "");
}

}  // namespace
