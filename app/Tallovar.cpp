// Tallovar: start-up. The settings folder is fixed first, a save in place
// that an earlier run left unfinished is undone, then the application gets its
// title, and the main window is created (restoring the settings), shown, takes
// the files named on the command line as dropped files, and runs until it is
// closed.
#include <QApplication>

#include "app/window/Icons.h"
#include "app/window/Unit1.h"
#include "core/io/RollbackCopy.h"
#include "settings/Settings.h"

int main(int argc, char** argv) {
    (void)tallovar::IniDir();
    (void)tallovar::RecoverInterruptedSaves();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallovar"));
    QApplication::setDesktopFileName(QStringLiteral(TALLOVAR_APP_ID));
    QApplication::setWindowIcon(tallovar::ApplicationIcon());

    tallovar::TForm1 Form1;
    Form1.show();
    Form1.OpenFiles(QApplication::arguments().mid(1));
    return QApplication::exec();
}
