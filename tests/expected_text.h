#pragma once

#include <string>

// The program's texts as a pipe gets them, byte for byte (õ is the single byte 0xF5).
inline const std::string kBanner =
    "\n|--------------------- Pelmorastik konverter ---------------------|\n"
    "Konvertida saab \n b       B\n Kb      KB\n Mb      MB\n Gb      GB\n Tb      TB\n";
inline const std::string kAskQuantity = "Sisesta kogus (arv):            ";
inline const std::string kAskUnit = "Sisesta laiend (b, B, KB, jne): ";
inline const std::string kQuestion = "\n\nKas soovid veel midagi konvertida? (Y/N)";
inline const std::string kReprimand = "Kirjuta kas Y v\xF5i N!";
inline const std::string kUnknown =
    "Tundmatu laiend! Kasuta b, Kb, Mb, Gb, Tb, B, KB, MB, GB v\xF5i TB.\n\n";
