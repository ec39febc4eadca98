#include "lists/list_pieces.h"

#include <algorithm>

#include "console/console.h"
#include "lists/question_rows.h"
#include "text/line_marks.h"
#include "text/line_reader.h"

namespace mondlst {

ListTotals printQuestionRows(LineReader& reader, Console& console, size_t pieceBytes) {
  size_t most = std::max(pieceBytes / LineReader::kBlockSize, size_t{1}) * LineReader::kBlockSize;
  LinePieces pieces(most);
  Rows rows;
  rows.reserve(most);
  RowMaker maker;
  int32_t lines = 0;
  for (bool ended = false; !ended;) {
    LineReader::Blocks got = reader.readBlocks(pieces.room(), most);
    ended = got.ended;
    pieces.cut(got.size, got.ended);
    if (pieces.size() > 0) {
      rows.clear();
      lines = makeRows(pieces.bytes(), pieces.marks(), lines, &maker, &rows);
      console.selectChannel(OutputChannel::listChannel);
      console.printLines(rows.bytes(), rows.longest());
    }
    pieces.next();
  }
  reader.close();
  return ListTotals{maker.questions, lines + 1};
}

}  // namespace mondlst
