// The main window driven as the user drives it: start-up, settings at close
// and at the next start, command routing from menus, toolbar, popup menu and
// shortcuts (also while an editor has the focus), and the Paste enabling rule.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <functional>

#include "WindowFixture.h"
#include "app/grid/StringGrid.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "app/window/WindowBounds.h"
#include "lib/PlixUtils.h"
#include "settings/Settings.h"

namespace tallovar::testing {
namespace {

// The settings folder of the whole test program: the user's configuration
// folder is never touched.
class ConfigHome : public ::testing::Environment {
  public:
    // Runs once before the first test, as a global environment. The overwrite flag 1 replaces any
    // XDG_CONFIG_HOME inherited from the shell, so every settings path the window derives later
    // lands in the temporary folder. The ASSERT fails set-up if that folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        setenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()).constData(), 1);
    }
    [[nodiscard]] QString Path() const { return dir_.path(); }

  private:
    // Made when the environment is built and, by QTemporaryDir's default, deleted with it, so the
    // settings the tests write do not outlive the test program.
    QTemporaryDir dir_;
};
// Registered during static initialisation, before any test runs. gtest owns the object; the kept
// pointer serves only to read the folder path back in a test.
ConfigHome* const configHome =
    static_cast<ConfigHome*>(::testing::AddGlobalTestEnvironment(new ConfigHome));

void SetClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void SetClipboardImage() {
    // The clipboard takes ownership of the mime data, so it is made on the heap and never deleted
    // here. With only image data on it, the clipboard's text is empty, which is the case the Paste
    // tests need.
    auto* data = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

// An empty fixture, so these tests share the name MainWindow and take everything else from
// WindowFixture.
class MainWindow : public WindowFixture {};

// The design bounds as the window keeps them on the test's screen, which may
// be smaller.
QRect DesignBoundsOnScreen() {
    // The fixed design rectangle goes through PlaceOnScreens with the primary screen's available
    // area as the one screen, which gives the bounds the window itself keeps. On an 800 px wide
    // screen the 856 px width comes out as 800 and the left edge as 0.
    return PlaceOnScreens(QRect(252, 134, 856, 513),
                          {QGuiApplication::primaryScreen()->availableGeometry()});
}

// ---- Start-up --------------------------------------------------------------

TEST_F(MainWindow, CaptionShowsTheExecutablesFileVersion) {
    const auto window = CreateWindow();
    // The version comes from the executable CreateWindow is given, here the test program itself.
    // An empty messages list shows that reading it raised no box.
    EXPECT_EQ(window->windowTitle(), "Tallovar 1.3.0.0");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, ExecutableWithoutVersionRecordLeavesALoneSpace) {
    // /bin/sh has no version record, so the version part is empty but the space before it stays.
    const auto window = CreateWindow(QStringLiteral("/bin/sh"));
    EXPECT_EQ(window->windowTitle(), "Tallovar ");
}

TEST_F(MainWindow, FirstStartShowsTheSettingsDefaultsAndCreatesOnlyTheFolder) {
    const auto window = CreateWindow();
    Activate(*window);
    const TToolBar& bar = *window->ToolBar1;
    EXPECT_EQ(bar.SortIndex1->text(), "4");
    EXPECT_FALSE(bar.Skip1->isChecked());
    EXPECT_EQ(bar.SkipIndex1->text(), "1");
    EXPECT_EQ(bar.Criteria1->text(), "");
    EXPECT_EQ(bar.CompRefSpin1->text(), "0");
    // Start-up creates the settings folder, but the settings file itself is written only at close,
    // as the next tests show.
    EXPECT_TRUE(QFileInfo(QFileInfo(IniFile()).path()).isDir());
    EXPECT_FALSE(IniExists());

    const CellTable& table = window->Table();
    // 30 columns and 201 rows: row 0 is the header and rows 1 to 200 follow it, which matches the
    // 200=24 entry written at close.
    EXPECT_EQ(table.ColCount(), 30);
    EXPECT_EQ(table.RowCount(), 201);
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
    EXPECT_EQ(table.Cell(5, 0), "5");  // ClearGrid labelled the header
    EXPECT_EQ(window->LastCol(), 0);
    // The sort index may name any column from 0 to ColCount() - 1, here 29.
    EXPECT_EQ(bar.SortIndex1->Bounds().Min, 0);
    EXPECT_EQ(bar.SortIndex1->Bounds().Max, 29);
    // The reference and skip boxes start with no bounds in force.
    EXPECT_FALSE(bar.CompRefSpin1->Bounds().Active());
    EXPECT_FALSE(bar.SkipIndex1->Bounds().Active());
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, TheProgramsOwnSettingsFolderFollowsTheConfigurationHome) {
    const FormEnvironment environment = FormEnvironment::FromSystem();
    EXPECT_EQ(QFile::decodeName(environment.IniFileName.c_str()),
              configHome->Path() + "/PlixSoft/Tallovar/Tallovar.ini");
    EXPECT_EQ(environment.ExecutablePath, QCoreApplication::applicationFilePath());
}

// ---- Settings --------------------------------------------------------------

TEST_F(MainWindow, AFirstRunClosedAtOnceWritesTheDesignBoundsAndDefaults) {
    auto window = CreateWindow();
    Activate(*window);
    EXPECT_TRUE(window->close());
    const std::string ini = Ini();
    // Widths and heights are found by their first entry. The main section, named by an empty pair
    // of brackets, is matched with every key in order. The CRLF line ends are part of the format
    // being checked.
    const auto columns = ini.find("[Column widths]\r\n0=64\r\n");
    const auto rows = ini.find("[Row Heights]\r\n0=24\r\n");
    const QRect bounds = DesignBoundsOnScreen();
    const auto main = ini.find("[]\r\nWidth=" + std::to_string(bounds.width()) +
                               "\r\nHeight=" + std::to_string(bounds.height()) +
                               "\r\nTop=" + std::to_string(bounds.top()) +
                               "\r\nLeft=" + std::to_string(bounds.left()) +
                               "\r\nSortIndex=4\r\nDoSkip=0\r\n"
                               "SkipIndex=1\r\nCriteria=\r\nCompRefIndex=0\r\nMaximized=0\r\n");
    ASSERT_NE(columns, std::string::npos) << ini;
    ASSERT_NE(rows, std::string::npos) << ini;
    ASSERT_NE(main, std::string::npos) << ini;
    // The sections come in a fixed order: column widths, then row heights, then the main section.
    EXPECT_LT(columns, rows);
    EXPECT_LT(rows, main);
    // Each of the 30 columns, 0 to 29, has an entry, and a blank line ends the section before the
    // next header. The same holds for the 201 rows, 0 to 200.
    EXPECT_NE(ini.find("29=64\r\n\r\n[Row Heights]"), std::string::npos);
    EXPECT_NE(ini.find("200=24\r\n\r\n[]"), std::string::npos);
}

TEST_F(MainWindow, SettingsWrittenAtCloseAreReadAtTheNextStart) {
    {
        auto window = CreateWindow();
        Activate(*window);
        TToolBar& bar = *window->ToolBar1;
        // Every value differs from its default. The skip index -3 and the trailing space in the
        // criteria check that a negative number and whitespace survive the round trip.
        bar.SortIndex1->SetValue(7);
        bar.Skip1->setChecked(true);
        bar.SkipIndex1->SetValue(-3);
        bar.Criteria1->setText(QStringLiteral("NF "));
        bar.CompRefSpin1->SetValue(2);
        window->Table().SetColWidth(1, 100);
        window->Table().SetRowHeight(3, 50);
        // The position written as Left and Top is the one that move() sets and pos() reads back.
        window->move(300, 200);
        EXPECT_TRUE(window->close());
    }
    EXPECT_EQ(IniValue("SortIndex"), "7");
    EXPECT_EQ(IniValue("DoSkip"), "1");
    EXPECT_EQ(IniValue("SkipIndex"), "-3");
    EXPECT_EQ(IniValue("Criteria"), "NF ");
    EXPECT_EQ(IniValue("Left"), "300");
    EXPECT_EQ(IniValue("Top"), "200");
    // Row 3's height is written at close, even though the next start does not keep it.
    EXPECT_NE(Ini().find("\r\n3=50\r\n"), std::string::npos);

    // A second window in the same test reads the file the first one wrote at close.
    auto window = CreateWindow();
    const TToolBar& bar = *window->ToolBar1;
    EXPECT_EQ(bar.SortIndex1->text(), "7");
    EXPECT_TRUE(bar.Skip1->isChecked());
    EXPECT_EQ(bar.SkipIndex1->text(), "-3");
    EXPECT_EQ(bar.Criteria1->text(), "NF ");
    EXPECT_EQ(bar.CompRefSpin1->text(), "2");
    EXPECT_EQ(window->Table().ColWidth(1), 100);
    EXPECT_EQ(window->Table().RowHeight(3), 24);  // ClearGrid ends the start-up
    EXPECT_EQ(window->pos(), QPoint(300, 200));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, AMalformedColumnWidthStopsTheRestoreWithAMessage) {
    // Columns 0 to 2 parse and column 3 holds 'wide'. The main section after it asks for SortIndex
    // 9 and Width 600, and neither value may appear.
    QDir().mkpath(QFileInfo(IniFile()).path());
    WriteFile(IniFile(),
              "[Column widths]\r\n0=70\r\n1=71\r\n2=72\r\n3=wide\r\n\r\n"
              "[]\r\nSortIndex=9\r\nWidth=600\r\n");
    const auto window = CreateWindow();
    ASSERT_EQ(messages.size(), 1u);
    // A malformed value is reported as a Message, not an Error, with the reading error in its
    // text, and the window is still built.
    EXPECT_EQ(messages[0].first, MessageKind::Message);
    EXPECT_TRUE(messages[0].second.startsWith("Error reading ini file: "))
        << messages[0].second.toStdString();
    EXPECT_EQ(window->Table().ColWidth(2), 72);
    // Column 3 keeps the design width 64 because its entry failed to parse.
    EXPECT_EQ(window->Table().ColWidth(3), 64);
    // Everything after the error keeps the design values.
    EXPECT_EQ(window->ToolBar1->SortIndex1->text(), "4");
    // These design values differ from what a first start shows (unchecked, 1, empty). So a first
    // start's values come from reading the main section, which this read never reached.
    EXPECT_TRUE(window->ToolBar1->Skip1->isChecked());
    EXPECT_EQ(window->ToolBar1->SkipIndex1->text(), "7");
    EXPECT_EQ(window->ToolBar1->Criteria1->text(), "0");
    EXPECT_EQ(window->size(), DesignBoundsOnScreen().size());
    EXPECT_EQ(window->windowTitle(), "Tallovar 1.3.0.0");  // the start-up went on
}

TEST_F(MainWindow, AnUnreadableSettingsFileAtStartUpIsShownAndEndsTheCreation) {
    // The file exists but cannot be opened. This differs from a missing file, which counts as a
    // first start.
    MakeUnreadableFile(IniFile());
    const auto window = CreateWindow();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, MessageKind::Error);
    EXPECT_EQ(messages[0].second, "Cannot open file " + IniFile() + ".");
    // The caption without a version and the sort box without bounds show that creation stopped at
    // the settings read, before those steps.
    EXPECT_EQ(window->windowTitle(), "Tallovar");
    EXPECT_FALSE(window->ToolBar1->SortIndex1->Bounds().Active());
}

TEST_F(MainWindow, AnUnreadableSettingsFileAtCloseKeepsTheWindowOpen) {
    auto window = CreateWindow();
    Activate(*window);
    // The file is made unreadable only after start-up, so the failure comes from the write at
    // close.
    MakeUnreadableFile(IniFile());
    // A failed write refuses the close: close() returns false, the window stays visible and the
    // error is shown once.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Error, "Cannot open file " + IniFile() + "."));

    // With the blocking file gone, the same window closes and writes its settings, with the sort
    // index still at its default 4.
    QFile::remove(IniFile());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(IniValue("SortIndex"), "4");
}

// ---- Command routing -------------------------------------------------------

enum class Command { Open, Save, Import, Clear, Paste, Copy, Collate, Exit, Readme, License };

// Records what Help asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    // Each URL, in the order the desktop was asked to open it.
    QList<QUrl> opened;

  public slots:
    // Called by name: QDesktopServices invokes the slot whose name is passed to setUrlHandler, so
    // renaming this slot stops the recording.
    void Open(const QUrl& url) { opened.append(url); }
};

// Sets the window up so that the command leaves a trace, runs `trigger`, and
// checks the trace.
class Routing : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        // File URLs go to the recorder instead of a real viewer, so the Help commands can be
        // checked without opening anything.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "Open");
    }
    void TearDown() override {
        // The handler is unset before the fixture and its recorder go, so no later test can reach
        // a destroyed handler.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        MainWindow::TearDown();
    }

    // Sort column 1 and skipping off fit the rows prepared below. Each command then gets data
    // whose change Check can see; the default case leaves the table as it was created.
    void Prepare(TForm1& window, Command command) {
        CellTable& table = window.Table();
        window.ToolBar1->SortIndex1->SetValue(1);
        window.ToolBar1->Skip1->setChecked(false);
        switch (command) {
            case Command::Clear:
                // A cell for Clear to empty.
                table.SetCell(3, 5, "x");
                break;
            case Command::Paste:
                // Two tab-separated lines. Paste should give a header row plus 2 rows, 3 in all,
                // with 22k at column 1, row 2.
                SetClipboard(QStringLiteral("R1\t10k\r\nR2\t22k\r\n"));
                break;
            case Command::Copy:
                // Copy's output should start with this cell followed by a tab.
                table.SetCell(0, 1, "R9");
                break;
            case Command::Collate:
                // A header row and three parts. R1 and R2 share 10k, so collating by column 1
                // gives 3 rows: row 1 holds count 2 and refs 'R1 R2', and row 2 holds C1.
                table.SetRowCount(4);
                table.SetCell(0, 1, "R1");
                table.SetCell(1, 1, "10k");
                table.SetCell(0, 2, "C1");
                table.SetCell(1, 2, "100n");
                table.SetCell(0, 3, "R2");
                table.SetCell(1, 3, "10k");
                break;
            default:
                break;
        }
        // Called after the direct writes to the table, so the grid is told of them before the
        // command runs.
        window.StringGrid1->TableChanged();
    }

    void Check(TForm1& window, Command command, const std::string& route) {
        const CellTable& table = window.Table();
        // The name of the last file dialog shown, or an empty string if none was shown.
        const auto dialog = [&] { return dialogs.empty() ? QString() : dialogs.back().Name; };
        // Help looks for its files in the executable's folder.
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        switch (command) {
            case Command::Open:
                EXPECT_EQ(dialog(), "OpenDialog2") << route;
                break;
            case Command::Save:
                EXPECT_EQ(dialog(), "SaveDialog1") << route;
                break;
            case Command::Import:
                EXPECT_EQ(dialog(), "OpenDialog1") << route;
                break;
            case Command::Clear:
                EXPECT_EQ(table.Cell(3, 5), "") << route;
                break;
            case Command::Paste:
                EXPECT_EQ(table.RowCount(), 3) << route;
                EXPECT_EQ(table.Cell(1, 2), "22k") << route;
                break;
            case Command::Copy:
                EXPECT_TRUE(ClipboardText().startsWith("R9\t")) << route;
                break;
            case Command::Collate:
                EXPECT_EQ(table.RowCount(), 3) << route;
                EXPECT_EQ(table.Cell(0, 1), "2") << route;
                EXPECT_EQ(table.Cell(1, 1), "R1 R2") << route;
                EXPECT_EQ(table.Cell(1, 2), "C1") << route;
                break;
            // The settings file was removed before the window was made. Its presence therefore
            // shows that Exit went through the normal close that writes it.
            case Command::Exit:
                EXPECT_FALSE(window.isVisible()) << route;
                EXPECT_TRUE(IniExists()) << route;
                break;
            case Command::Readme:
                // The ASSERT leaves Check before indexing when no URL, or more than one, was
                // opened.
                ASSERT_EQ(urls.opened.size(), 1) << route;
                EXPECT_EQ(urls.opened[0], QUrl::fromLocalFile(folder + "/Tallovar_README.txt"));
                break;
            case Command::License:
                ASSERT_EQ(urls.opened.size(), 1) << route;
                EXPECT_EQ(urls.opened[0], QUrl::fromLocalFile(folder + "/license.txt"));
                break;
        }
        // Every route must finish without a message or error box.
        EXPECT_TRUE(messages.empty()) << route;
    }

    UrlRecorder urls;
};

struct RouteCase {
    const char* name;
    Command command;
    std::function<void(TForm1&)> trigger;
};

TEST_F(Routing, MenusToolbarAndPopupRunTheirCommands) {
    const RouteCase cases[] = {
        {"File > Open", Command::Open, [](TForm1& w) { Item(w, "Open1")->trigger(); }},
        {"File > Clear", Command::Clear, [](TForm1& w) { Item(w, "Clear1")->trigger(); }},
        {"File > Save", Command::Save, [](TForm1& w) { Item(w, "Save1")->trigger(); }},
        {"File > Import > Modules Position", Command::Import,
         [](TForm1& w) { Item(w, "ModulesPosition1")->trigger(); }},
        {"File > Exit", Command::Exit, [](TForm1& w) { Item(w, "Exit1")->trigger(); }},
        {"Edit > Paste", Command::Paste, [](TForm1& w) { Item(w, "Paste1")->trigger(); }},
        {"Edit > Copy", Command::Copy, [](TForm1& w) { Item(w, "Copy1")->trigger(); }},
        {"Edit > Collate", Command::Collate, [](TForm1& w) { Item(w, "Sort1")->trigger(); }},
        {"Help > README", Command::Readme, [](TForm1& w) { Item(w, "README1")->trigger(); }},
        {"Help > License", Command::License, [](TForm1& w) { Item(w, "License1")->trigger(); }},
        {"popup Copy", Command::Copy, [](TForm1& w) { Item(w, "Copy2")->trigger(); }},
        {"Clear button", Command::Clear, [](TForm1& w) { w.ToolBar1->ToolButton5->click(); }},
        {"Paste button", Command::Paste, [](TForm1& w) { w.ToolBar1->PasteButton1->click(); }},
        {"import button", Command::Import, [](TForm1& w) { w.ToolBar1->ModPosBtn1->click(); }},
        {"Collate button", Command::Collate, [](TForm1& w) { w.ToolBar1->SortButton1->click(); }},
        {"Copy button", Command::Copy, [](TForm1& w) { w.ToolBar1->CopyButton1->click(); }},
    };
    // Each case gets a fresh window that starts from defaults, with dialogs, messages, URLs and
    // the settings file cleared, so one case's trace cannot satisfy the next.
    for (const RouteCase& c : cases) {
        dialogs.clear();
        messages.clear();
        urls.opened.clear();
        QFile::remove(IniFile());
        auto window = CreateWindow();
        Activate(*window);
        Prepare(*window, c.command);
        c.trigger(*window);
        Check(*window, c.command, c.name);
    }
}

// Where the keyboard is when a shortcut is pressed.
enum class Focus { Grid, Criteria, SpinBox, CellEditor };

// Returns the widget that really holds the focus once events are handled. For the cell editor this
// is the editor rather than the grid, so the key goes where a user's would.
QWidget* PutFocus(TForm1& window, Focus focus) {
    switch (focus) {
        case Focus::Grid:
            window.StringGrid1->setFocus();
            break;
        case Focus::Criteria:
            window.ToolBar1->Criteria1->setFocus();
            // All text is selected, so a key the box took for itself would replace it and show up
            // in the checks after the key.
            window.ToolBar1->Criteria1->selectAll();
            break;
        case Focus::SpinBox:
            window.ToolBar1->SkipIndex1->setFocus();
            window.ToolBar1->SkipIndex1->selectAll();
            break;
        case Focus::CellEditor:
            window.StringGrid1->setFocus();
            QTest::keyClick(window.StringGrid1, Qt::Key_Return);  // editing on, editor open
            EXPECT_TRUE(window.StringGrid1->IsEditorOpen());
            break;
    }
    QApplication::processEvents();
    return QApplication::focusWidget();
}

TEST_F(Routing, ShortcutsRunTheMenuCommandsWhereverTheFocusIs) {
    const std::pair<const char*, Focus> focuses[] = {{"grid", Focus::Grid},
                                                     {"criteria box", Focus::Criteria},
                                                     {"spin box", Focus::SpinBox},
                                                     {"cell editor", Focus::CellEditor}};
    const std::pair<Qt::Key, Command> keys[] = {{Qt::Key_O, Command::Open},
                                                {Qt::Key_S, Command::Save},
                                                {Qt::Key_V, Command::Paste},
                                                {Qt::Key_C, Command::Copy},
                                                {Qt::Key_X, Command::Exit}};
    // 4 focus places times 5 keys makes 20 fresh windows.
    for (const auto& [where, focus] : focuses) {
        for (const auto& [key, command] : keys) {
            // Qt's key codes for letters equal their ASCII capitals, so the cast yields 'O', 'S'
            // and so on for the route name.
            const std::string route =
                "Ctrl+" + std::string(1, static_cast<char>(key)) + " in the " + where;
            dialogs.clear();
            messages.clear();
            QFile::remove(IniFile());
            auto window = CreateWindow();
            Activate(*window);
            // A marker the criteria box must still hold after the key, whichever widget had the
            // focus.
            window->ToolBar1->Criteria1->setText(QStringLiteral("keep"));
            Prepare(*window, command);
            QWidget* target = PutFocus(*window, focus);
            ASSERT_NE(target, nullptr) << route;
            QTest::keyClick(target, key, Qt::ControlModifier);
            Check(*window, command, route);
            // The focused box did not take the key for itself.
            EXPECT_EQ(window->ToolBar1->Criteria1->text(), "keep") << route;
            EXPECT_EQ(window->ToolBar1->SkipIndex1->text(), "1") << route;
        }
    }
}

// ---- The Paste enabling rule -------------------------------------------------

QAction* Paste1(TForm1& window) {
    return Item(window, "Paste1");
}

// popup() emits the menu's aboutToShow. Opening the menu is what updates Paste's enabled state, as
// the tests below show. The menu is hidden at once so nothing stays open.
void OpenEditMenu(TForm1& window) {
    QMenu* edit = window.findChild<QMenu*>(QStringLiteral("Edit1"));
    edit->popup(QPoint(0, 0));
    edit->hide();
}

TEST_F(MainWindow, PasteIsEnabledUntilTheEditMenuFirstOpens) {
    // The image leaves no text on the clipboard. Paste is still enabled because nothing checks the
    // clipboard before the Edit menu first opens.
    SetClipboardImage();
    auto window = CreateWindow();
    EXPECT_TRUE(Paste1(*window)->isEnabled());
    OpenEditMenu(*window);
    EXPECT_FALSE(Paste1(*window)->isEnabled());
    // Reopening the menu checks the clipboard again, and the text enables the item.
    SetClipboard(QStringLiteral("R1\t10k"));
    OpenEditMenu(*window);
    EXPECT_TRUE(Paste1(*window)->isEnabled());
}

TEST_F(MainWindow, WithAnImageOnTheClipboardThePasteButtonStaysActiveAndDoesNothing) {
    SetClipboardImage();
    auto window = CreateWindow();
    OpenEditMenu(*window);
    window->Table().SetCell(0, 1, "R1");
    // The button keeps its own enabled state even after the menu greyed Paste1. Clicked without
    // text, it leaves all 201 rows and row 1 as they were and raises no box.
    EXPECT_TRUE(window->ToolBar1->PasteButton1->isEnabled());
    window->ToolBar1->PasteButton1->click();
    EXPECT_EQ(window->Table().RowCount(), 201);
    EXPECT_EQ(window->Table().Cell(0, 1), "R1");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, CtrlVWithoutTextGreysPasteAndDoesNothingElse) {
    auto window = CreateWindow();
    Activate(*window);
    window->ToolBar1->SortIndex1->SetValue(1);
    window->ToolBar1->Skip1->setChecked(false);
    window->Table().SetCell(0, 1, "R1");
    SetClipboardImage();
    QLineEdit* criteria = window->ToolBar1->Criteria1;
    criteria->setText(QStringLiteral("NF"));
    criteria->setFocus();
    QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V checks the clipboard itself and greys the item without the menu opening. The line
    // edit does not paste the image either, since its text stays NF.
    EXPECT_FALSE(Paste1(*window)->isEnabled());
    EXPECT_EQ(criteria->text(), "NF");
    EXPECT_EQ(window->Table().Cell(0, 1), "R1");
    EXPECT_TRUE(messages.empty());

    // The greyed item does not stop the next Ctrl+V once text is there.
    SetClipboard(QStringLiteral("R7\tx\t10k"));
    QTest::keyClick(criteria, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Paste1(*window)->isEnabled());
    // One line is pasted: the header plus one row gives 2.
    EXPECT_EQ(window->Table().RowCount(), 2);
    EXPECT_EQ(window->Table().Cell(0, 1), "R7");
    EXPECT_EQ(criteria->text(), "NF");
}

// ---- Column options read from the toolbar ------------------------------------

TEST_F(MainWindow, ATypedSortIndexIsUsedAsTypedAndBoundedWhenTheBoxIsLeft) {
    auto window = CreateWindow();
    Activate(*window);
    window->ToolBar1->Skip1->setChecked(false);
    TSpinEdit* sort = window->ToolBar1->SortIndex1;
    sort->setFocus();
    sort->selectAll();
    // Typing replaces the selected 4 with 40. Options() reads it as typed, even though only 30
    // columns exist.
    QTest::keyClicks(sort, "40");
    EXPECT_EQ(window->Options().SortIndex, 40);
    SetClipboard(QStringLiteral("R1\t10k\r\n"));
    window->ToolBar1->PasteButton1->click();  // buttons take no focus
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::make_pair(MessageKind::Message,
                                          QString("Sort index greater than number of columns")));
    // The click left the focus in the sort box, so its value is still the typed 40 and not yet
    // bounded.
    EXPECT_TRUE(sort->hasFocus());
    window->StringGrid1->setFocus();
    // Leaving the box bounds 40 to the highest column index, 29.
    EXPECT_EQ(sort->text(), "29");
}

TEST_F(MainWindow, CollateReportsItsMessageAndErrorsInTheirBoxes) {
    auto window = CreateWindow();
    window->ToolBar1->SortIndex1->SetValue(1);
    window->ToolBar1->Skip1->setChecked(false);
    CellTable& table = window->Table();
    table.SetCell(0, 1, "R1");
    table.SetCell(1, 1, "10k");
    // Only row 1 holds a part and the other rows are blank, so the collate refuses with a Message.
    window->ToolBar1->SortButton1->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Message, QString("Can't sort less than two lines")));

    messages.clear();
    table.SetCell(0, 1, "R1");
    table.SetCell(1, 1, "10k");
    table.SetCell(0, 2, "R2");
    table.SetCell(1, 2, "10k");
    // A reference of -1 makes the collate end in an Error box whose text carries the index.
    window->ToolBar1->CompRefSpin1->SetValue(-1);
    window->ToolBar1->SortButton1->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(MessageKind::Error, QString("List index out of bounds (-1)")));
    // The window goes on: the next command works.
    table.SetCell(0, 3, "C1");
    table.SetCell(1, 3, "100n");
    // With the reference back at 0 and a third part added, R1 and R2 collate together and no new
    // box appears.
    window->ToolBar1->CompRefSpin1->SetValue(0);
    window->ToolBar1->SortButton1->click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(table.Cell(1, 1), "R1 R2");
}

TEST_F(MainWindow, PastingMegabytesOfTextFillsTheTable) {
    auto window = CreateWindow();
    window->ToolBar1->SortIndex1->SetValue(1);
    window->ToolBar1->Skip1->setChecked(false);
    QString text;
    // 100000 lines of five fields each, several megabytes of text.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("R%1\t10k\tC_0805_2012Metric\t1.000\t2.000\r\n").arg(i);
    SetClipboard(text);
    window->ToolBar1->PasteButton1->click();
    EXPECT_TRUE(messages.empty());
    // A header row plus one row per line makes 100001, with the last line in row 100000.
    EXPECT_EQ(window->Table().RowCount(), 100001);
    EXPECT_EQ(window->Table().Cell(0, 100000), "R99999");
}

TEST_F(MainWindow, PasteAndCopyKeepTheLocalesText) {
    auto window = CreateWindow();
    window->ToolBar1->SortIndex1->SetValue(1);
    window->ToolBar1->Skip1->setChecked(false);
    // The UTF-8 escapes put characters outside ASCII into the second and third fields.
    SetClipboard(
        QString::fromUtf8("R1\t4.7\xc2\xb5"
                          "F\t\xce\xa9"));
    window->ToolBar1->PasteButton1->click();
    // The cell is compared against the same UTF-8 bytes, so the text reached the table unchanged.
    EXPECT_EQ(window->Table().Cell(1, 1),
              "4.7\xc2\xb5"
              "F");
    // The clipboard is emptied so that what Copy leaves cannot be the pasted text.
    SetClipboard(QString());
    window->ToolBar1->CopyButton1->click();
    // The tab after the third field shows that the copy goes on into further columns.
    EXPECT_TRUE(
        ClipboardText().startsWith(QString::fromUtf8("R1\t4.7\xc2\xb5"
                                                     "F\t\xce\xa9\t")));
}

}  // namespace
}  // namespace tallovar::testing

#include "MainWindowTest.moc"
