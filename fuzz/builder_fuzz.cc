// Arbitrary bytes as a DATA file: the list must always have its shape, and
// its counts must agree with the lines of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "lists/question_list_builder.h"
#include "platform/scripted_platform.h"
#include "platform/sjis_codec.h"
#include "text/line_reader.h"
#include "text/list_writer.h"
#include "text/text_ops.h"

namespace {

using namespace mondlst;

void check(bool ok) {
  if (!ok) std::abort();
}

// The lines of the input by the rules of text files, written out plainly so
// that the reader is checked against a second account of them.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(current.substr(0, 127));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  return lines;
}

bool isMarker(const std::string& line, char kind) {
  return line.size() >= 2 && line[0] == kind && line[1] == '#' && line.back() == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textSpace().releaseAll();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ScriptedPlatform platform;
  platform.files["A.DAT"] = bytes;
  EndOfDataHandler endOfData;
  ListWriter writer(platform);
  LineReader reader(platform, endOfData);
  Console console(platform, writer);
  console.setLineWidth(OutputChannel::listChannel, 200);
  writeQuestionList(reader, writer, console, endOfData, Text::make("A.DAT"),
                    Text::make("temp\\A.csv"));

  std::vector<std::string> lines = linesOf(bytes);
  size_t questions = 0, answers = 0;
  for (const std::string& line : lines) {
    if (isMarker(line, 'Q')) {
      ++questions;
    } else if (isMarker(line, 'A')) {
      ++answers;
    }
  }
  const std::string& list = platform.files.at("TEMP\\A.CSV");
  std::vector<std::string> rows;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find("\r\n", at);
    check(end != std::string::npos);  // every row ends in CR LF
    rows.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  check(rows.size() == answers + 2);
  check(rows.front() == sjis::fromUtf8("問題文開始,解答文開始,問題番号,問題文 (DATAfile=A.DAT)"));
  for (size_t i = 1; i + 1 < rows.size(); ++i) check(rows[i].size() <= 77);
  check(rows.back() == sjis::fromUtf8(",,, 以上 問題数= " + std::to_string(questions) +
                                      "問、 総行数= " + std::to_string(lines.size() + 1) +
                                      "行。"));
  return 0;
}
