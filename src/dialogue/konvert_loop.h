#pragma once

#include <cstdio>

#include "dialogue/writer.h"

namespace konverter {

// The process's standard output, fully buffered and flushed whenever standard input would wait;
// the program's texts in UTF-8 where the output takes UTF-8 for `audience` (see outputKind()).
Writer& standardOutput(Audience audience = Audience::Anyone);

// Holds the dialogue on standard input and output. Returns, with everything written, when the
// user's answer is neither yes nor no; on N or n flushes and ends the process with status 1.
// When standard output cannot be written, reads no more, says why on standard error and ends
// the process with status 2. A read that fails ends the dialogue as the end of the input does,
// and then, too, says why on standard error and ends the process with status 2.
void konvertLoop();

// Flushes standard output. Returns 0 when everything was written; otherwise says why on standard
// error and returns 2.
int flushStandardOutput();

// 0 when `readError` (the errno of the read that failed) and `writeError` (that of the first
// failed write) are both 0; otherwise says on `err` what failed, the read first, and returns 2.
int ioErrorStatus(int readError, int writeError, std::FILE* err);

}  // namespace konverter
