// Writes a DATA file for the benchmark: questions in English with Japanese
// answers and notes, Shift-JIS, CR LF, of about the size asked for.
//   make_data_file OUT BYTES
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/sjis_codec.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_data_file OUT BYTES\n", stderr);
    return 2;
  }
  const long long target = std::atoll(argv[2]);
  const std::vector<std::string> english = {
      "apple", "to run", "a large grey animal with a long trunk", "mountain", "river",
      "to read a book", "the weather is fine today", "breakfast", "umbrella", "station",
      "to write a letter to a friend", "library", "spring, summer, autumn and winter",
      "a small bird that sings in the morning", "teacher", "to swim in the sea"};
  std::vector<std::string> japanese;
  for (const char* word : {"りんご", "走る", "象（ぞう）", "山", "川", "本を読む", "今日はいい天気です",
                           "朝ごはん", "かさ", "駅", "友だちに手紙を書く", "図書館",
                           "春、夏、秋、冬", "朝に鳴く小さな鳥", "先生", "海で泳ぐ"}) {
    japanese.push_back(mondlst::sjis::fromUtf8(word));
  }
  const std::string note = mondlst::sjis::fromUtf8("（例文）");
  std::mt19937 random(20261220);  // the same file on every run
  std::string out;
  out.reserve(static_cast<size_t>(target) + 1024);
  out += "BENCHMARK NOTEBOOK\r\n";
  char number[16];
  for (long long q = 1; static_cast<long long>(out.size()) < target; ++q) {
    std::snprintf(number, sizeof number, "%04lld", q % 10000);
    size_t pick = random() % english.size();
    // A question of one to three lines, an answer of one or two and a note:
    // about 200 bytes, as in the notebooks people keep.
    out += "Q#" + std::string(number) + "#\r\n" + english[pick] + ", " +
           english[(pick + 7) % english.size()] + "\r\n";
    for (unsigned extra = random() % 3; extra > 0; --extra) {
      out += "(" + english[(pick + extra) % english.size()] + ")\r\n";
    }
    out += "A#" + std::string(number) + "#\r\n" + japanese[pick] + japanese[(pick + 1) % japanese.size()] +
           "\r\n";
    if (random() % 2 == 0) out += note + japanese[(pick + 3) % japanese.size()] + "\r\n";
    out += "\r\n";
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
