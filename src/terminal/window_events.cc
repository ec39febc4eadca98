#include "terminal/window_events.h"

#include "terminal/kept_screen.h"

namespace mondlst {

namespace {

bool fits(const ConsoleWindow& window) {
  return window.columns() >= KeptScreen::kColumns && window.rows() >= KeptScreen::kRows;
}

}  // namespace

WindowAction ConsoleEvents::start(const ConsoleWindow& window) {
  columns_ = window.columns();
  rows_ = window.rows();
  return fits(window) ? WindowAction::none : WindowAction::showNotice;
}

void ConsoleEvents::add(const ConsoleInputRecord& record) {
  if (record.type == ConsoleInputRecord::Type::key) keys_.add(record.key);
  if (record.type == ConsoleInputRecord::Type::windowBufferSize) sizeReported_ = true;
}

WindowAction ConsoleEvents::look(const ConsoleWindow& window) {
  sizeReported_ = false;
  if (window.columns() == columns_ && window.rows() == rows_) return WindowAction::none;
  columns_ = window.columns();
  rows_ = window.rows();
  // A window too small may have changed and still be too small: the
  // console may have moved or wrapped the notice, which is shown anew.
  return fits(window) ? WindowAction::repaint : WindowAction::showNotice;
}

}  // namespace mondlst
