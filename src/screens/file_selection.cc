/*
 * Shows one page of the index table and turns a key into a choice or a move. A paging key changes
 * topEntry, brings it back into range and returns this same screen, so that the page is drawn
 * anew. A bad number only overwrites the title row and waits for another key. The index reader has
 * to set visibleRows and topEntry first, since both drawing and choosing count from them.
 */
#include <algorithm>

#include "console/console.h"
#include "console/keyboard.h"
#include "screens/program.h"
#include "screens/screens.h"
#include "text/text_ops.h"

namespace mondlst {

namespace {

void drawPage(Program& p) {
  static const Text kTitle = Text::fromUtf8(
      "*************** データファイルを選択して、番号を入力して下さい。 ***************");
  static const Text kBorder = Text::constant(std::string(80, '*'));
  static const Text kEarlier = Text::fromUtf8(" ←/V=前の頁へ **↑/B=前の行へ ");
  static const Text kLater = Text::fromUtf8("↓/N=次の行へ ** →/M=次の頁へ ");
  static const Text kNumberRow = Text::fromUtf8("* ファイル番号 ＝ ");
  static const Text kBottom = Text::fromUtf8(
      "****************** 0/F=ファイル名をKeyBoardで入力する ******* Esc/E=終了 *******");
  static const Text kStar = Text::constant("*");
  static const Text kHash = Text::constant("#");
  static const Text kSpace = Text::constant(" ");
  Console& console = p.console;
  const RunState& s = p.state;
  const int rows = s.visibleRows;

  console.clearScreen();
  printAt(console, 0, 0, kTitle);
  for (int j = 1; j <= rows; ++j) {
    // With topEntry 4, row 2 shows entry 4 + 2 - 1 = 5. fileSelection uses the same sum to find
    // the entry of a typed number, so the two must change together.
    int k = s.topEntry + j - 1;
    // Guarded so that a page can never reach past the table.
    if (k < 1 || k > IndexTable::kCapacity) continue;
    const IndexEntry& e = s.indexTable.entry(k);
    printAt(console, 2, j, join(formatInteger(j), kHash, e.code, kSpace, e.label));
    printAt(console, 0, j, kStar);
    printAt(console, 80, j, kStar);
  }
  printAt(console, 0, rows + 1, kBorder);
  if (s.topEntry > 1) printAt(console, 8, rows + 1, kEarlier);
  // With 20 entries and 9 rows, this hint shows up to topEntry 11, whose last row is entry 19, and
  // is gone at 12.
  if (s.indexTable.entryCount > s.topEntry + rows - 1) printAt(console, 41, rows + 1, kLater);
  printAt(console, 0, rows + 2, kNumberRow);
  printAt(console, 80, rows + 2, kStar);
  printAt(console, 0, rows + 3, kBottom);
}

// Paging goes no further than the page whose last row shows the last
// entry, and no further back than entry 1.
void keepInRange(RunState& s) {
  // 20 entries and 9 rows give 12, the page of entries 12 to 20. The lower bound is applied last,
  // so 1 wins if this value is smaller.
  int last = s.indexTable.entryCount - s.visibleRows + 1;
  s.topEntry = static_cast<int16_t>(std::max(1, std::min<int>(s.topEntry, last)));
}

}  // namespace

ScreenId fileSelection(Program& p) {
  static const Text kBadNumber = Text::fromUtf8(
      "********************* データファイル番号の入力が不正です。 *********************");
  RunState& s = p.state;
  const KeyNames& k = keyNames();
  drawPage(p);
  for (;;) {
    p.console.moveCursor(18, s.visibleRows + 2);
    Text name = p.keyboard.readKeyName();
    int step = 0;
    if (name == k.esc) {
      s.returnScreen = kReturnToFileSelection;
      return ScreenId::ExitConfirmationClearing;
    } else if (name == k.m) {
      step = s.visibleRows;
    } else if (name == k.n) {
      step = 1;
    } else if (name == k.b) {
      step = -1;
    } else if (name == k.v) {
      step = -s.visibleRows;
    } else if (name == k.f || name == k.digit[0]) {
      // With 0 here, the repeat prompt later leads back to typing a name and not to this page.
      s.useIndex = 0;
      return ScreenId::FileNameEntryClearing;
    } else {
      int n = parseInteger(name);
      if (n < 1 || n > s.visibleRows) {
        printAt(p.console, 0, 0, kBadNumber);
        continue;
      }
      s.dataFileName = s.indexTable.entry(s.topEntry + n - 1).fileField;
      return ScreenId::QuestionListBuilder;
    }
    // The sum may leave the table for a moment: 2 - 9 gives -7, which keepInRange turns into 1.
    s.topEntry = static_cast<int16_t>(s.topEntry + step);
    keepInRange(s);
    return ScreenId::FileSelection;
  }
}

}  // namespace mondlst
