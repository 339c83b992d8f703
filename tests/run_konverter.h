#pragma once

#include <string>
#include <vector>

// Every run is limited in time and to this many bytes of output, so that a fault that loops
// fails one test instead of hanging or filling the disk. The time is far above what a run needs
// on a slow or busy machine (a second or two under Wine there): only a fault meets it.
constexpr unsigned kRunSeconds = 60;
constexpr long kRunOutputCap = 64L << 20;

// Where konverter's standard output goes.
enum class Output {
  File,        // a regular file, read back afterwards
  DevFull,     // /dev/full: every write fails with "no space"
  Closed,      // no standard output at all
  ClosedPipe,  // a pipe whose reader has gone
  SmallPipe,   // a non-blocking pipe of one page: writes take part of a buffer, or nothing
};

// What konverter's standard input is, when it is not the input bytes.
enum class Input {
  Bytes,   // the input bytes: a regular file, or a pipe (see the options below)
  Folder,  // a folder: every read fails (EISDIR)
  Closed,  // no standard input at all (EBADF)
};

struct RunOptions {
  std::vector<std::string> env = {};   // extra NAME=VALUE entries
  std::vector<std::string> args = {};  // command-line arguments
  Input input = Input::Bytes;
  Output output = Output::File;
  bool ignoreSigpipe = false;  // start konverter with SIGPIPE ignored
  // Standard input is a pipe that stays open after `input`, as a terminal where nobody types
  // (input of up to a pipe's capacity).
  bool inputStaysOpen = false;
  // Standard input is a non-blocking pipe whose writer is slow: the input comes in two halves,
  // the second a moment after the first, and a read in between finds nothing (EAGAIN).
  bool slowNonBlockingInput = false;
  // A limit on the size of files konverter writes (with SIGXFSZ ignored, a write past it fails
  // with EFBIG), instead of the output cap.
  long fileSizeLimit = 0;
  // A limit on konverter's address space (RLIMIT_AS) in bytes, or none.
  long addressSpaceLimit = 0;
  unsigned seconds = kRunSeconds;  // the time limit
};

// The result of running the real konverter binary on given standard input bytes.
struct KonverterRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, if one did
};

// Runs konverter with `input` as its standard input (a regular file, unless inputStaysOpen). The
// binary is the one built here, or the command in $KONVERTER_CMD (words separated by spaces) when
// that is set, e.g. to run a Windows build under Wine or another architecture's build under
// qemu-user.
KonverterRun runKonverter(const std::string& input, const RunOptions& options = {});

// The command line that starts konverter.
std::vector<std::string> konverterCommand();

// True when the binary under test is the Windows build ($KONVERTER_TARGET=windows).
bool windowsBuild();

// True when the binary under test runs under an emulator ($KONVERTER_CMD: Wine, qemu-user).
bool emulated();
