#pragma once

#include <string>
#include <vector>

// The result of running the real konverter binary on given standard input bytes.
struct KonverterRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// Runs konverter with `input` as its standard input (a regular file), extra environment entries
// NAME=VALUE and arguments. The binary is the one built here, or the command in $KONVERTER_CMD
// (words separated by spaces) when that is set, e.g. to run a Windows build under Wine.
KonverterRun runKonverter(const std::string& input, const std::vector<std::string>& env = {},
                          const std::vector<std::string>& args = {});

// The command line used to start konverter.
std::vector<std::string> konverterCommand();
