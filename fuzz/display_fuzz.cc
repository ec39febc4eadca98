// Arbitrary program output through the display, as the terminal would get it.
//
// Three runs of the same bytes:
//   - all of them as direct output, in one call and in chunks that the bytes
//     decide: the output must not depend on the chunks;
//   - all of them as fast output, likewise;
//   - records that mix the two roads: a head byte whose low bit picks fast
//     (0) or direct (1) output and whose other bits are how many bytes
//     follow for it.
// In each, for a UTF-8 and a Shift-JIS terminal: a UTF-8 terminal gets valid
// UTF-8 without C1 controls; no control byte but CR, LF, BS and the ESC of
// our own sequences reaches either; and those sequences are exactly the ones
// that the direct output held, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/display.h"

namespace {

using namespace mondlst;

void check(bool ok) {
  if (!ok) std::abort();
}

enum class Road { fast, direct };

struct Call {
  Road road;
  std::string_view bytes;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at `s[i]` one or two digits of a number from 1 to 99 followed by
// `end`; advances `i` past `end`.
bool readField(std::string_view s, size_t& i, char end, int* value) {
  size_t start = i;
  int v = 0;
  while (i < s.size() && isDigit(s[i]) && i - start < 2) v = v * 10 + (s[i++] - '0');
  if (i == start || v == 0 || i == s.size() || s[i] != end) return false;
  ++i;
  *value = v;
  return true;
}

// The sequences that a stretch of uninterrupted direct output holds, as the
// terminal must get them. A sequence holds no ESC, so every ESC begins at
// most one, and they never overlap.
void appendHeldSequences(std::string_view s, std::vector<std::string>& out) {
  for (size_t at = 0; (at = s.find('\x1b', at)) != std::string_view::npos; ++at) {
    std::string_view rest = s.substr(at);
    if (rest.substr(0, 4) == "\x1b[2J") {
      out.push_back("\x1b[2J");
      out.push_back("\x1b[H");
      continue;
    }
    size_t i = 2;
    int row = 0, column = 0;
    if (rest.substr(0, 2) == "\x1b[" && readField(rest, i, ';', &row) &&
        readField(rest, i, 'H', &column)) {
      out.push_back("\x1b[" + std::to_string(row) + ";" + std::to_string(std::min(column, 80)) +
                    "H");
    }
  }
}

// The length of the UTF-8 character at `s[i]`, or 0 when none begins there.
// Overlong forms, surrogates and code points past U+10FFFF are refused, and
// so are the C1 controls, which some terminals obey.
size_t utf8CharacterAt(std::string_view s, size_t i) {
  auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  size_t length;
  uint8_t low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    if (b0 == 0xC2) low = 0xA0;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    auto b = static_cast<uint8_t>(s[i + k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

void checkOutput(TerminalEncoding encoding, std::string_view out,
                 const std::vector<std::string>& sequences) {
  std::vector<std::string> sent;
  for (size_t i = 0; i < out.size();) {
    auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      // ESC [ then digits and ';' up to the final byte, which is J or H.
      size_t end = i + 2;
      check(out.substr(i, 2) == "\x1b[");
      while (end < out.size() && (isDigit(out[end]) || out[end] == ';')) ++end;
      check(end < out.size() && (out[end] == 'J' || out[end] == 'H'));
      sent.emplace_back(out.substr(i, end + 1 - i));
      i = end + 1;
      continue;
    }
    check(b >= 0x20 || b == '\r' || b == '\n' || b == '\b');
    check(b != 0x7F);
    if (encoding == TerminalEncoding::utf8) {
      size_t length = utf8CharacterAt(out, i);
      check(length > 0);
      i += length;
    } else {
      ++i;
    }
  }
  check(sent == sequences);
}

std::string run(TerminalEncoding encoding, const std::vector<Call>& calls) {
  Display display(encoding);
  std::string out;
  for (const Call& call : calls) {
    if (call.road == Road::fast) {
      display.text(call.bytes, out);
    } else {
      display.direct(call.bytes, out);
    }
  }
  display.finish(out);
  return out;
}

// The sequences that direct output in `calls` holds: fast output between two
// direct calls ends a stretch, even when it is empty.
std::vector<std::string> heldSequences(const std::vector<Call>& calls) {
  std::vector<std::string> sequences;
  std::string stretch;
  for (const Call& call : calls) {
    if (call.road == Road::direct) {
      stretch += call.bytes;
    } else {
      appendHeldSequences(stretch, sequences);
      stretch.clear();
    }
  }
  appendHeldSequences(stretch, sequences);
  return sequences;
}

// The bytes in chunks of 1 to 8, each length taken from the byte that
// begins the chunk.
std::vector<Call> chunked(Road road, std::string_view bytes) {
  std::vector<Call> calls;
  calls.reserve(bytes.size() / 4 + 1);
  for (size_t at = 0; at < bytes.size();) {
    size_t length = std::min<size_t>(static_cast<uint8_t>(bytes[at]) % 8 + 1, bytes.size() - at);
    calls.push_back({road, bytes.substr(at, length)});
    at += length;
  }
  return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Call> mixed;
  for (size_t at = 0; at < size;) {
    uint8_t head = data[at++];
    size_t length = std::min<size_t>(head >> 1, size - at);
    mixed.push_back({head & 1 ? Road::direct : Road::fast, bytes.substr(at, length)});
    at += length;
  }
  for (TerminalEncoding encoding : {TerminalEncoding::utf8, TerminalEncoding::shiftJis}) {
    for (Road road : {Road::fast, Road::direct}) {
      std::vector<Call> whole = {{road, bytes}};
      std::string out = run(encoding, whole);
      check(run(encoding, chunked(road, bytes)) == out);
      checkOutput(encoding, out, heldSequences(whole));
    }
    checkOutput(encoding, run(encoding, mixed), heldSequences(mixed));
  }
  return 0;
}
