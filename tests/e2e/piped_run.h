// Runs a program with its input from a pipe that holds a given text and then
// ends, as in `printf ... | mondlst`, and collects what it wrote.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e_files.h"
#include "programs.h"
#include "terminal_harness.h"

extern char** environ;

namespace mondlst::e2e {

struct PipedRun {
  bool ended = false;  // false: killed at the deadline
  int status = -1;     // the exit status, or -1 if a signal ended it
  std::string output;  // everything on the output stream
  std::string errors;  // everything on the error stream
};

/// Runs `argv` in `workDir` with `input` on its input stream. The output
/// stream goes to a file that `output` gets, or to `outputTo` ("closed" for
/// none at all).
inline PipedRun runPiped(std::vector<std::string> argv, const fs::path& workDir,
                         const std::string& input, const std::string& outputTo = {}) {
  using namespace std::chrono_literals;
  TempDir outDir;
  const fs::path outPath = outDir.path() / "stdout";
  const fs::path errPath = outDir.path() / "stderr";
  int in[2];
  if (pipe(in) != 0) throw std::runtime_error("pipe");
  // The input is in the pipe before the program starts, so writing it can
  // neither block nor meet a reader that has gone.
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("write to the pipe");
  }
  std::string dir = workDir.string();
  std::string out = outPath.string();
  std::string err = errPath.string();
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v(*e);
    if (!v.starts_with("LANG=") && !v.starts_with("LC_")) envStrings.emplace_back(v);
  }
  envStrings.emplace_back("LANG=C.UTF-8");
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // A session of its own: no controlling terminal to take over.
    setsid();
    const char* outName = outputTo.empty() || outputTo == "closed" ? out.c_str() : outputTo.c_str();
    int outFd = open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0 || outFd < 0 || errFd < 0) _exit(126);
    dup2(in[0], 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (outputTo == "closed") close(1);
    close(in[0]);
    close(in[1]);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(in[1]);
  PipedRun run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(2ms);
  }
  run.ended = true;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = readFile(outPath);
  run.errors = readFile(errPath);
  return run;
}

}  // namespace mondlst::e2e
