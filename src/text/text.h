// Texts: immutable Shift-JIS byte strings. The texts that the program makes
// at run time share one bounded text space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mondlst {

/// The longest text that a cut or a concatenation makes.
inline constexpr size_t kLongestMadeText = 255;

/// A sequence of 0 or more bytes, none of them 0x00. Copies share their bytes.
/// Constant texts (literals, key names) take nothing from the text space;
/// made texts take their length plus one from it while any copy refers to
/// them.
class Text {
 public:
  Text() noexcept = default;
  Text(const Text& other) noexcept;
  Text(Text&& other) noexcept;
  Text& operator=(const Text& other) noexcept;
  Text& operator=(Text&& other) noexcept;
  ~Text();

  /// A constant text of these bytes; it lives for the whole run and takes
  /// nothing from the text space. Meant for literals, each made once.
  static Text constant(std::string_view bytes);

  /// A constant text of the Shift-JIS form of a UTF-8 literal, so that screen
  /// texts are readable in the source.
  static Text fromUtf8(std::string_view utf8);

  /// A made text of these bytes, cut to kLongestMadeText bytes. Raises "M"
  /// when the text space is too full to take it.
  static Text make(std::string_view bytes);

  std::string_view view() const noexcept;
  size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  /// The byte at 0-based index `i`, as an unsigned value.
  uint8_t at(size_t i) const noexcept { return static_cast<uint8_t>(view()[i]); }

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }

  struct Block;

 private:
  explicit Text(Block* block) noexcept : block_(block) {}
  void release() noexcept;

  Block* block_ = nullptr;
};

/// The bounded space that made texts share: kCapacity bytes in all.
class TextSpace {
 public:
  static constexpr size_t kCapacity = 60372;

  /// The bytes taken by the made texts that are still referred to.
  size_t used() const noexcept { return used_; }

  /// Frees the whole space at once. Values that still refer to a made
  /// text keep its bytes readable, but no longer count against the space.
  void releaseAll() noexcept;

 private:
  friend class Text;
  size_t used_ = 0;
  uint32_t generation_ = 0;
};

/// The text space of the run.
TextSpace& textSpace() noexcept;

}  // namespace mondlst
