// Tallovar: start-up. The settings folder is fixed first, a save in place
// that an earlier run left unfinished is undone, then the application gets its
// title, and the main window is created (restoring the settings), shown, and
// runs until it is closed.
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
    QApplication::setDesktopFileName(QStringLiteral("tallovar"));
    QApplication::setWindowIcon(tallovar::ApplicationIcon());

    tallovar::TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
