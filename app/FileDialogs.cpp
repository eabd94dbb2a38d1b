/*
 * Builds the requests for the program's three file dialogs and runs them, either through a
 * process-wide hook or through a real QFileDialog. Execute asks the hook when one is set, else
 * shows the dialog. On acceptance the chosen path goes into the request's FileName, and for the
 * real dialog the chosen filter goes into SelectedFilter, so a request that is reused reopens with
 * the last name and filter. SetFileDialogHook swaps the hook and returns the old one, so a caller
 * can put it back.
 */
#include "app/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tallovar {

namespace {

// A function-local static, so every call shares one hook that exists before first use; it stays
// empty until SetFileDialogHook sets one.
FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

std::optional<QString> ShowFileDialog(FileDialog& request, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(request.Name);
    dialog.setNameFilter(request.Filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.DialogMode == FileDialog::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The save dialog does not ask before returning the name of a file that already exists.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(request.DefaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // The folder comes from the command; the kept name only fills the name box.
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    if (!request.FileName.isEmpty()) dialog.selectFile(QFileInfo(request.FileName).fileName());
    if (!request.SelectedFilter.isEmpty()) dialog.selectNameFilter(request.SelectedFilter);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selection counts as cancelled, so FileName keeps its old value.
    if (files.isEmpty()) return std::nullopt;
    request.SelectedFilter = dialog.selectedNameFilter();
    return files.front();
}

}  // namespace

FileDialog ModulePositionsDialog() {
    return {QStringLiteral("OpenDialog1"),
            FileDialog::Mode::Open,
            QStringLiteral("Modules Position *.pos (*.pos *.POS)"),
            {},
            {},
            {},
            {}};
}

FileDialog OpenTableDialog() {
    return {QStringLiteral("OpenDialog2"),
            FileDialog::Mode::Open,
            QStringLiteral("Tab delimited file *.tab (*.tab *.TAB)"),
            {},
            {},
            {},
            {}};
}

FileDialog SaveTableDialog() {
    return {QStringLiteral("SaveDialog1"),
            FileDialog::Mode::Save,
            QStringLiteral("Tab Text *.tab (*.tab *.TAB)"),
            QStringLiteral("tab"),
            QStringLiteral("Untitled"),
            {},
            {}};
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool Execute(FileDialog& dialog, QWidget* parent) {
    // An empty hook sends the request to the real dialog; a hook's nullopt means cancelled, just
    // as a rejected dialog does.
    const std::optional<QString> chosen = Hook() ? Hook()(dialog) : ShowFileDialog(dialog, parent);
    if (!chosen) return false;
    dialog.FileName = *chosen;
    return true;
}

}  // namespace tallovar
