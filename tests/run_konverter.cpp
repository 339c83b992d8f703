#include "run_konverter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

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

}  // namespace

std::vector<std::string> konverterCommand() {
  std::vector<std::string> cmd;
  if (const char* custom = std::getenv("KONVERTER_CMD"); custom != nullptr && *custom != '\0') {
    std::istringstream words(custom);
    for (std::string w; words >> w;) cmd.push_back(w);
  } else {
    cmd.push_back(KONVERTER_PATH);
  }
  return cmd;
}

KonverterRun runKonverter(const std::string& input, const std::vector<std::string>& env,
                          const std::vector<std::string>& args) {
  const std::string in = tempFile(input), out = tempFile(""), err = tempFile("");
  std::vector<std::string> cmd = konverterCommand();
  cmd.insert(cmd.end(), args.begin(), args.end());

  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    dup2(open(in.c_str(), O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_TRUNC), 1);
    dup2(open(err.c_str(), O_WRONLY | O_TRUNC), 2);
    std::vector<char*> argv;
    for (auto& c : cmd) argv.push_back(c.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  KonverterRun run;
  run.out = slurp(out);
  run.err = slurp(err);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  for (const auto& f : {in, out, err}) unlink(f.c_str());
  return run;
}
