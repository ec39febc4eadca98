// The file work that writing the lists of many DATA files cannot avoid, in
// one process, for the benchmark to measure mondlst-batch against: for each
// file, read it whole, then write a file of its list's size beside the list
// and rename it over the list.
//   notebook_floor SIZES
// SIZES has a line "DATA-FILE LIST-FILE BYTES" for each file, in order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Job {
  std::string data;
  std::string list;
  size_t bytes = 0;
};

bool readJobs(const char* path, std::vector<Job>* jobs) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char data[4096], list[4096];
  unsigned long long bytes;
  while (std::fscanf(f, "%4095s %4095s %llu", data, list, &bytes) == 3) {
    jobs->push_back({data, list, static_cast<size_t>(bytes)});
  }
  std::fclose(f);
  return !jobs->empty();
}

bool readWhole(const std::string& path, std::vector<char>& buffer) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool done = fstat(fd, &st) == 0;
  // One byte more than the file, to see its end in the same read.
  size_t want = done ? static_cast<size_t>(st.st_size) + 1 : 0;
  if (buffer.size() < want) buffer.resize(want);
  size_t have = 0;
  while (done) {
    ssize_t got = read(fd, buffer.data() + have, buffer.size() - have);
    if (got <= 0) {
      done = got == 0;
      break;
    }
    have += static_cast<size_t>(got);
    if (have == buffer.size()) buffer.resize(buffer.size() * 2);
  }
  return close(fd) == 0 && done;
}

bool replace(const std::string& list, const std::vector<char>& bytes, size_t size) {
  std::string temp = list + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t put = write(fd, bytes.data() + done, size - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return close(fd) == 0 && done == size && rename(temp.c_str(), list.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Job> jobs;
  if (argc != 2 || !readJobs(argv[1], &jobs)) {
    std::fputs("usage: notebook_floor SIZES (lines of DATA-FILE LIST-FILE BYTES)\n", stderr);
    return 2;
  }
  size_t largest = 0;
  for (const Job& job : jobs) largest = std::max(largest, job.bytes);
  const std::vector<char> list(largest, 'x');
  std::vector<char> data;
  for (const Job& job : jobs) {
    if (!readWhole(job.data, data) || !replace(job.list, list, job.bytes)) {
      std::perror(job.data.c_str());
      return 1;
    }
  }
  return 0;
}
