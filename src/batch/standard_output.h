// The batch tool's two streams: the output, for the names of the lists and
// the warnings of a check, and the error stream, for messages.
#pragma once

#include <string>
#include <string_view>

#include "files/standard_streams.h"
#include "platform/platform.h"

namespace mondlst {

/// The standard output, through the platform, which shows the text on a
/// console as the console's own and passes it byte for byte elsewhere. Its
/// first failure is kept: a script that reads the names would miss lists.
class StandardOutput {
 public:
  explicit StandardOutput(Platform& platform)
      : platform_(platform), terminal_(platform.outputIsTerminal()) {}
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  /// Whether the output is a terminal, where names are shown safely.
  bool terminal() const { return terminal_; }
  void put(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= kWrite) flush();
  }
  /// Ends a line with `end`; on a terminal the line goes out at once.
  void endLine(char end) {
    pending_.push_back(end);
    if (terminal_) flush();
  }
  void flush();
  /// Why some output was lost, or nothing.
  const std::string& failure() const { return failure_; }

 private:
  // The output goes out in writes of about this size, so that a check's
  // many warnings take few writes.
  static constexpr size_t kWrite = 256 * 1024;

  Platform& platform_;
  bool terminal_;
  std::string pending_;
  std::string failure_;
};

}  // namespace mondlst
