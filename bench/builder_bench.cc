// The line reader and the list builder in-process, on files held in memory:
// the program's own work without the system's, where a whole run of the
// program is too noisy to show a small change.
//   builder_bench DATA-FILE [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/line_reader.h"
#include "files/list_writer.h"
#include "lists/list_pieces.h"
#include "lists/question_list_builder.h"
#include "lists/question_rows.h"
#include "platform/scripted_platform.h"
#include "text/failure.h"
#include "text/text.h"
#include "text/text_ops.h"

namespace {

using namespace mondlst;

// One DATA file to read and one list to write, served as the POSIX platform
// serves its usual reads and writes: a call and a copy of the bytes.
class MemoryFiles : public ScriptedPlatform {
 public:
  explicit MemoryFiles(std::string data) : data_(std::move(data)), written_(data_.size()) {}

  bool openFile(std::string_view, FileHandle* handle, FileError*) override {
    position_ = 0;
    *handle = kData;
    return true;
  }
  bool createFile(std::string_view, FileHandle* handle, FileError*) override {
    writtenCount_ = 0;
    *handle = kList;
    return true;
  }
  long readFile(FileHandle, char* buffer, size_t count, FileError*) override {
    if (count == kBlock && data_.size() - position_ >= kBlock) {
      std::memcpy(buffer, data_.data() + position_, kBlock);
      position_ += kBlock;
      return kBlock;
    }
    size_t take = std::min(count, data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, take);
    position_ += take;
    return static_cast<long>(take);
  }
  long peekFile(FileHandle, char* into, size_t count, FileError*) override {
    size_t take = std::min(count, data_.size() - position_);
    std::memcpy(into, data_.data() + position_, take);
    return static_cast<long>(take);
  }
  void takeFile(FileHandle, size_t count) override { position_ += count; }
  bool writeFile(FileHandle, const char* buffer, size_t count, FileError*) override {
    // Into room made beforehand, as the POSIX platform's pending bytes.
    if (writtenCount_ + count > written_.size()) written_.resize(2 * (writtenCount_ + count));
    if (count == kBlock) {
      std::memcpy(written_.data() + writtenCount_, buffer, kBlock);
    } else {
      std::memcpy(written_.data() + writtenCount_, buffer, count);
    }
    writtenCount_ += count;
    return true;
  }
  bool closeFile(FileHandle, FileError*) override { return true; }

  size_t dataSize() const { return data_.size(); }
  size_t writtenSize() const { return writtenCount_; }

 private:
  static constexpr FileHandle kData = 5, kList = 6;
  static constexpr size_t kBlock = 128;
  std::string data_;
  size_t position_ = 0;
  std::vector<char> written_;
  size_t writtenCount_ = 0;
};

std::string dataFileBytes;

// Every line of the file, each taken with nextLineView.
void BM_LinesOneByOne(benchmark::State& state) {
  MemoryFiles files(dataFileBytes);
  EndOfDataHandler endOfData;
  LineReader reader(files, endOfData);
  const Text name = Text::constant("BENCH.DAT");
  size_t lines = 0;
  for (auto _ : state) {
    reader.open(name);
    std::string_view line;
    for (;;) {
      endOfData.arm();
      if (!reader.nextLineView(&line)) break;
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.dataSize()));
  state.counters["lines"] = static_cast<double>(lines / state.iterations());
}

// The file cut at the first line start after each piece's size, each piece
// with the CR past it and the room that the rows read past that.
std::vector<std::string> piecesOf(const std::string& bytes) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', std::min(start + kPieceBytes, bytes.size()));
    end = end == std::string::npos ? bytes.size() : end + 1;
    pieces.push_back(bytes.substr(start, end - start) + '\r' + std::string(kPieceSlack, '\0'));
    start = end;
  }
  return pieces;
}

// The marks of the first piece, over and over: as in the program, where a
// piece is marked right after it is read, its bytes are in the cache.
void BM_PieceMarks(benchmark::State& state) {
  std::string piece = piecesOf(dataFileBytes).front();
  PieceMarks marks;
  for (auto _ : state)
    benchmark::DoNotOptimize(marks.mark(piece.data(), piece.size() - 1 - kPieceSlack));
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * (piece.size() - 1 - kPieceSlack)));
}

// The marks and rows of every piece, without the reading and the writing.
void BM_PieceRows(benchmark::State& state) {
  std::vector<std::string> pieces = piecesOf(dataFileBytes);
  PieceMarks marks;
  Rows rows;
  size_t made = 0;
  for (auto _ : state) {
    RowMaker maker;
    int64_t lines = 0;
    for (const std::string& piece : pieces) {
      marks.mark(piece.data(), piece.size() - 1 - kPieceSlack);
      rows.clear();
      lines = makeRows(piece.data(), marks, lines, &maker, &rows);
      made += rows.bytes().size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dataFileBytes.size()));
  state.counters["row_bytes"] = static_cast<double>(made / state.iterations());
}

// The whole builder.
void BM_QuestionList(benchmark::State& state) {
  MemoryFiles files(dataFileBytes);
  EndOfDataHandler endOfData;
  ListWriter writer(files);
  LineReader reader(files, endOfData);
  Console console(files, writer);
  console.setLineWidth(OutputChannel::listChannel, 200);
  const Text dataName = Text::constant("BENCH.DAT");
  const Text listName = Text::constant("temp\\BENCH.csv");
  for (auto _ : state) {
    writeQuestionList(reader, writer, console, endOfData, dataName, listName);
    releaseAllTexts();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.dataSize()));
  state.counters["list_bytes"] = static_cast<double>(files.writtenSize());
}

BENCHMARK(BM_LinesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuestionList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs("usage: builder_bench DATA-FILE [benchmark flags]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  dataFileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.eof() && !in) {
    std::fprintf(stderr, "builder_bench: cannot read %s\n", argv[1]);
    return 1;
  }
  // The rest of the command line is Google Benchmark's.
  std::vector<char*> args = {argv[0]};
  args.insert(args.end(), argv + 2, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
