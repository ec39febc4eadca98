/*
 * Hands the pending bytes to the platform; once failure_ holds a reason, later bytes are dropped
 * unwritten.
 */
#include "batch/standard_output.h"

#include "text/sjis_codec.h"

namespace mondlst {

void StandardOutput::flush() {
  FileError err;
  if (!pending_.empty() && failure_.empty() &&
      !platform_.writeStandard(Platform::StandardStream::output, pending_, &err)) {
    failure_ = sjis::toUtf8(err.text);
  }
  pending_.clear();
}

}  // namespace mondlst
