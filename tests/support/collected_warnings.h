// A check's warnings kept as lines, for tests that compare them whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/data_check.h"

namespace mondlst {

/// Each warning as "LINE: MESSAGE [TAG]", or "LINE:COLUMN: MESSAGE [TAG]".
class CollectedWarnings : public CheckReport {
 public:
  void warn(int64_t line, int32_t column, CheckTag tag, std::string_view message) override {
    std::string place = std::to_string(line);
    if (column > 0) place += ":" + std::to_string(column);
    lines.push_back(place + ": " + std::string(message) + " [" + std::string(checkTagName(tag)) +
                    "]");
  }
  std::vector<std::string> lines;
};

}  // namespace mondlst
