#include "dialogue/options.h"

#include "units/unit_table.h"

namespace konverter {

namespace {

// In the program's 8-bit text, as all its texts (\xE4 is ä, \xF5 õ, \xF6 ö, \xFC ü).
constexpr std::string_view kHelp =
    "Kasutamine: konverter [--help | --version]\n"
    "\n"
    "Teisendab digitaalse andmehulga \xFChest \xFChikust teise. K\xFCsib standardsisendist\n"
    "kogust, selle \xFChikut ja soovitud \xFChikut ning kirjutab tulemuse kahe komakohaga\n"
    "standardv\xE4ljundisse. Sisend v\xF5ib tulla ka torust v\xF5i failist.\n"
    "\n"
    "\xDChikud: b, Kb, Mb, Gb, Tb (bitid) ja B, KB, MB, GB, TB (baidid); iga eesliide\n"
    "on 1024 korda suurem, bait on 8 bitti.\n"
    "\n"
    "V\xE4ljumiskoodid:\n"
    "  0  vastus polnud Y ega N (ka sisendi l\xF5pp)\n"
    "  1  vastus oli N v\xF5i n\n"
    "  2  standardsisendit ei saanud lugeda v\xF5i standardv\xE4ljundisse kirjutada\n"
    "\n"
    "V\xF5tmed:\n"
    "  --help     n\xE4itab seda abi ja l\xF5petab\n"
    "  --version  n\xE4itab versiooni ja l\xF5petab\n"
    "\n"
    "Vaata ka: man konverter\n";

// The help's unit line: the table's bit units, then its byte units, each in the table's order,
// "\xDChikud: b, Kb, ... Tb (bitid) ja B, KB, ... TB (baidid)".
constexpr bool helpListsEveryUnit() {
  constexpr std::string_view kLead = "\xDChikud: ";
  std::string_view rest = kHelp.substr(kHelp.find(kLead) + kLead.size());
  constexpr std::size_t kRows = kUnitCount / 2;
  for (std::size_t i = 0; i < kUnitCount; ++i) {
    if (!rest.starts_with(kUnits[i].name)) return false;
    rest.remove_prefix(kUnits[i].name.size());
    const std::string_view after = i + 1 == kRows        ? " (bitid) ja "
                                   : i + 1 == kUnitCount ? " (baidid);"
                                                         : ", ";
    if (!rest.starts_with(after)) return false;
    rest.remove_prefix(after.size());
  }
  // The whole list was read: what follows it in the help comes next.
  return rest.starts_with(" iga eesliide\n");
}
static_assert(kHelp.find("\xDChikud: ") != std::string_view::npos && helpListsEveryUnit(),
              "the help's unit line is not the unit table");

constexpr std::string_view kVersion = "konverter " KONVERTER_VERSION
                                      "\n"
                                      "Copyright (c) 2026 the konverter authors\n"
                                      "Litsents: MIT <https://opensource.org/licenses/MIT>\n";

}  // namespace

bool writeOption(std::string_view arg, Writer& out) {
  if (arg == "--help") {
    out.text(kHelp);
  } else if (arg == "--version") {
    out.text(kVersion);
  } else {
    return false;
  }
  return true;
}

}  // namespace konverter
