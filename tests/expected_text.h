#pragma once

/* The program's dialogue texts as a pipe gets them, byte for byte (õ is the single byte 0xF5),
   shared by the tests, the fuzzer and the benchmark's reference program (which is C). The
   scripts and the browser tests take the same texts from tests/dialogue.json. */

#define KONVERTER_BANNER                                                    \
  "\n|--------------------- Pelmorastik konverter ---------------------|\n" \
  "Konvertida saab \n b       B\n Kb      KB\n Mb      MB\n Gb      GB\n Tb      TB\n"
#define KONVERTER_ASK_QUANTITY "Sisesta kogus (arv):            "
#define KONVERTER_ASK_UNIT "Sisesta laiend (b, B, KB, jne): "
/* The echo line: KONVERTER_ECHO, the quantity, the unit, KONVERTER_ECHO_END. */
#define KONVERTER_ECHO "\nTahad konvertida "
#define KONVERTER_ECHO_END " milleks:\n"
/* The result line: quantity and unit, KONVERTER_SAME, product and unit, KONVERTER_RESULT_END. */
#define KONVERTER_SAME " on sama, mis "
#define KONVERTER_RESULT_END "\n\n"
/* In place of the result line when a unit is not one of the units. */
#define KONVERTER_UNKNOWN "Tundmatu laiend! Kasuta b, Kb, Mb, Gb, Tb, B, KB, MB, GB v\xF5i TB.\n\n"
#define KONVERTER_QUESTION "\n\nKas soovid veel midagi konvertida? (Y/N)"
#define KONVERTER_REPRIMAND "Kirjuta kas Y v\xF5i N!"
/* The units in the --help text's line "\xDChikud:...". */
#define KONVERTER_HELP_UNITS " b, Kb, Mb, Gb, Tb (bitid) ja B, KB, MB, GB, TB (baidid)"
/* After the dialogue, in a window of the program's own that closes when it ends. */
#define KONVERTER_CLOSE_WINDOW "\n\nAkna sulgemiseks vajuta Enter."

#ifdef __cplusplus
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

inline const std::string kBanner = KONVERTER_BANNER;
inline const std::string kAskQuantity = KONVERTER_ASK_QUANTITY;
inline const std::string kAskUnit = KONVERTER_ASK_UNIT;
inline const std::string kEcho = KONVERTER_ECHO;
inline const std::string kEchoEnd = KONVERTER_ECHO_END;
inline const std::string kSame = KONVERTER_SAME;
inline const std::string kResultEnd = KONVERTER_RESULT_END;
inline const std::string kUnknown = KONVERTER_UNKNOWN;
inline const std::string kQuestion = KONVERTER_QUESTION;
inline const std::string kReprimand = KONVERTER_REPRIMAND;
inline const std::string kCloseWindow = KONVERTER_CLOSE_WINDOW;

// The program's 8-bit `text` in UTF-8, as an output that takes UTF-8 gets it: a byte from 0x80
// up becomes two.
inline std::string inUtf8(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | b >> 6);
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// For a failure's message: where an expected text that lists the units is kept, when the first
// byte where `actual` differs from `expected` is in that text or right after it (as a pipe, a
// UTF-8 output or Windows gets it). A change of the units shows there first.
inline std::string whereUnitsDiffer(const std::string& actual, const std::string& expected) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  if (at == actual.size() && at == expected.size()) return "";
  const auto crlf = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  for (const auto& [text, name] :
       {std::pair{kBanner, "KONVERTER_BANNER"}, std::pair{kUnknown, "KONVERTER_UNKNOWN"}}) {
    for (const std::string& form : {text, inUtf8(text), crlf(text), crlf(inUtf8(text))}) {
      for (std::size_t pos = expected.find(form); pos != std::string::npos;
           pos = expected.find(form, pos + 1)) {
        if (pos <= at && at <= pos + form.size()) {
          return std::string("\n(the output differs in or right after the expected text ") + name +
                 " of tests/expected_text.h)";
        }
      }
    }
  }
  return "";
}
#endif
