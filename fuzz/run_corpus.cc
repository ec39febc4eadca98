// Feeds the inputs kept in a fuzz target's corpus to the target, without
// libFuzzer, so that the ordinary test run checks what the target checks
// (its second accounts of the rules among them) with any compiler, with or
// without the sanitizers. Each argument is an input file or a directory of
// them; --shard=K/N runs only every Nth input from the Kth (counted from 0),
// so that N runs side by side share a large corpus. A failed check aborts
// the run, and the input it failed on is named on the error stream first; a
// run that finds no input at all fails too, so that a corpus that went
// missing cannot pass.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The address sanitizer (built with the undefined-behaviour one here) ends
// the process on a finding without a signal that a handler would see.
#if defined(__SANITIZE_ADDRESS__)
#define MONDLST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MONDLST_SANITIZED 1
#endif
#endif
#if defined(MONDLST_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The input being run, for the report of a failure; set before each run so
// that a signal handler can print it without allocating.
std::string g_current;

void nameTheInput() {
  static const char kLead[] = "run_corpus: failed on ";
  (void)!write(2, kLead, sizeof kLead - 1);
  (void)!write(2, g_current.data(), g_current.size());
  (void)!write(2, "\n", 1);
}

void nameTheInputAndEnd(int sig) {
  nameTheInput();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The files of the arguments, those of a directory in the order of their
// names, so that every run goes the same way.
bool collectInputs(int argc, char** argv, std::vector<fs::path>* inputs, size_t* shard,
                   size_t* shards) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--shard=")) {
      if (std::sscanf(argv[i], "--shard=%zu/%zu", shard, shards) != 2 || *shard >= *shards) {
        std::fprintf(stderr, "run_corpus: %s is not --shard=K/N with K below N\n", argv[i]);
        return false;
      }
      continue;
    }
    fs::path given = argv[i];
    std::error_code err;
    if (!fs::is_directory(given, err)) {
      inputs->push_back(given);
      continue;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(given, err)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (err) {
      std::fprintf(stderr, "run_corpus: cannot read %s: %s\n", argv[i], err.message().c_str());
      return false;
    }
    std::sort(files.begin(), files.end());
    inputs->insert(inputs->end(), files.begin(), files.end());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> all;
  size_t shard = 0, shards = 1;
  if (!collectInputs(argc, argv, &all, &shard, &shards)) return 2;
  std::vector<fs::path> inputs;
  for (size_t i = shard; i < all.size(); i += shards) inputs.push_back(all[i]);
  if (inputs.empty()) {
    std::fprintf(stderr, "run_corpus: no inputs (usage: %s [--shard=K/N] FILE|DIRECTORY...)\n",
                 argv[0]);
    return 2;
  }
  // A failed check aborts.
  signal(SIGABRT, nameTheInputAndEnd);
#if defined(MONDLST_SANITIZED)
  __sanitizer_set_death_callback(nameTheInput);
#else
  // The sanitizer has a handler of its own for this, with a better report.
  signal(SIGSEGV, nameTheInputAndEnd);
#endif
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "run_corpus: cannot open %s\n", input.c_str());
      return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g_current = input.string();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("run_corpus: %zu inputs passed\n", inputs.size());
  return 0;
}
