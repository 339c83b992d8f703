#pragma once

// What the compiler can do that the numbers' code asks about, each decided here once.

#include <cfloat>

// Doubles are evaluated as doubles, not in a wider format (the x87 unit's), where an operation
// on doubles may round twice.
#define KONVERTER_DOUBLES_AS_DOUBLES (FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1)

// 128-bit integers, where the compiler has them; not in the web build, where the page carries
// every byte of the program.
#if defined(__SIZEOF_INT128__) && !defined(__EMSCRIPTEN__)
#define KONVERTER_UINT128 1
#else
#define KONVERTER_UINT128 0
#endif
