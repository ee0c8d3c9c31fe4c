// The unstructured coding window driven headless (offscreen platform) on a 1 MB interview with
// 5,000 segments over 100 codes: opening the text (until the window is up, and until its list
// is complete), coding one more segment (the list line added in place, and for comparison the
// list built whole), and repainting the bars after the text scrolled a page.
//
// Build and run: cmake -B build-bench -DMORLA_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//                cmake --build build-bench --target bench_codingwindow
//                build-bench/bench/bench_codingwindow
#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/nodes/nodefile.h"
#include "core/platform/memorytuning.h"
#include "core/platform/settings.h"
#include "core/variables/variabletable.h"
#include "ui/coding/barmargin.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindow.h"
#include "ui/shell/interaction.h"
#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kTextSize = 1 << 20;
constexpr int kSegments = 5000;
constexpr int kCodes = 100;

// Answers every question with its first button; nothing is shown.
class QuietInteraction final : public Interaction
{
public:
    int message(const QString &, const QString &, Icon, int buttons, QWidget *) override
    {
        return buttons & Yes ? Yes : Ok;
    }
    void timedMessage(const QString &, int) override {}
    std::optional<QColor> chooseColor(const QColor &, QWidget *) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, QWidget *) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &, QWidget *) override
    {
        return {};
    }
    QString saveFileName(const QString &, const QString &, const QString &, QWidget *) override
    {
        return {};
    }
    int exec(QDialog &) override { return 0; }
    void showModal(QWidget &) override {}
    bool setUpPrinter(QPrinter &, QWidget *) override { return false; }
};

const char *const kWords[] = {"work",  "shift", "family", "time",   "never", "always",  "said",
                              "money", "union", "felt",   "really", "home",  "because", "we",
                              "they",  "it",    "was",    "and",    "the",   "a",       "to",
                              "of",    "that",  "I",      "you",    "but",   "so",      "like"};

// A project with a 1 MB interview (speaker turns of 100 to 900 characters), 100 codes in ten
// groups, and a catalog of 5,000 segments of 20 to 1,500 characters spread over the text.
struct Corpus
{
    QTemporaryDir dir;
    QString folder;
    QString textPath;

    Corpus()
    {
        folder = dir.filePath(u"Bench.mpf"_s);
        textPath = dir.filePath(u"interview.txt"_s);
        QDir().mkpath(folder);
        QRandomGenerator rng(8);
        QByteArray text;
        text.reserve(kTextSize + 1000);
        bool interviewer = true;
        while (text.size() < kTextSize) {
            text += interviewer ? "I: " : "R: ";
            const int target = 100 + int(rng.bounded(800));
            const qsizetype start = text.size();
            while (text.size() - start < target) {
                text += kWords[rng.bounded(int(std::size(kWords)))];
                text += rng.bounded(12) == 0 ? ". " : " ";
            }
            text += "\r\n";
            interviewer = !interviewer;
        }
        text.truncate(kTextSize);
        QFile t(textPath);
        t.open(QIODevice::WriteOnly);
        t.write(text);
        t.close();
        const int length = int(text.size()); // ASCII, every line break a CR LF

        QByteArray nodes = "0 0 0 0 0 Bench\r\n1 1 0 8421376 8 files\r\n2 2 0 8421376 0 " +
                           textPath.toUtf8() + "\r\n";
        int id = 3;
        for (int g = 0; g < kCodes / 10; ++g) {
            nodes += QByteArray::number(id++) + " 1 0 " + QByteArray::number(g * 0x1F3D5B) +
                     " 0 Group " + QByteArray::number(g) + "\r\n";
            for (int c = 0; c < 9; ++c)
                nodes += QByteArray::number(id++) + " 2 0 " +
                         QByteArray::number((g * 37 + c * 91) * 0x010203 & 0xFFFFFF) + " 0 Code " +
                         QByteArray::number(g) + "." + QByteArray::number(c) + "\r\n";
        }
        QFile n(folder + u"/Bench.nod"_s);
        n.open(QIODevice::WriteOnly);
        n.write(nodes);
        n.close();
        createVariableTable(folder + u"/db1.dbf"_s, nullptr);

        QByteArray cat = " 0 \t" + QByteArray::number(length) + " \t0 \t0 \t-1 \t-1 \tBench\r\n";
        std::vector<std::pair<int, int>> spans;
        for (int i = 0; i < kSegments; ++i) {
            const int begin = int(rng.bounded(length - 1600));
            spans.emplace_back(begin, begin + 20 + int(rng.bounded(1480)));
        }
        std::sort(spans.begin(), spans.end());
        int number = 1;
        for (const auto &[b, e] : spans)
            cat += " " + QByteArray::number(b) + " \t" + QByteArray::number(e) + " \t" +
                   QByteArray::number(3 + int(rng.bounded(kCodes))) + " \t" +
                   QByteArray::number(number++) + " \t-1 \t-1 \tx\r\n";
        QFile c(catalogFileName(folder, textPath));
        c.open(QIODevice::WriteOnly);
        c.write(cat);
    }
};

struct Program
{
    Corpus corpus;
    QuietInteraction ui;
    SettingsStore settings{corpus.dir.filePath(u"settings.ini"_s)};
    MainWindow main{ui, settings};
    CodingWindow *window = nullptr;

    Program()
    {
        main.resize(1000, 800);
        main.openProject(corpus.folder);
        main.setCommandState(true);
        main.show();
        window = main.findChild<CodingWindow *>();
        main.selectNode(main.state().tree.findNodeById(2));
    }
    bool open() { return window->openText(main.state().tree.findNodeById(2)); }
    void close()
    {
        window->close();
        QCoreApplication::processEvents();
    }
};

// Made on first use and gone before the application is.
std::unique_ptr<Program> g_program;

Program &program()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

void BM_OpenWindowUp(benchmark::State &state)
{
    Program &p = program();
    for (auto _ : state) {
        if (!p.open()) {
            state.SkipWithError("the text did not open");
            break;
        }
        state.PauseTiming();
        p.window->finishLayout();
        p.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowUp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenWithCompleteList(benchmark::State &state)
{
    Program &p = program();
    for (auto _ : state) {
        p.open();
        p.window->finishLayout();
        state.PauseTiming();
        p.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithCompleteList)->Unit(benchmark::kMillisecond)->Iterations(5);

// Codes one more segment near the middle of the text and takes it out again (untimed).
void BM_AddSegment(benchmark::State &state)
{
    Program &p = program();
    p.open();
    p.window->finishLayout();
    p.window->textPane()->verticalScrollBar()->setValue(
        p.window->textPane()->verticalScrollBar()->maximum() / 2);
    QRandomGenerator rng(3);
    ProjectSession &st = p.main.state();
    for (auto _ : state) {
        p.window->holdRange(p.window->textLength() / 2 + int(rng.bounded(5000)), 200);
        p.window->codeHeldRange(st.tree.findNodeById(3 + int(rng.bounded(kCodes))));
        state.PauseTiming();
        Catalog *cat = p.window->catalog();
        cat->removeSegment(cat->findSegment(cat->nextNumber() - 1));
        state.ResumeTiming();
    }
    state.counters["listLines"] = double(p.window->listLines().size());
    p.close();
}
BENCHMARK(BM_AddSegment)->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole list built anew (as a change of its order does), for comparison.
void BM_RebuildList(benchmark::State &state)
{
    Program &p = program();
    p.open();
    p.window->finishLayout();
    for (auto _ : state) {
        p.window->advanceListOrder();
        p.window->advanceListOrder();
        p.window->advanceListOrder();
    }
    state.SetItemsProcessed(state.iterations() * 3);
    p.close();
}
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond)->Iterations(5);

// Scrolls a page down (from the middle of the text, or near its end) and paints the margin.
void BM_ScrollAndRepaintBars(benchmark::State &state)
{
    Program &p = program();
    p.open();
    p.window->finishLayout();
    QScrollBar *bar = p.window->textPane()->verticalScrollBar();
    const int start = int(qint64(bar->maximum()) * state.range(0) / 100);
    bar->setValue(start);
    int step = 0;
    for (auto _ : state) {
        bar->setValue(start + (step++ % 2 ? 0 : bar->pageStep()));
        p.window->barMargin()->repaint();
    }
    state.counters["bars"] = double(p.window->barMargin()->bars().size());
    p.close();
}
BENCHMARK(BM_ScrollAndRepaintBars)
    ->Arg(50)
    ->Arg(95)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // As the programs themselves run.
    keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
