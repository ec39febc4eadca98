#include "lists/list_pieces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console.h"
#include "lists/question_rows.h"
#include "platform/file_threads.h"
#include "platform/spin_wait.h"
#include "text/line_reader.h"

namespace mondlst {

Piecing Piecing::forThisMachine() {
  // The calling thread and the file's own two keep three processors busy;
  // past four workers the calling thread cannot print rows any faster.
  unsigned processors = std::thread::hardware_concurrency();
  Piecing piecing;
  piecing.workers = processors >= 4 ? std::min(4u, processors - 2) : 0;
  return piecing;
}

namespace {

constexpr size_t kBlock = LineReader::kBlockSize;
// A piece that has grown this far past its size without a line start is in a
// long line: the line's bytes past its first block, up to its end, are of
// no use to any row and are left out.
constexpr size_t kLongLineAllowance = 1024;

// A piece's number (plus 1, so that none is 0), given when what it names is
// ready. Each sign has one thread that waits for it, and is woken alone.
struct Sign {
  static constexpr uint32_t kStopped = ~uint32_t{0};
  std::atomic<uint32_t> word{0};
  std::atomic<bool> sleeping{false};

  void give(uint64_t piece) {
    // Stored before the sleeper is looked for, as the sleeper says it sleeps
    // before it looks: one of the two sees the other.
    word.store(static_cast<uint32_t>(piece + 1));
    if (sleeping.load()) word.notify_all();
  }
  void stop() {
    word.store(kStopped);
    word.notify_all();
  }
  /// Whether the piece's sign came; false when the work stops first.
  bool await(uint64_t piece, const std::atomic<bool>& stopping) {
    auto want = static_cast<uint32_t>(piece + 1);
    for (;;) {
      // A piece takes some tens of microseconds.
      spinUntil([&] { return word.load() == want || stopping.load(std::memory_order_relaxed); },
                std::chrono::milliseconds(2));
      if (word.load() == want) return true;
      if (stopping.load()) return false;
      sleeping.store(true);
      uint32_t seen = word.load();
      if (seen != want && !stopping.load()) word.wait(seen);
      sleeping.store(false);
    }
  }
};

// One piece of the file and what is made of it.
struct Slot {
  std::unique_ptr<char[]> bytes;  // made when first filled, and never cleared
  size_t size = 0;
  bool last = false;   // the data ends in it
  int32_t before = 0;  // lines before it
  PieceMarks marks;
  PieceRows piece;
  Rows firstRows;
  std::exception_ptr failure;
  Sign filledAs;  // the piece held
  Sign doneAs;
};

// What a piece needs of the ones before it, given by the one just before.
struct Link {
  int32_t before = 0;
  QuestionState state;
  Sign beforeFor;  // the piece it is for
  Sign stateFor;
};

class Pieces {
 public:
  Pieces(LineReader& reader, Console& console, const Piecing& piecing)
      : reader_(reader),
        console_(console),
        pieceBytes_(std::max(piecing.pieceBytes, kBlock)),
        workers_(piecing.workers),
        slotCount_(piecing.workers + 2),
        slots_(new Slot[slotCount_]),
        links_(new Link[2 * slotCount_]) {}
  ~Pieces() { stop(); }
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;

  ListTotals run();

 private:
  Slot& slotOf(uint64_t piece) { return slots_[piece % slotCount_]; }
  Link& linkOf(uint64_t piece) { return links_[piece % (2 * slotCount_)]; }
  bool fill(Slot& slot);
  bool work(uint64_t piece);  // whether the data ends in it
  void print(uint64_t piece);
  void startWorkers();
  void serve(unsigned worker);
  void stop();

  LineReader& reader_;
  Console& console_;
  size_t pieceBytes_;
  unsigned workers_;
  size_t slotCount_;
  std::unique_ptr<Slot[]> slots_;
  // Twice as many as the slots: a link is given before the piece it is for
  // is filled, while the piece that used it last may still be waiting.
  std::unique_ptr<Link[]> links_;
  char carry_[kBlock] = {};  // the start of the next piece, read with the last
  size_t carried_ = 0;
  ListTotals totals_;

  std::vector<std::thread> threads_;
  std::atomic<bool> stopping_{false};
};

// The first 0x00 byte among `count`, or null: a block is looked at as a
// whole first, since it seldom holds one.
const char* findZero(const char* bytes, size_t count) {
#if defined(__SSE2__)
  if (count == kBlock) {
    auto at = [&](size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)); };
    __m128i least = at(0);
    for (size_t i = 16; i < kBlock; i += 16) least = _mm_min_epu8(least, at(i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) == 0) return nullptr;
  }
#endif
  return static_cast<const char*>(std::memchr(bytes, 0, count));
}

// The position after the last line end in [from, size) that is known to be
// one, or 0: an LF, or a CR whose next byte is in the piece and no LF.
size_t lastLineStart(const char* bytes, size_t from, size_t size) {
  for (size_t p = size; p > from; --p) {
    char c = bytes[p - 1];
    if (c == '\n' || (c == '\r' && p < size && bytes[p] != '\n')) return p;
  }
  return 0;
}

bool Pieces::fill(Slot& slot) {
  if (!slot.bytes) {
    // The piece's size, a line's allowance and a block past it that may
    // have to be read to know a CR alone, and the block read. The room for
    // what the workers make is made here too, so that they seldom allocate
    // memory (and the allocator then keeps no memory apart for them).
    size_t most = pieceBytes_ + kLongLineAllowance + 2 * kBlock;
    slot.bytes.reset(new char[most + kPieceSlack]);
    slot.marks.reserve(most);
    slot.piece.rows.reserve(pieceBytes_);
    slot.firstRows.reserve(4096);
  }
  char* bytes = slot.bytes.get();
  size_t size = carried_;
  std::memcpy(bytes, carry_, carried_);
  carried_ = 0;
  bool skipping = false;  // the rest of a long line, up to its end
  for (;;) {
    long got = reader_.readBlock(bytes + size);
    auto count = static_cast<size_t>(got);
    bool ends = count < kBlock;
    // The data ends at a 0x00 byte; nothing after it is read.
    if (const char* zero = findZero(bytes + size, count)) {
      count = static_cast<size_t>(zero - (bytes + size));
      ends = true;
    }
    size_t fresh = size;
    if (skipping) {
      const char* from = bytes + size;
      const char* end = std::find_if(from, from + count, [](char c) { return c == '\r' || c == '\n'; });
      count -= static_cast<size_t>(end - from);
      std::memmove(bytes + size, end, count);
      skipping = count == 0;
    }
    size += count;
    if (ends) {
      slot.size = size;
      slot.last = true;
      break;
    }
    if (size < pieceBytes_ || skipping) continue;
    // The piece ends at the last line start among the new bytes (the one
    // before them may be a CR that they show to be alone).
    if (size_t start = lastLineStart(bytes, fresh > 0 ? fresh - 1 : 0, size); start != 0) {
      carried_ = size - start;
      std::memcpy(carry_, bytes + start, carried_);
      slot.size = start;
      slot.last = false;
      break;
    }
    if (size >= pieceBytes_ + kLongLineAllowance && bytes[size - 1] != '\r') {
      // A line that began before the piece's size goes on: only its first
      // block is kept.
      size_t start = lastLineStart(bytes, 0, size);
      if (size - start > kBlock) {
        size = start + kBlock;
        skipping = true;
      }
    }
  }
  // The search for a line's end stops past the piece (at a CR, which ends no
  // line of the piece before it); what is read past it, and counts for
  // nothing, is not left unset.
  bytes[slot.size] = '\r';
  std::memset(bytes + slot.size + 1, 0, kPieceSlack - 1);
  return slot.last;
}

ListTotals Pieces::run() {
  Link& first = linkOf(0);
  first.before = 0;
  first.state = QuestionState{};
  first.beforeFor.give(0);
  first.stateFor.give(0);
  uint64_t filled = 0;
  uint64_t printed = 0;
  for (bool last = false; !last; ++filled) {
    while (printed + slotCount_ <= filled) print(printed++);
    Slot& slot = slotOf(filled);
    last = fill(slot);
    if (last) reader_.close();
    if (filled == 0 && !last) startWorkers();
    if (workers_ == 0 || (filled == 0 && last)) {
      work(filled);
      continue;
    }
    slot.filledAs.give(filled);
  }
  while (printed < filled) print(printed++);
  stop();
  return totals_;
}

void Pieces::startWorkers() {
  // The workers take the pieces in turns, so their number is settled before
  // the first piece is given; without as many threads as asked for, those
  // there are do the work, or the calling thread alone.
  unsigned started = 0;
  try {
    for (; started < workers_; ++started) {
      threads_.push_back(startQuietThread("list-rows", [this, started] { serve(started); }));
    }
  } catch (const std::system_error&) {
    workers_ = started;
  }
}

void Pieces::serve(unsigned worker) {
  for (uint64_t piece = worker;; piece += workers_) {
    Slot& slot = slotOf(piece);
    if (!slot.filledAs.await(piece, stopping_)) return;
    if (work(piece)) return;
  }
}

bool Pieces::work(uint64_t piece) {
  Slot& slot = slotOf(piece);
  Link& in = linkOf(piece);
  Link& out = linkOf(piece + 1);
  // Once the piece is done its slot may be filled again at once.
  bool last = slot.last;
  try {
    const char* bytes = slot.bytes.get();
    int32_t lines = slot.marks.mark(bytes, slot.size);
    if (!in.beforeFor.await(piece, stopping_)) return last;
    int32_t before = in.before;
    slot.before = before;
    if (!slot.last) {
      out.before = before + lines;
      out.beforeFor.give(piece + 1);
    }
    makeLaterRows(bytes, slot.marks, before, &slot.piece);
    bool settled = slot.piece.settled;
    if (settled && !slot.last) {
      out.state = slot.piece.after;
      out.stateFor.give(piece + 1);
    }
    if (!in.stateFor.await(piece, stopping_)) return last;
    QuestionState state = in.state;
    makeFirstRows(bytes, slot.marks, slot.piece, before, &state, &slot.firstRows);
    if (!settled && !slot.last) {
      out.state = state;
      out.stateFor.give(piece + 1);
    }
  } catch (...) {
    slot.failure = std::current_exception();
  }
  slot.doneAs.give(piece);
  return last;
}

void Pieces::print(uint64_t piece) {
  Slot& slot = slotOf(piece);
  slot.doneAs.await(piece, stopping_);
  if (slot.failure) std::rethrow_exception(slot.failure);
  console_.selectChannel(OutputChannel::listChannel);
  console_.printLines(slot.firstRows.bytes(), slot.firstRows.longest());
  console_.printLines(slot.piece.rows.bytes(), slot.piece.rows.longest());
  totals_.questions += slot.piece.questions;
  if (slot.last) totals_.lines = slot.before + slot.piece.lines + 1;
}

void Pieces::stop() {
  // Every sign changes, so that no thread sleeps on; each then sees the stop.
  stopping_.store(true);
  for (size_t i = 0; i < slotCount_; ++i) {
    slots_[i].filledAs.stop();
    slots_[i].doneAs.stop();
  }
  for (size_t i = 0; i < 2 * slotCount_; ++i) {
    links_[i].beforeFor.stop();
    links_[i].stateFor.stop();
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace

ListTotals printQuestionRows(LineReader& reader, Console& console, const Piecing& piecing) {
  Pieces pieces(reader, console, piecing);
  return pieces.run();
}

}  // namespace mondlst
