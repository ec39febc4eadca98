// Runs commands in interleaved rounds and reports, for each, the median wall
// time, the median processor time (user and system, children included) and
// the peak resident memory.
//   run_bench ROUNDS DIR -- NAME CMD ARGS... [-- NAME CMD ARGS...]...
// Each round runs every command once, in an order of its own (shuffled, the
// same on every run), so that a change in the machine's load falls on all
// of them alike, and so does what a command leaves behind for the next one
// (a list still being written back slows the rename of the next).
// Each command runs in DIR with its standard streams at /dev/null (a
// command may name "<FILE" as its last word for stdin, and then "=STATUS"
// for the exit status that it must give, 0 if not named). Prints one line
// per command:
//   NAME MEDIAN_SECONDS MEDIAN_CPU_SECONDS MAX_RSS_KB
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::vector<std::string> args;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
  long maxRssKb = 0;
};

double secondsOf(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

bool runOnce(const std::string& dir, Command& command) {
  std::vector<std::string> args = command.args;
  std::string input = "/dev/null";
  int expected = 0;
  if (!args.empty() && args.back().size() > 1 && args.back()[0] == '=') {
    expected = std::atoi(args.back().c_str() + 1);
    args.pop_back();
  }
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
    dup2(out, 2);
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
  command.seconds.push_back(std::chrono::duration<double>(end - start).count());
  command.cpuSeconds.push_back(secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime));
  command.maxRssKb = std::max(command.maxRssKb, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: run_bench ROUNDS DIR -- NAME CMD ARGS... [-- NAME CMD ARGS...]...\n",
               stderr);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  std::string dir = argv[2];
  std::vector<Command> commands;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else if (!commands.empty() && commands.back().name.empty()) {
      commands.back().name = argv[i];
    } else if (!commands.empty()) {
      commands.back().args.push_back(argv[i]);
    }
  }
  std::erase_if(commands, [](const Command& c) { return c.args.empty(); });
  if (rounds < 1 || commands.empty()) return 2;
  std::vector<size_t> order(commands.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(20261223);
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i : order) {
      Command& command = commands[i];
      if (!runOnce(dir, command)) {
        std::fprintf(stderr, "run_bench: %s failed\n", command.name.c_str());
        return 1;
      }
    }
  }
  for (const Command& command : commands) {
    std::printf("%s %.6f %.6f %ld\n", command.name.c_str(), median(command.seconds),
                median(command.cpuSeconds), command.maxRssKb);
  }
  return 0;
}
