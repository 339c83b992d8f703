#pragma once

namespace konverter {

// The process's exit statuses, the only ones it ends with.
enum class ExitStatus : int {
  // The answer was neither yes nor no (the end of the input included), or an option was answered.
  Finished = 0,
  // The answer was N or n.
  Declined = 1,
  // Standard input could not be read or standard output could not be written, or memory ran
  // out.
  IoError = 2,
};

constexpr int code(ExitStatus status) { return static_cast<int>(status); }

}  // namespace konverter
