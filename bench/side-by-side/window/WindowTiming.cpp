// Times the window's own commands on a big parts list: File > Open, Collate
// (the toolbar button) and Copy, each until the grid has finished painting,
// then scrolling the grid. The window is the real one (TForm1 with its grid,
// toolbar and menus); only its file dialog and its boxes are answered here.
//
//   window-timing FILE [--no-copy] [--no-scroll]
//
// Run it under a display (Xvfb) for the figures a user would see; with
// QT_QPA_PLATFORM=offscreen it measures the same work without a screen.

#include <sys/resource.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/FileDialogs.h"
#include "app/grid/StringGrid.h"
#include "app/window/Clipboard.h"
#include "app/window/Messages.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "app/window/Unit1.h"
#include "core/io/CopyText.h"

namespace {

using tallovar::TForm1;

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Delivers everything the command left queued (model resets, layout, row
// growth, repaints) until nothing more comes, then paints the window at once.
void Settle(QWidget& window) {
    for (int quiet = 0; quiet < 3;) {
        QCoreApplication::sendPostedEvents();
        const bool busy = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
        quiet = busy ? 0 : quiet + 1;
    }
    window.repaint();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A step that takes longer than this is reported and ends the run: a grid that
// hangs should give a figure, not a stuck benchmark.
constexpr auto kStepLimit = std::chrono::seconds(300);
std::atomic<const char*> running{nullptr};
std::atomic<long long> runningSince{0};

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartWatchdog() {
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const char* name = running.load();
            if (name != nullptr && NowSeconds() - runningSince.load() > kStepLimit.count()) {
                std::printf("%-34s still running after %lld s: stopped\n", name,
                            static_cast<long long>(kStepLimit.count()));
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    }).detach();
}

void Begin(const char* name) {
    runningSince = NowSeconds();
    running = name;
}

struct Step {
    double commandMs = 0;
    double paintedMs = 0;
};

template <typename Command>
Step Time(QWidget& window, Command&& command) {
    Settle(window);
    QElapsedTimer timer;
    timer.start();
    command();
    Step step;
    step.commandMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Settle(window);
    step.paintedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return step;
}

void Report(const char* name, const Step& step) {
    running = nullptr;
    std::printf("%-34s %10.0f ms command %10.0f ms until painted   peak RSS %6.0f MB\n", name,
                step.commandMs, step.paintedMs, PeakRssMb());
    std::fflush(stdout);
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void ReportFrames(const char* name, const std::vector<double>& frames) {
    running = nullptr;
    std::printf("%-34s %4zu frames: median %6.1f ms, 95th %6.1f ms, max %6.1f ms\n", name,
                frames.size(), Percentile(frames, 0.5), Percentile(frames, 0.95),
                frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()));
    std::fflush(stdout);
}

// One synchronous repaint per step, so each frame's time is the grid's whole
// work for that position.
template <typename Move>
std::vector<double> Frames(TForm1& form, int count, Move&& move) {
    std::vector<double> frames;
    QWidget* viewport = form.StringGrid1->viewport();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        move(i);
        QCoreApplication::sendPostedEvents();
        viewport->repaint();
        QCoreApplication::processEvents();
        frames.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return frames;
}

void ScrollFigures(TForm1& form, const char* what) {
    TStringGrid& grid = *form.StringGrid1;
    QScrollBar& bar = *grid.verticalScrollBar();
    std::printf("%s: %d rows, scroll range %d\n", what, grid.model()->rowCount(), bar.maximum());
    grid.setFocus();
    grid.scrollToTop();
    Begin("  Page Down x100");
    ReportFrames("  Page Down x100",
                 Frames(form, 100, [&](int) { QTest::keyClick(&grid, Qt::Key_PageDown); }));
    Begin("  Down arrow x200");
    ReportFrames("  Down arrow x200",
                 Frames(form, 200, [&](int) { QTest::keyClick(&grid, Qt::Key_Down); }));
    const int steps = 100;
    Begin("  scroll bar, 100 jumps");
    ReportFrames("  scroll bar, 100 jumps", Frames(form, steps, [&](int i) {
                     // Spread over the whole range in a scattered order.
                     const long long k = (static_cast<long long>(i) * 37) % steps;
                     bar.setValue(static_cast<int>(bar.maximum() * k / (steps - 1)));
                 }));
    Begin("  wheel, 100 notches");
    ReportFrames("  wheel, 100 notches", Frames(form, 100, [&](int) {
                     bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
                     bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
                     bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
                 }));
}

// Where Copy's time goes: the table's copy text, then the clipboard, which
// takes the text over as Copy's command does.
void CopyBreakdown(TForm1& form) {
    QElapsedTimer timer;
    timer.start();
    std::optional<std::string> text = tallovar::CopyText(form.Table());
    const double build = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const std::size_t bytes = text ? text->size() : 0;
    timer.restart();
    if (text) tallovar::SetClipboardText(std::move(*text));
    const double clipboard = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("  again in parts: copy text %.0f ms (%zu bytes), to the clipboard %.0f ms\n",
                build, bytes, clipboard);
    std::fflush(stdout);
}

// The grid's own share of a command: reading the whole table again.
void RefreshFigure(TForm1& form) {
    QElapsedTimer timer;
    timer.start();
    form.StringGrid1->TableChanged();
    const double refresh = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Settle(form);
    std::printf("  the grid reading the table again: %.0f ms, until painted %.0f ms\n", refresh,
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
}

// The data row holding the most references after a collate: its quantity in
// column 0 is the largest.
int LargestGroupRow(const tallovar::CellTable& table) {
    int best = 1;
    long best_count = -1;
    for (int r = 1; r < table.RowCount(); ++r) {
        const long count = std::atol(std::string(table.CellView(0, r)).c_str());
        if (count > best_count) {
            best_count = count;
            best = r;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window-timing FILE [--no-copy] [--no-scroll]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    bool copy = true;
    bool scroll = true;
    for (int i = 2; i < argc; ++i) {
        copy = copy && std::string(argv[i]) != "--no-copy";
        scroll = scroll && std::string(argv[i]) != "--no-scroll";
    }

    QTemporaryDir settingsDir;
    tallovar::FormEnvironment environment{
        (settingsDir.path() + QStringLiteral("/Tallovar.ini")).toStdString(),
        QCoreApplication::applicationFilePath()};
    int boxes = 0;
    tallovar::SetMessageHook([&](tallovar::MessageKind, const QString& text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        ++boxes;
    });
    tallovar::SetFileDialogHook(
        [&](const tallovar::FileDialog&) -> std::optional<QString> { return path; });

    TForm1 form(environment);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    std::printf("platform %s, window %dx%d, peak RSS at start %.0f MB\n",
                qPrintable(QGuiApplication::platformName()), form.width(), form.height(),
                PeakRssMb());

    // The job of tallovar-batch open F --sort 1 --skip 3 --criteria NF collate.
    tallovar::TToolBar& bar = *form.ToolBar1;
    bar.CompRefSpin1->SetValue(0);
    bar.SortIndex1->SetValue(1);
    bar.Skip1->setChecked(true);
    bar.SkipIndex1->SetValue(3);
    bar.Criteria1->setText(QStringLiteral("NF"));

    StartWatchdog();
    Begin("File > Open");
    Report("File > Open", Time(form, [&] { form.Open1Click(); }));
    std::printf("  %d rows, %d columns\n", form.Table().RowCount() - 1, form.Table().ColCount());
    RefreshFigure(form);
    if (scroll) ScrollFigures(form, "Scrolling the opened list");
    if (copy) {
        form.Table().SetSelection({0, 1, 0, 1});
        form.StringGrid1->TableChanged();
        Begin("Copy (whole opened list)");
        Report("Copy (whole opened list)", Time(form, [&] { form.Copy1Click(); }));
        CopyBreakdown(form);
    }

    Begin("Collate (toolbar button)");
    Report("Collate (toolbar button)", Time(form, [&] { bar.SortButton1->click(); }));
    std::printf("  %d rows after collate\n", form.Table().RowCount() - 1);
    RefreshFigure(form);
    if (scroll) ScrollFigures(form, "Scrolling the collated list");

    const int largest = LargestGroupRow(form.Table());
    Begin("Scroll to the largest group");
    Report("Scroll to the largest group", Time(form, [&] {
               form.StringGrid1->scrollTo(form.StringGrid1->model()->index(largest - 1, 1));
           }));
    std::printf("  row %d: %s references, %zu bytes, row height %d px\n", largest,
                std::string(form.Table().CellView(0, largest)).c_str(),
                form.Table().CellView(1, largest).size(), form.Table().RowHeight(largest));

    if (copy) {
        form.Table().SetSelection({0, 1, 0, 1});
        form.StringGrid1->TableChanged();
        Begin("Copy (whole collated list)");
        Report("Copy (whole collated list)", Time(form, [&] { form.Copy1Click(); }));
        CopyBreakdown(form);
    }
    std::printf("message or error boxes shown: %d\n", boxes);
    return boxes == 0 ? 0 : 1;
}
