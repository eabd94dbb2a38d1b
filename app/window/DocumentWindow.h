#pragma once
// Help's documents shown by the program itself, for a desktop with no viewer
// for text files: a plain read-only text window.

#include <QString>

class QWidget;

namespace tallovar {

// Opens a window (a child window of parent, closed with it) showing the file's
// text. Throws EFOpenError when the file cannot be read.
void ShowDocument(const QString& path, QWidget* parent);

}  // namespace tallovar
