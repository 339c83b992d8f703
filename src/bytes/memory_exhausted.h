#pragma once

#include <new>

namespace konverter {

// Ends the process as an allocation that fails does, for a size that cannot be had at all (one
// that a size_t or a string cannot hold): through the new handler, which the program sets to its
// out-of-memory ending, or with std::bad_alloc where none is set.
[[noreturn]] inline void memoryExhausted() {
  if (const std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}

}  // namespace konverter
