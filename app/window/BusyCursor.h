#pragma once
// The wait cursor for the length of a scope: opening or collating a large
// table can take a moment.

#include <QApplication>
#include <QCursor>

namespace tallovar {

class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace tallovar
