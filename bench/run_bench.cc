// Runs commands side by side and reports the best wall time of several runs
// and the peak resident memory of each.
//   run_bench RUNS DIR -- NAME CMD ARGS... [-- NAME CMD ARGS...]...
// Each command runs in DIR with stdin and stdout at /dev/null (a command may
// name "<FILE" as its last word for stdin). Prints one line per command:
//   NAME SECONDS MAX_RSS_KB
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Result {
  double seconds;
  long maxRssKb;
};

bool runOnce(const std::string& dir, std::vector<std::string> args, Result* result) {
  std::string input = "/dev/null";
  if (!args.empty() && args.back().size() > 1 && args.back()[0] == '<') {
    input = args.back().substr(1);
    args.pop_back();
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  auto end = std::chrono::steady_clock::now();
  result->seconds = std::chrono::duration<double>(end - start).count();
  result->maxRssKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: run_bench RUNS DIR -- NAME CMD ARGS... [-- NAME CMD ARGS...]...\n", stderr);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  std::string dir = argv[2];
  std::vector<std::vector<std::string>> commands;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else if (!commands.empty()) {
      commands.back().push_back(argv[i]);
    }
  }
  for (const std::vector<std::string>& command : commands) {
    if (command.size() < 2) continue;
    std::vector<std::string> args(command.begin() + 1, command.end());
    Result best{1e9, 0};
    for (int r = 0; r < runs; ++r) {
      Result result;
      if (!runOnce(dir, args, &result)) {
        std::fprintf(stderr, "run_bench: %s failed\n", command[0].c_str());
        return 1;
      }
      if (result.seconds < best.seconds) best.seconds = result.seconds;
      if (result.maxRssKb > best.maxRssKb) best.maxRssKb = result.maxRssKb;
    }
    std::printf("%s %.6f %ld\n", command[0].c_str(), best.seconds, best.maxRssKb);
  }
  return 0;
}
