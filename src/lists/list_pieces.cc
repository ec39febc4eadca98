/*
 * Turns an open DATA file into printed question rows, piece by piece, through one row buffer that
 * is emptied and refilled for each piece.
 */
#include "lists/list_pieces.h"

#include "console/console.h"
#include "files/line_reader.h"
#include "lists/question_rows.h"
#include "text/line_marks.h"

namespace mondlst {

ListTotals printQuestionRows(LineReader& reader, Console& console, size_t pieceBytes) {
  Rows rows;
  rows.reserve(pieceBytes);
  RowMaker maker;
  int64_t lines = 0;
  console.selectChannel(OutputChannel::listChannel);
  readPieces(reader, pieceBytes, [&](const LinePieces& pieces, LineReader::Blocks) {
    if (pieces.size() == 0) return;
    rows.clear();
    // The maker and the line count carry over, so a question may start in one piece and be
    // answered in the next.
    lines = makeRows(pieces.bytes(), pieces.marks(), lines, &maker, &rows);
    console.printLines(rows.bytes(), rows.longest());
  });
  reader.close();
  return ListTotals{maker.questions(), lines + 1};
}

}  // namespace mondlst
