#include "dialogue/cycle.h"

#include "units/unit_table.h"

namespace konverter {

namespace {

// Both prompts are 32 characters wide so that typing starts in the same column.
constexpr std::string_view kQuantityPrompt = "Sisesta kogus (arv):            ";
constexpr std::string_view kUnitPrompt = "Sisesta laiend (b, B, KB, jne): ";
constexpr std::string_view kUnknownUnit =
    "Tundmatu laiend! Kasuta b, Kb, Mb, Gb, Tb, B, KB, MB, GB v\xF5i TB.";
constexpr std::string_view kReprimand = "Kirjuta kas Y v\xF5i N!";
// Where the program's window closes when it ends: a blank line, then what closes it.
constexpr std::string_view kCloseWindow = "\n\nAkna sulgemiseks vajuta Enter.";
// The texts of the echo line and the result line around what they show.
constexpr std::string_view kEchoStart = "\nTahad konvertida ";
constexpr std::string_view kSameAs = " on sama, mis ";
// Texts that follow each other without a read in between go out in one piece: the end of the
// echo line with the second unit prompt, and the end of the result line with the question.
constexpr std::string_view kEchoEnd = " milleks:\nSisesta laiend (b, B, KB, jne): ";
constexpr std::string_view kResultEnd = "\n\n\n\nKas soovid veel midagi konvertida? (Y/N)";
static_assert(kEchoEnd.ends_with(kUnitPrompt));

// The banner: a blank line, the title, and the units in two columns, bits and bytes.
constexpr std::string_view kBannerTitle =
    "\n|--------------------- Pelmorastik konverter ---------------------|\n"
    "Konvertida saab \n";
constexpr std::string_view kBannerUnits =
    " b       B\n"
    " Kb      KB\n"
    " Mb      MB\n"
    " Gb      GB\n"
    " Tb      TB\n";

// The banner's rows: a space, a bit unit padded to 8 columns, the byte unit of the same prefix
// and a line end, for every pair of the table.
constexpr bool bannerListsEveryUnit() {
  constexpr std::size_t kRows = kUnitCount / 2;
  static_assert(kUnitCount % 2 == 0, "the banner pairs each bit unit with a byte unit");
  std::string_view rest = kBannerUnits;
  for (std::size_t r = 0; r < kRows; ++r) {
    const std::string_view bit = kUnits[r].name;
    const std::string_view byte = kUnits[r + kRows].name;
    const std::size_t lineEnd = rest.find('\n');
    if (bit.size() > 7 || lineEnd != 9 + byte.size()) return false;
    const std::string_view row = rest.substr(0, lineEnd);
    if (row[0] != ' ' || row.substr(1, bit.size()) != bit || row.substr(9) != byte) return false;
    if (row.substr(1 + bit.size(), 8 - bit.size()).find_first_not_of(' ') !=
        std::string_view::npos) {
      return false;
    }
    rest.remove_prefix(lineEnd + 1);
  }
  return rest.empty();
}
static_assert(bannerListsEveryUnit(), "the banner's unit list is not the unit table");

// The unknown-unit message's list: the table's names in its order, "b, Kb, ... GB v\xF5i TB".
constexpr bool enumeratesEveryUnit(std::string_view list) {
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    const std::string_view separator = i == 0 ? "" : i + 1 == kUnitCount ? " v\xF5i " : ", ";
    if (!list.starts_with(separator)) return false;
    list.remove_prefix(separator.size());
    if (!list.starts_with(kUnits[i].name)) return false;
    list.remove_prefix(kUnits[i].name.size());
  }
  return list.empty();
}
constexpr std::string_view kUnknownUnitLead = "Tundmatu laiend! Kasuta ";
static_assert(kUnknownUnit.starts_with(kUnknownUnitLead) && kUnknownUnit.ends_with(".") &&
                  enumeratesEveryUnit(kUnknownUnit.substr(
                      kUnknownUnitLead.size(), kUnknownUnit.size() - kUnknownUnitLead.size() - 1)),
              "the unknown-unit message does not list the unit table");

}  // namespace

void writeCloseWindow(Writer& out) { out.text(kCloseWindow); }

void writeBanner(Writer& out) {
  out.text(kBannerTitle);
  out.text(kBannerUnits);
}

Ending converse(RunState& s, Reader& in, Writer& out) {
  for (;;) {
    out.text(kQuantityPrompt);
    in.readNumber(s.arv);
    out.text(kUnitPrompt);
    bool unitsRead = in.readWord(s.laiend);
    out.line(kEchoStart, Writer::Number{s.arv}, Writer::Echo{s.laiend}, kEchoEnd);
    unitsRead = in.readWord(s.tolaiend) && unitsRead;

    // Names left over from an earlier cycle are not this cycle's units.
    const bool known = setKonvert(s) && unitsRead;
    out.useFixed();
    if (known) {
      out.line(Writer::Number{s.arv}, Writer::Echo{s.laiend}, kSameAs,
               Writer::Product{s.arv, s.konvert}, Writer::Echo{s.tolaiend}, kResultEnd);
    } else {
      out.line(kUnknownUnit, kResultEnd);
    }
    // An answer left over from an earlier cycle must not start another one.
    const bool answered = in.readWord(s.lopp);
    const char answer = answered && s.lopp.size() == 1 ? s.lopp[0] : '\0';
    if (answer == 'Y' || answer == 'y') continue;
    if (answer == 'N' || answer == 'n') return Ending::Declined;
    out.text(kReprimand);
    return Ending::Reprimanded;
  }
}

}  // namespace konverter
