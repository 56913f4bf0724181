// How long the window thread waits for the end of short work off it: 100
// jobs that do nothing, one after another, each run with progress (input
// waiting, no dialog as the work is short) and each delivered to a context,
// one at a time and as the newest request of a kind. The baseline is 100
// queued calls on the window thread itself, each waited for, in the same run.
#include "BenchTiming.h"
#include "catalog/OffThread.h"

#include <QApplication>
#include <QEventLoop>

namespace {
constexpr int Jobs = 100;
constexpr int Runs = 10;

// Runs the event loop until *flag is set.
void until(const bool& flag)
{
    while (!flag)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void queuedCalls(QObject& context)
{
    for (int j = 0; j < Jobs; ++j) {
        bool ran = false;
        QMetaObject::invokeMethod(&context, [&] { ran = true; }, Qt::QueuedConnection);
        until(ran);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QObject context;
    const bench::Times baseline = bench::measure(Runs, [&] { queuedCalls(context); });
    const char* baselineName = "queued calls on the window thread, each waited for";

    const bench::Times progress = bench::measure(Runs, [] {
        for (int j = 0; j < Jobs; ++j)
            RunOffThread(nullptr, QStringLiteral("Nothing"), 0, [](const auto&) {});
    });
    bench::Case("run_with_progress_short_job", Jobs, progress, baselineName, baseline).print();

    const bench::Times deliver = bench::measure(Runs, [&] {
        for (int j = 0; j < Jobs; ++j) {
            bool done = false;
            DeliverOffThread(&context, [](const CancelToken&) { return 1; }, [&](int) { done = true; });
            until(done);
        }
    });
    bench::Case("deliver_to_context", Jobs, deliver, baselineName, baseline).print();

    LatestOffThread latest(&context);
    const bench::Times newest = bench::measure(Runs, [&] {
        for (int j = 0; j < Jobs; ++j) {
            bool done = false;
            latest.Start([](const CancelToken&) { return 1; }, [&](int) { done = true; });
            until(done);
        }
    });
    bench::Case("deliver_newest_request", Jobs, newest, baselineName, baseline).print();
    return 0;
}
