// Writes DATA files for the benchmark as people keep them: Shift-JIS, CR LF,
// lines that mix English with Japanese, each question's number used once.
//   make_notebook DIR FILES
//     FILES notebooks DIR/N001.DAT, DIR/N002.DAT, ... of 2 to 200 KB, their
//     sizes spread evenly over that range (in a shuffled order), of 20 to
//     400 questions each, numbered upwards with gaps
//   make_notebook OUT BYTES QUESTIONS
//     one file of about BYTES, its questions numbered 0001 to QUESTIONS
// The same files on every run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/sjis_codec.h"

namespace {

// Pieces of text from which the lines are put together: an English word or
// phrase, then now and then its Japanese, as in a learner's notes.
struct Words {
  std::vector<std::string> english;
  std::vector<std::string> japanese;
};

Words makeWords() {
  Words words;
  words.english = {"apple",
                   "to run",
                   "elephant",
                   "mountain",
                   "river",
                   "to read",
                   "weather",
                   "breakfast",
                   "umbrella",
                   "station",
                   "letter",
                   "library",
                   "season",
                   "sparrow",
                   "teacher",
                   "to swim",
                   "(n.)",
                   "(v.)",
                   "(adj.)",
                   "e.g.",
                   "see also",
                   "not to be confused with",
                   "in the morning",
                   "on foot",
                   "by train",
                   "at school",
                   "rainy season",
                   "p. 12",
                   "cf. chapter 3",
                   "a lot of",
                   "to borrow",
                   "once a week",
                   "!",
                   "?"};
  for (const char* word : {"りんご",
                           "走る（はしる）",
                           "象（ぞう）",
                           "山（やま）",
                           "川（かわ）",
                           "読む（よむ）",
                           "天気（てんき）",
                           "朝ごはん",
                           "かさ（傘）",
                           "駅（えき）",
                           "手紙（てがみ）",
                           "図書館",
                           "季節（きせつ）",
                           "すずめ（雀）",
                           "先生（せんせい）",
                           "泳ぐ（およぐ）",
                           "名詞",
                           "動詞",
                           "形容詞",
                           "例文：",
                           "注意",
                           "※",
                           "『基本単語』",
                           "教科書",
                           "ﾃｽﾄに出る",
                           "ﾉｰﾄ",
                           "第３課",
                           "覚えること",
                           "よく使う",
                           "「〜しなければならない」"}) {
    words.japanese.push_back(mondlst::sjis::fromUtf8(word));
  }
  return words;
}

// One line of about `want` bytes (at least one word, at most 100 bytes),
// without its CR LF.
std::string line(const Words& words, std::mt19937& random, size_t want) {
  want = std::clamp<size_t>(want, 1, 100);
  std::string out;
  for (bool japanese = random() % 3 == 0;; japanese = random() % 2 == 0) {
    const std::vector<std::string>& from = japanese ? words.japanese : words.english;
    const std::string& word = from[random() % from.size()];
    size_t grown = out.size() + (out.empty() ? 0 : 1) + word.size();
    if (!out.empty() && grown > want) break;
    if (!out.empty()) out += ' ';
    out += word;
    if (out.size() >= want) break;
  }
  return out;
}

// Lines of about `bytes` in all, CR LF included, none longer than 100.
void lines(std::string& out, const Words& words, std::mt19937& random, long long bytes) {
  do {
    long long want = std::min<long long>(bytes - 2, 40 + static_cast<long long>(random() % 50));
    std::string text = line(words, random, static_cast<size_t>(std::max(want, 1LL)));
    out += text + "\r\n";
    bytes -= static_cast<long long>(text.size()) + 2;
  } while (bytes > 20);
}

// A DATA file of the questions numbered `numbers`, of about `bytes` in all.
std::string notebook(const Words& words, std::mt19937& random, const std::string& title,
                     long long bytes, const std::vector<int>& numbers) {
  std::string out = title + "\r\n\r\n";
  char number[16];
  for (size_t i = 0; i < numbers.size(); ++i) {
    // What is left shared among the questions left, so that the file comes
    // out at about its size however the lines fall.
    long long left = bytes - static_cast<long long>(out.size());
    long long each = left / static_cast<long long>(numbers.size() - i);
    long long text = std::max(each - 20, 8LL);  // less the markers and the blank line
    std::snprintf(number, sizeof number, "%04d", numbers[i]);
    out += "Q#" + std::string(number) + "#\r\n";
    lines(out, words, random, std::max(text / 3, 4LL));
    out += "A#" + std::string(number) + "#\r\n";
    lines(out, words, random, std::max(text - text / 3, 4LL));
    out += "\r\n";
  }
  return out;
}

bool save(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

// `count` different numbers from 1 to 9999, upwards, with gaps.
std::vector<int> numbersWithGaps(std::mt19937& random, int count) {
  std::vector<int> all(9999);
  for (int i = 0; i < 9999; ++i) all[static_cast<size_t>(i)] = i + 1;
  // The first numbers of a notebook are near the start, as when its author
  // counts on from 1 and now and then skips one.
  int span = std::min(9999, count + count / 4 + static_cast<int>(random() % 40));
  all.resize(static_cast<size_t>(span));
  std::shuffle(all.begin(), all.end(), random);
  all.resize(static_cast<size_t>(count));
  std::sort(all.begin(), all.end());
  return all;
}

int makeNotebooks(const std::string& dir, int files) {
  const Words words = makeWords();
  std::mt19937 random(20261221);
  constexpr long long kSmallest = 2 * 1024, kLargest = 200 * 1024;
  std::vector<long long> sizes;
  for (int i = 0; i < files; ++i) {
    sizes.push_back(files == 1 ? kSmallest : kSmallest + (kLargest - kSmallest) * i / (files - 1));
  }
  std::shuffle(sizes.begin(), sizes.end(), random);
  for (int i = 0; i < files; ++i) {
    long long bytes = sizes[static_cast<size_t>(i)];
    // From 100 to 520 bytes a question, and 20 to 400 questions.
    long long fewest = std::max(20LL, (bytes + 519) / 520);
    long long most = std::max(fewest, std::min(400LL, bytes / 100));
    long long questions = fewest + static_cast<long long>(random()) % (most - fewest + 1);
    char name[32];
    std::snprintf(name, sizeof name, "N%03d", i + 1);
    std::string title = mondlst::sjis::fromUtf8("英単語ノート ") + name;
    std::vector<int> numbers = numbersWithGaps(random, static_cast<int>(questions));
    std::string data = notebook(words, random, title, bytes, numbers);
    if (!save(dir + "/" + name + ".DAT", data)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::atoi(argv[2]) > 0 && std::atoi(argv[2]) <= 999) {
    return makeNotebooks(argv[1], std::atoi(argv[2]));
  }
  if (argc == 4 && std::atoi(argv[3]) > 0 && std::atoi(argv[3]) <= 9999) {
    const Words words = makeWords();
    std::mt19937 random(20261222);
    std::vector<int> numbers(static_cast<size_t>(std::atoi(argv[3])));
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i + 1);
    std::string title = mondlst::sjis::fromUtf8("英単語ノート");
    return save(argv[1], notebook(words, random, title, std::atoll(argv[2]), numbers)) ? 0 : 1;
  }
  std::fputs("usage: make_notebook DIR FILES | make_notebook OUT BYTES QUESTIONS\n", stderr);
  return 2;
}
