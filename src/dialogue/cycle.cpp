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
// Texts that follow each other without a read in between go out in one piece: the end of the
// echo line with the second unit prompt, and the end of the result line with the question.
constexpr std::string_view kEchoEnd = " milleks:\nSisesta laiend (b, B, KB, jne): ";
constexpr std::string_view kResultEnd = "\n\n\n\nKas soovid veel midagi konvertida? (Y/N)";
static_assert(kEchoEnd.ends_with(kUnitPrompt));

}  // namespace

void writeBanner(Writer& out) {
  out.text(
      "\n|--------------------- Pelmorastik konverter ---------------------|\n"
      "Konvertida saab \n"
      " b       B\n"
      " Kb      KB\n"
      " Mb      MB\n"
      " Gb      GB\n"
      " Tb      TB\n");
}

Ending converse(RunState& s, Reader& in, Writer& out) {
  for (;;) {
    out.text(kQuantityPrompt);
    in.readNumber(s.arv);
    out.text(kUnitPrompt);
    bool unitsRead = in.readWord(s.laiend);
    out.text("\nTahad konvertida ");
    out.number(s.arv);
    out.echo(s.laiend);
    out.text(kEchoEnd);
    unitsRead = in.readWord(s.tolaiend) && unitsRead;

    // Names left over from an earlier cycle are not this cycle's units.
    const bool known = setKonvert(s) && unitsRead;
    out.useFixed();
    if (known) {
      out.number(s.arv);
      out.echo(s.laiend);
      out.text(" on sama, mis ");
      out.product(s.arv, s.konvert);
      out.echo(s.tolaiend);
    } else {
      out.text(kUnknownUnit);
    }
    out.text(kResultEnd);
    // An answer left over from an earlier cycle must not start another one.
    const bool answered = in.readWord(s.lopp);
    if (answered && (s.lopp == "Y" || s.lopp == "y")) continue;
    if (answered && (s.lopp == "N" || s.lopp == "n")) return Ending::Declined;
    out.text(kReprimand);
    return Ending::Reprimanded;
  }
}

}  // namespace konverter
