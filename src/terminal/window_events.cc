#include "terminal/window_events.h"

#include "terminal/kept_screen.h"

namespace mondlst {

WindowAction ConsoleEvents::start(const ConsoleWindow& window) {
  columns_ = window.columns();
  rows_ = window.rows();
  bool fits = columns_ >= KeptScreen::kColumns && rows_ >= KeptScreen::kRows;
  return fits ? WindowAction::none : WindowAction::showNotice;
}

void ConsoleEvents::add(const ConsoleInputRecord& record) {
  if (record.type == ConsoleInputRecord::Type::key) keys_.add(record.key);
  if (record.type == ConsoleInputRecord::Type::windowBufferSize) sizeReported_ = true;
}

WindowAction ConsoleEvents::look(const ConsoleWindow& window) {
  sizeReported_ = false;
  if (window.columns() == columns_ && window.rows() == rows_) return WindowAction::none;
  // A window too small may have changed and still be too small: the
  // console may have moved or wrapped the notice, which is shown anew.
  return start(window) == WindowAction::none ? WindowAction::repaint : WindowAction::showNotice;
}

}  // namespace mondlst
