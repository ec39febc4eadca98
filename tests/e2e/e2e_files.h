// Files on disk for the end-to-end runs: DATA files, the lists made of
// them, and snapshots of a run's directory.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace mondlst::e2e {

namespace fs = std::filesystem;

inline std::string toSjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A DATA file of `n` questions, four lines each, and the list rows mondlst
/// makes of it. `question` begins every question line; it is short enough
/// that no row is cut.
struct Notebook {
  std::string data;
  std::string rows;
  int questions = 0;
};
inline Notebook notebook(int n, const std::string& question = "word") {
  Notebook b;
  b.questions = n;
  const std::string answer = toSjis("単語");
  for (int i = 1; i <= n; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i % 10000);
    std::string text = question + " " + std::to_string(i);
    b.data +=
        std::string("Q#") + number + "#\r\n" + text + "\r\nA#" + number + "#\r\n" + answer + "\r\n";
    b.rows += " " + std::to_string(4 * i - 2) + ", " + std::to_string(4 * i) + "," + number + ", " +
              text + "\r\n";
  }
  return b;
}

/// The whole list file of a notebook read under `name`.
inline std::string listOf(const std::string& name, const Notebook& b) {
  return toSjis("問題文開始,解答文開始,問題番号,問題文 (DATAfile=") + name + ")\r\n" + b.rows +
         toSjis(",,, 以上 問題数= " + std::to_string(b.questions) +
                "問、 総行数= " + std::to_string(4 * b.questions + 1) + "行。") +
         "\r\n";
}

/// Every entry under a directory, by its path relative to it, with a file's
/// bytes; a directory's entry is "<dir>".
using Tree = std::map<std::string, std::string>;
inline Tree treeOf(const fs::path& root) {
  Tree tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    tree[rel] = e.is_directory() ? "<dir>" : readFile(e.path());
  }
  return tree;
}

/// The names in one directory, without their contents, sorted.
inline std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// What differs between two trees, for a failure message; empty if nothing.
inline std::string treeDifference(const Tree& before, const Tree& after) {
  std::string out;
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end()) {
      out += "  new: " + name + " (" + std::to_string(bytes.size()) + " bytes)\n";
    } else if (it->second != bytes) {
      out += "  changed: " + name + "\n";
    }
  }
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) out += "  gone: " + name + "\n";
  }
  return out;
}

}  // namespace mondlst::e2e
