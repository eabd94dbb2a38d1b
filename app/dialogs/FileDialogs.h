#pragma once
// The window's file dialogs. Each keeps its file name between uses and
// starts in the folder the command gives it. Showing goes through a hook, so
// tests can answer the dialogs without a modal window.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tallovar {

struct FileDialog {
    enum class Mode { Open, Save };

    QString Name;  // the widget name: "OpenDialog2", ...
    Mode DialogMode = Mode::Open;
    QString Filter;  // shown without patterns: "Tab Text *.tab (*.tab)"; ";;" between entries
    QString DefaultSuffix;   // added to a name typed without one (saving only)
    QString FileName;        // the file chosen last, kept between uses
    QString InitialDir;      // set by the command before each use
    QString SelectedFilter;  // the entry of Filter chosen last (the first when empty)
    // Saving asks before replacing a file (the toolkit's own question); only
    // File > Save keeps its original way of replacing without a word.
    bool ConfirmOverwrite = true;
};

// None of these dialogs checks that the file exists, and File > Save never
// asks before replacing a file.
[[nodiscard]] FileDialog ModulePositionsDialog();  // OpenDialog1: module-position import
[[nodiscard]] FileDialog OpenTableDialog();        // OpenDialog2: File > Open
[[nodiscard]] FileDialog SaveTableDialog();        // SaveDialog1: File > Save

// Answers a shown dialog: the chosen path, or nothing for a cancel; it may
// set the dialog's SelectedFilter as the user would.
using FileDialogHook = std::function<std::optional<QString>(FileDialog& dialog)>;
// Replaces the hook (an empty hook brings back the real dialogs); gives the
// one it replaced.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The file dialogs keep what they remember (the folders visited, the view)
// for the run only: nothing goes to a settings file of the toolkit's own
// beside Tallovar.ini. Done before the first dialog is made.
void KeepFileDialogStateInMemory();

// The toolkit's dialog for the request, not yet shown (Execute shows it).
[[nodiscard]] std::unique_ptr<QFileDialog> QtFileDialog(const FileDialog& request, QWidget* parent);

// Shows the dialog. When the user chooses a file, its path becomes the
// dialog's FileName, the filter entry shown becomes its SelectedFilter, and
// the result is true.
[[nodiscard]] bool Execute(FileDialog& dialog, QWidget* parent);

}  // namespace tallovar
