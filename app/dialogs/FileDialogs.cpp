/*
 * Turns plain FileDialog requests into the toolkit's file dialogs and shows them. Execute sends a
 * request either to the hook that tests install or to ShowFileDialog, which builds the dialog
 * through QtFileDialog, runs it modally and writes back the chosen filter entry; Execute then
 * stores the chosen path in FileName, so the next use starts from it. QtFileDialog first calls
 * KeepFileDialogStateInMemory, which redirects the QSettings user paths once per run. The hook
 * lives in one function-local static that SetFileDialogHook and Execute share.
 */
#include "app/dialogs/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace tallovar {

namespace {

// Made on first use and empty until SetFileDialogHook puts a hook in; Execute tests it for
// emptiness on every call.
FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

// An accepted dialog with no selected file counts as a cancel. SelectedFilter is written back only
// on success, so a cancel leaves the request's filter as it was.
std::optional<QString> ShowFileDialog(FileDialog& request, QWidget* parent) {
    const std::unique_ptr<QFileDialog> made = QtFileDialog(request, parent);
    QFileDialog& dialog = *made;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    request.SelectedFilter = dialog.selectedNameFilter();
    return files.front();
}

}  // namespace

std::unique_ptr<QFileDialog> QtFileDialog(const FileDialog& request, QWidget* parent) {
    KeepFileDialogStateInMemory();
    auto made = std::make_unique<QFileDialog>(parent);
    QFileDialog& dialog = *made;
    dialog.setObjectName(request.Name);
    // Entries are split on ";;", and HideNameFilterDetails keeps the parenthesised pattern lists
    // out of the entries the user sees.
    dialog.setNameFilters(request.Filter.split(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // AnyFile accepts a name that does not exist, in open mode too.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.DialogMode == FileDialog::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The inverse of ConfirmOverwrite: SaveTableDialog sets it false, so File > Save replaces
        // a file without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
        dialog.setDefaultSuffix(request.DefaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // The folder comes from the command; the kept name only fills the name box.
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    // Only the name part of the kept FileName is used; its folder is dropped in favour of
    // InitialDir.
    if (!request.FileName.isEmpty()) dialog.selectFile(QFileInfo(request.FileName).fileName());
    if (!request.SelectedFilter.isEmpty()) dialog.selectNameFilter(request.SelectedFilter);
    return made;
}

// Fields in declaration order: Name, DialogMode, Filter, DefaultSuffix, FileName, InitialDir,
// SelectedFilter, ConfirmOverwrite.
FileDialog ModulePositionsDialog() {
    return {QStringLiteral("OpenDialog1"),
            FileDialog::Mode::Open,
            QStringLiteral("Modules Position *.pos (*.pos *.POS)"),
            {},
            {},
            {},
            {},
            true};
}

FileDialog OpenTableDialog() {
    return {QStringLiteral("OpenDialog2"),
            FileDialog::Mode::Open,
            QStringLiteral("Tab delimited file *.tab *.tsv *.txt "
                           "(*.tab *.TAB *.tsv *.TSV *.txt *.TXT);;All files (*)"),
            {},
            {},
            {},
            {},
            true};
}

// A name typed without a suffix gets ".tab"; the name box starts as "Untitled".
FileDialog SaveTableDialog() {
    return {QStringLiteral("SaveDialog1"),
            FileDialog::Mode::Save,
            QStringLiteral("Tab Text *.tab (*.tab *.TAB)"),
            QStringLiteral("tab"),
            QStringLiteral("Untitled"),
            {},
            {},
            false};
}

void KeepFileDialogStateInMemory() {
    // The dialog writes its state through QSettings under the user's folder of
    // the toolkit; that folder becomes one that lives as long as the program.
    static QTemporaryDir folder;
    // The lambda runs once per run, however many dialogs are made. When the temporary folder could
    // not be made, the default paths stay in force. The folder is static, so it is removed at
    // program exit.
    static const bool done = [] {
        if (folder.isValid()) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        }
        return true;
    }();
    (void)done;
}

// The old hook is moved out before the new one goes in, so the caller gets it back intact and can
// restore it later.
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

// The hook gets only the request, not the parent; whatever path it gives is stored in FileName
// exactly as a real choice would be.
bool Execute(FileDialog& dialog, QWidget* parent) {
    const std::optional<QString> chosen = Hook() ? Hook()(dialog) : ShowFileDialog(dialog, parent);
    if (!chosen) return false;
    dialog.FileName = *chosen;
    return true;
}

}  // namespace tallovar
