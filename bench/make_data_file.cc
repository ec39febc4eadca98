// Writes a DATA file for the benchmark: questions in English with Japanese
// answers and notes, Shift-JIS, CR LF, of about the size asked for.
//   make_data_file OUT BYTES
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/sjis_codec.h"

// Builds the whole file in memory and writes it in one go at the end. Each pass of the loop draws
// one word, adds its question, answer and blank line to the buffer, and stops once the buffer has
// reached the target. The text depends on the target and on the order of the random draws, so
// adding or moving a draw changes every file made.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_data_file OUT BYTES\n", stderr);
    return 2;
  }
  const long long target = std::atoll(argv[2]);
  const std::vector<std::string> english = {
      "apple: the round fruit of a tree, red or green, eaten raw or cooked",
      "to run: to move quickly on foot so that both feet leave the ground",
      "elephant: a very large grey animal with a long trunk and big ears",
      "mountain: a very high hill, often with snow at the top in winter",
      "river: a large stream of water that flows across the land to the sea",
      "to read: to look at written words and understand what they mean",
      "weather: how hot or cold, wet or dry, windy or calm it is outside",
      "breakfast: the first meal of the day, usually eaten in the morning",
      "umbrella: a thing you hold over your head to keep off the rain",
      "station: a place where trains stop for people to get on and off",
      "letter: a written message that you put in an envelope and send",
      "library: a room or building with books that people may borrow",
      "season: one of the four parts of the year: spring, summer, autumn, winter",
      "sparrow: a small brown bird that is common in towns and gardens",
      "teacher: a person whose job is to help others to learn at school",
      "to swim: to move through water by moving the arms and the legs"};
  // Entry i answers entry i of the English list, since one pick indexes both: keep the two the
  // same length and in the same order.
  std::vector<std::string> japanese;
  for (const char* word :
       {"りんご（果物）赤いものと青いものがある", "走る（はしる）急いで足を動かす",
        "象（ぞう）鼻の長い大きな動物", "山（やま）冬には雪が積もる", "川（かわ）海へ流れる水",
        "読む（よむ）書かれた言葉を理解する", "天気（てんき）晴れ、雨、くもり",
        "朝ごはん（あさごはん）一日の最初の食事", "かさ（傘）雨の日に使う",
        "駅（えき）電車が止まる所", "手紙（てがみ）封筒に入れて送る",
        "図書館（としょかん）本を借りる所", "季節（きせつ）春、夏、秋、冬",
        "すずめ（雀）小さな茶色の鳥", "先生（せんせい）学校で教える人",
        "泳ぐ（およぐ）水の中を進む"}) {
    japanese.push_back(mondlst::sjis::fromUtf8(word));
  }
  const std::string note = mondlst::sjis::fromUtf8("（例文）");
  std::mt19937 random(20261220);  // the same file on every run
  std::string out;
  out.reserve(static_cast<size_t>(target) + 1024);
  out += "BENCHMARK NOTEBOOK\r\n";
  char number[16];
  // The size is tested before each question, so the last one is written whole and may run past the
  // target. A target of 20 or less leaves just the title line, which is 20 bytes.
  for (long long q = 1; static_cast<long long>(out.size()) < target; ++q) {
    // Four digits at most: question 9999 is followed by 0000 and then 0001 again, so numbers
    // repeat in large files.
    std::snprintf(number, sizeof number, "%04lld", q % 10000);
    size_t pick = random() % english.size();
    // A question of one or two lines, an answer and now and then a note:
    // about 200 bytes, as in the notebooks people keep.
    out += "Q#" + std::string(number) + "#\r\n" + english[pick] + "\r\n";
    // Runs once or not at all, and adds the entry after the picked one; pick 15 wraps round to
    // entry 0.
    for (unsigned extra = random() % 2; extra > 0; --extra) {
      out += "(" + english[(pick + extra) % english.size()] + ")\r\n";
    }
    out += "A#" + std::string(number) + "#\r\n" + japanese[pick] + "\r\n";
    if (random() % 2 == 0) out += note + japanese[(pick + 3) % japanese.size()] + "\r\n";
    out += "\r\n";
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  // Binary mode keeps each CR LF as built. The close is tested too, as buffered bytes may not
  // reach the disk until then.
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
      std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
