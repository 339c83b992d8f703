#pragma once

#include <cstdio>

#include "dialogue/writer.h"

namespace konverter {

// The process's standard output, fully buffered and flushed whenever standard input would wait;
// the program's texts in UTF-8 where the terminal shows UTF-8.
Writer& standardOutput();

// Holds the dialogue on standard input and output. Returns, with everything written, when the
// user's answer is neither yes nor no; on N or n flushes and ends the process with status 1.
// When standard output cannot be written, reads no more, says why on standard error and ends
// the process with status 2.
void konvertLoop();

// Flushes standard output. Returns 0 when everything was written; otherwise says why on standard
// error and returns 2.
int flushStandardOutput();

// 0 when `writeError` (the errno of the first failed write) is 0; otherwise says so on `err` and
// returns 2.
int writeErrorStatus(int writeError, std::FILE* err);

}  // namespace konverter
