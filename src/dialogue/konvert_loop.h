#pragma once

#include <cstdio>

#include "dialogue/cycle.h"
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

// The exit status of a dialogue that ended with `ending` after all its output was flushed: 2
// when a write failed (`writeError`, the errno of the first failed write, is not 0), saying so on
// `err`; otherwise 1 after a decline and 0 after the reprimand.
int exitStatus(Ending ending, int writeError, std::FILE* err);

}  // namespace konverter
