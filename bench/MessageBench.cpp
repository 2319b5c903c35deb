// The message on the panel: the largest sample panel (144 x 150 points,
// 21,600 LEDs) laid out and painted as the window paints it, a key typed in
// "Message" (laid out and painted again), and a comparison of four panels,
// each against the floor of filling the same picture; ktl preview of that
// panel as a whole process against cat of the catalogue, and the size of
// its SVG. Each reports its best time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <string>

#include "BenchCatalogue.h"
#include "MessageDrawing.h"
#include "MessagePane.h"
#include "PanelPicture.h"

namespace {

using katalog::TPanelDrawing;
using katalog::TPanelType;

// The pane's picture as the preview shows it on a screen of 1920 x 1080.
const QSize PictureSize(900, 930);

// Fields not given here keep the defaults of TPanelType. The distance is text, as the type holds
// it.
TPanelType Panel(const std::string& name, int across, int down, const char* distance, int width,
                 int height) {
    TPanelType type;
    type.Name = name;
    type.XPoints = across;
    type.YPoints = down;
    type.PointsDistance = distance;
    type.Width = width;
    type.Height = height;
    return type;
}

// The sizes are points times distance plus 40: 144 x 8 + 40 = 1192 across and 150 x 8 + 40 = 1240
// down.
const TPanelType Largest = Panel("FH144x150", 144, 150, "8", 1192, 1240);

// Leaves the shortest run, in milliseconds, in keep, so that a caller can form a ratio or store a
// floor. The shortest is the one least disturbed by other work on the machine.
template <typename Work>
void Best(benchmark::State& state, Work work, double& keep) {
    double best = 1e9;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    keep = best;
    state.counters["best_ms"] = best;
}

// In milliseconds. The painting benchmarks divide by it, so BM_FillFloor has to run before them,
// also when a filter selects the benchmarks.
double floorMs = 0;

// The image is made outside the time; the painter is made and ended inside it, as in the
// benchmarks compared with this one.
void BM_FillFloor(benchmark::State& state) {
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    Best(
        state,
        [&] {
            QPainter painter(&image);
            painter.fillRect(image.rect(), Qt::white);
        },
        floorMs);
}

void BM_LargestPanel(benchmark::State& state) {
    QImage image(PictureSize, QImage::Format_ARGB32_Premultiplied);
    double best = 0;
    Best(
        state,
        [&] {
            // Built inside the timed work, so that the layout counts together with the painting.
            const std::vector<TPanelDrawing> panels{
                {Largest, katalog::LayOutMessage(Largest, "Linka 12\n10:45"),
                 katalog::TLedColor::Red}};
            QPainter painter(&image);
            katalog::window::PaintPanels(painter, QRectF(image.rect()), panels);
        },
        best);
    state.counters["x_floor"] = best / floorMs;
}

// The pane is filled once, before the timing, and is drawn straight into an image, so no window
// has to be shown.
void BM_KeyInMessage(benchmark::State& state) {
    katalog::window::TMessagePane pane(nullptr);
    // The pane comes to 900 x 1090, while the floor fills 900 x 930; the ratio includes that
    // difference.
    pane.resize(PictureSize.width(), PictureSize.height() + 160);
    pane.Show({Largest});
    QImage image(pane.size(), QImage::Format_ARGB32_Premultiplied);
    double best = 0;
    int key = 0;
    Best(
        state,
        [&] {
            // Types a to z and then a again: key 0 gives a, 25 gives z, 26 gives a. The text grows
            // by a letter each time, so no run repeats the message of the one before.
            pane.MessageField()->insertPlainText(QString(QChar('a' + key++ % 26)));
            pane.render(&image);
        },
        best);
    state.counters["x_floor"] = best / floorMs;
}

void BM_ComparisonOfFour(benchmark::State& state) {
    // The sizes follow the same rule as the largest panel's, rounded: 80 x 7.62 + 40 = 649.6 gives
    // 650.
    const std::vector<TPanelType> types{Largest, Panel("C112x40", 112, 40, "10", 1160, 440),
                                        Panel("R80x16I", 80, 16, "7.62", 650, 162),
                                        Panel("F144x100", 144, 100, "10", 1480, 1040)};
    // 1,080,000 pixels against the floor's 837,000, so filling alone would come to about 1.3 times
    // the floor.
    QImage image(QSize(1800, 600), QImage::Format_ARGB32_Premultiplied);
    double best = 0;
    Best(
        state,
        [&] {
            std::vector<TPanelDrawing> panels;
            for (const TPanelType& type : types) {
                panels.push_back(
                    {type, katalog::LayOutMessage(type, "Linka 12"), katalog::TLedColor::Red});
            }
            QPainter painter(&image);
            katalog::window::PaintPanels(painter, QRectF(image.rect()), panels);
        },
        best);
    state.counters["x_floor"] = best / floorMs;
}

// In seconds, unlike floorMs; BM_CatSample sets it and BM_KtlPreview divides by it.
double catSeconds = 0;

void BM_CatSample(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        // The relative name works because the child changes to SAMPLE_DIR before it starts cat.
        best =
            std::min(best, katalog::bench::SecondsOfCommand({"/bin/cat", "Types.ktl"}, SAMPLE_DIR));
    }
    catSeconds = best;
    state.counters["best_ms"] = best * 1e3;
}

void BM_KtlPreview(benchmark::State& state) {
    double best = 1e9;
    for (auto _ : state) {
        // No shell is involved: the command receives a backslash and an n as two characters, where
        // the call to LayOutMessage below gets a real line break.
        best = std::min(best, katalog::bench::SecondsOfCommand(
                                  {KTL_PATH, "preview", "FH144x150", "--text", "Linka 12\\n10:45"},
                                  SAMPLE_DIR));
    }
    state.counters["best_ms"] = best * 1e3;
    state.counters["x_cat"] = best / catSeconds;
    // Made in this process after the timed runs, because the command's own output goes to
    // /dev/null.
    const std::string svg = katalog::MessageSvg(
        {{Largest, katalog::LayOutMessage(Largest, "Linka 12\n10:45"), katalog::TLedColor::Red}});
    state.counters["svg_kB"] = svg.size() / 1e3;
}

// Benchmarks run in the order registered here, so each floor must stay above those that divide by
// it.
BENCHMARK(BM_FillFloor)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LargestPanel)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_KeyInMessage)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ComparisonOfFour)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CatSample)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_KtlPreview)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the pane is a widget and needs a QApplication that
// lives through all the runs.
int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform when constructed; offscreen
    // lets the benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
