#include "text/text.h"

#include <cassert>
#include <cstring>
#include <new>
#include <vector>

#include "text/failure.h"
#include "text/sjis_codec.h"

namespace mondlst {

struct Text::Block {
  uint32_t refs;
  uint32_t generation;
  uint16_t length;
  uint8_t sizeClass;  // index into the free lists; kConstant for constants

  // The bytes follow the block, in the same allocation.
  char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
  const char* bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};

namespace {

constexpr uint8_t kConstant = 0xFF;
// Blocks are recycled by size class, so that reading line after line does
// not go back to the heap for each line.
constexpr size_t kClassCapacity[] = {16, 32, 64, 128, 256};
constexpr size_t kClasses = sizeof(kClassCapacity) / sizeof(kClassCapacity[0]);

std::vector<Text::Block*>& freeList(size_t sizeClass) {
  // Never destroyed: texts in static storage may return their blocks while
  // the program exits.
  static auto* lists = new std::vector<Text::Block*>[kClasses];
  return lists[sizeClass];
}

size_t classFor(size_t length) {
  size_t c = 0;
  while (kClassCapacity[c] < length) ++c;
  return c;
}

Text::Block* newBlock(size_t capacity) {
  return static_cast<Text::Block*>(::operator new(sizeof(Text::Block) + capacity));
}

}  // namespace

TextSpace& textSpace() noexcept {
  static TextSpace space;
  return space;
}

void TextSpace::releaseAll() noexcept {
  used_ = 0;
  ++generation_;
}

Text Text::constant(std::string_view bytes) {
  assert(bytes.find('\0') == std::string_view::npos);
  Block* b = newBlock(bytes.size());
  *b = Block{1, 0, static_cast<uint16_t>(bytes.size()), kConstant};
  std::memcpy(b->bytes(), bytes.data(), bytes.size());
  return Text(b);
}

Text Text::fromUtf8(std::string_view utf8) { return constant(sjis::fromUtf8(utf8)); }

Text Text::make(std::string_view bytes) {
  if (bytes.empty()) return Text();
  if (bytes.size() > kLongestMadeText) bytes = bytes.substr(0, kLongestMadeText);
  assert(bytes.find('\0') == std::string_view::npos);
  TextSpace& space = textSpace();
  size_t needed = bytes.size() + 1;
  if (space.used_ + needed > TextSpace::kCapacity) raiseFailure(FailureCode::M);
  size_t c = classFor(bytes.size());
  std::vector<Block*>& list = freeList(c);
  Block* b;
  if (list.empty()) {
    b = newBlock(kClassCapacity[c]);
  } else {
    b = list.back();
    list.pop_back();
  }
  *b = Block{1, space.generation_, static_cast<uint16_t>(bytes.size()), static_cast<uint8_t>(c)};
  std::memcpy(b->bytes(), bytes.data(), bytes.size());
  space.used_ += needed;
  return Text(b);
}

Text::Text(const Text& other) noexcept : block_(other.block_) {
  if (block_ != nullptr) ++block_->refs;
}

Text::Text(Text&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }

Text& Text::operator=(const Text& other) noexcept {
  if (other.block_ != nullptr) ++other.block_->refs;
  release();
  block_ = other.block_;
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

Text::~Text() { release(); }

void Text::release() noexcept {
  if (block_ != nullptr && --block_->refs == 0) {
    if (block_->sizeClass == kConstant) {
      ::operator delete(block_);
    } else {
      TextSpace& space = textSpace();
      // A text made before the last release of the whole space no longer
      // counts against it.
      if (block_->generation == space.generation_) {
        space.used_ -= block_->length + 1u;
      }
      freeList(block_->sizeClass).push_back(block_);
    }
  }
  block_ = nullptr;
}

std::string_view Text::view() const noexcept {
  return block_ == nullptr ? std::string_view() : std::string_view(block_->bytes(), block_->length);
}

size_t Text::size() const noexcept { return block_ == nullptr ? 0 : block_->length; }

}  // namespace mondlst
