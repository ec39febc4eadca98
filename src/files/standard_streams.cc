/*
 * Writes text straight to the platform's standard streams, past the console's column counting;
 * only answerOnOutput turns a failed write into a result.
 */
#include "files/standard_streams.h"

#include <string>

#include "text/control_bytes.h"
#include "text/sjis_codec.h"

namespace mondlst {

void writeStandardText(Platform& platform, Platform::StandardStream stream, std::string_view text) {
  FileError ignored;
  platform.writeStandard(stream, text, &ignored);
}

void printError(Platform& platform, std::string_view line) {
  // The newline joins after the conversion, so it stays a real line end.
  writeStandardText(platform, Platform::StandardStream::errors, withControlPictures(line) + "\n");
}

int answerOnOutput(Platform& platform, std::string_view program, std::string_view text,
                   std::string_view what) {
  FileError err;
  if (platform.writeStandard(Platform::StandardStream::output, text, &err)) return 0;
  // The system's reason is converted from Shift-JIS to UTF-8 before it joins the line.
  std::string line = std::string(program) + ": cannot write the " + std::string(what) + ": " +
                     sjis::toUtf8(err.text);
  printError(platform, line);
  return 1;
}

}  // namespace mondlst
