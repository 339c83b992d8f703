/*
 * Runs konverter once as a child process and collects what it wrote and how it ended. The parent
 * makes the temporary files and pipes, forks, and feeds or drains the pipes while the child limits
 * itself, rewires descriptors 0, 1 and 2 and calls exec. Only after the child has been waited for
 * are the files read back and removed. Much of the order matters, because a pipe reports its end
 * or a lost reader only once every copy of the other end is closed.
 */
#include "run_konverter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

// mkstemp creates the file and fills in the X's of `name`, so the path is unique. The caller
// removes the file.
std::string tempFile(const std::string& contents) {
  char name[] = "/tmp/konverter-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  std::ofstream(name, std::ios::binary) << contents;
  return name;
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// In the child, before exec: the time limit and the output cap (a core dump would be output too).
void limitChild(const RunOptions& options) {
  // A pending alarm survives exec, so a run that takes too long ends by SIGALRM unless konverter
  // handles it.
  alarm(options.seconds);
  const rlim_t size = options.fileSizeLimit > 0 ? options.fileSizeLimit : kRunOutputCap;
  const rlimit cap{size, size}, none{0, 0};
  // This limit covers files but not pipes, which is why drainPipe counts for itself.
  setrlimit(RLIMIT_FSIZE, &cap);
  setrlimit(RLIMIT_CORE, &none);
  if (options.fileSizeLimit > 0) signal(SIGXFSZ, SIG_IGN);
  if (options.addressSpaceLimit > 0) {
    const rlimit space{static_cast<rlim_t>(options.addressSpaceLimit),
                       static_cast<rlim_t>(options.addressSpaceLimit)};
    setrlimit(RLIMIT_AS, &space);
  }
}

// Writes `s` to the pipe `fd`, or as much as konverter reads before it ends (SIGPIPE ignored).
void writeAll(int fd, const std::string& s) {
  const auto old = signal(SIGPIPE, SIG_IGN);
  for (std::size_t done = 0; done < s.size();) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  signal(SIGPIPE, old);
}

// Reads the pipe until its writer is gone, or kills `pid` when it writes more than the cap.
std::string drainPipe(int fd, pid_t pid) {
  std::string out;
  char buf[1 << 16];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // Checked after appending, so the result can pass the cap of 67108864 bytes by up to one
    // buffer, 65536 bytes.
    if (static_cast<long>(out.size()) > kRunOutputCap) {
      kill(pid, SIGKILL);
      break;
    }
  }
  return out;
}

}  // namespace

namespace {

// $KONVERTER_CMD, or null where it is unset or empty.
const char* customCommand() {
  const char* custom = std::getenv("KONVERTER_CMD");
  return custom != nullptr && *custom != '\0' ? custom : nullptr;
}

}  // namespace

std::vector<std::string> konverterCommand() {
  std::vector<std::string> cmd;
  if (const char* custom = customCommand(); custom != nullptr) {
    std::istringstream words(custom);
    // Splits at whitespace only; quotes have no meaning, so a path with a space in it becomes two
    // words.
    for (std::string w; words >> w;) cmd.push_back(w);
  } else {
    cmd.push_back(KONVERTER_PATH);
  }
  return cmd;
}

bool emulated() { return customCommand() != nullptr; }

bool windowsBuild() {
  const char* target = std::getenv("KONVERTER_TARGET");
  return target != nullptr && std::string(target) == "windows";
}

KonverterRun runKonverter(const std::string& input, const RunOptions& options) {
  const std::string in = tempFile(input), out = tempFile(""), err = tempFile("");
  std::vector<std::string> cmd = konverterCommand();
  cmd.insert(cmd.end(), options.args.begin(), options.args.end());

  const bool inputPiped = options.inputStaysOpen || options.slowNonBlockingInput;
  int inputPipe[2] = {-1, -1};
  if (inputPiped && pipe(inputPipe) != 0) throw std::runtime_error("pipe failed");
  if (options.inputStaysOpen) {
    if (write(inputPipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("input too long for a pipe");
    }
  }
  // The flag belongs to the pipe's open file, which konverter's standard input shares.
  if (options.slowNonBlockingInput) fcntl(inputPipe[0], F_SETFL, O_NONBLOCK);
  int pipeFds[2] = {-1, -1};
  const bool piped = options.output == Output::ClosedPipe || options.output == Output::SmallPipe;
  if (piped && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  // Closed before the fork, so that neither process holds a read end and the first write already
  // fails.
  if (options.output == Output::ClosedPipe) close(pipeFds[0]);
  if (options.output == Output::SmallPipe) {
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  }

  const pid_t pid = fork();
  if (pid == 0) {
    limitChild(options);
    // An ignored signal stays ignored across exec, so the default is set explicitly rather than
    // inherited from the test program.
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    for (const auto& e : options.env) putenv(const_cast<char*>(e.c_str()));
    switch (options.input) {
      case Input::Bytes:
        dup2(inputPiped ? inputPipe[0] : open(in.c_str(), O_RDONLY), 0);
        break;
      case Input::Folder:
        dup2(open("/", O_RDONLY | O_DIRECTORY), 0);
        break;
      case Input::Closed:
        close(0);
        break;
    }
    dup2(open(err.c_str(), O_WRONLY | O_TRUNC), 2);
    switch (options.output) {
      case Output::File:
        dup2(open(out.c_str(), O_WRONLY | O_TRUNC), 1);
        break;
      case Output::DevFull:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
      case Output::Closed:
        close(1);
        break;
      case Output::ClosedPipe:
      case Output::SmallPipe:
        dup2(pipeFds[1], 1);
        break;
    }
    // Nothing but 0, 1 and 2 stays open, so a closed standard output stays closed.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> argv;
    for (auto& c : cmd) argv.push_back(c.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program.
    _exit(127);
  }

  KonverterRun run;
  // While the parent held this end, drainPipe would never read an end of file.
  if (piped) close(pipeFds[1]);
  if (options.slowNonBlockingInput) {
    // With no reader left here, writeAll gets EPIPE if konverter ends early, instead of blocking
    // on a full pipe.
    close(inputPipe[0]);
    inputPipe[0] = -1;
    // An input of 9 bytes goes as 4 and then 5.
    writeAll(inputPipe[1], input.substr(0, input.size() / 2));
    usleep(300000);
    writeAll(inputPipe[1], input.substr(input.size() / 2));
    close(inputPipe[1]);
    // Marks the end as closed, so the loop after waitpid does not close that number again.
    inputPipe[1] = -1;
  }
  if (options.output == Output::SmallPipe) {
    // Drained before waitpid: konverter may be waiting for room in the pipe and would not end
    // until it is emptied.
    run.out = drainPipe(pipeFds[0], pid);
    close(pipeFds[0]);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // With inputStaysOpen the write end is still open here, so konverter saw no end of input during
  // its run.
  for (const int fd : inputPipe) {
    if (fd >= 0) close(fd);
  }
  if (options.output == Output::File) run.out = slurp(out);
  run.err = slurp(err);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  for (const auto& f : {in, out, err}) unlink(f.c_str());
  return run;
}
