#include "catalog/OffThread.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {
// Shared with the worker.
struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
};
} // namespace

bool RunOffThread(QWidget* owner, const QString& label, std::function<void(const std::atomic<bool>& cancel)> work)
{
    auto job = std::make_shared<Job>();
    QThreadPool::globalInstance()->start([job, work = std::move(work)] {
        if (OffThreadFault)
            OffThreadFault();
        try {
            work(job->cancel);
        } catch (...) {
            // The caller finds no result and says so.
        }
        job->done = true;
    });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(15);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (job->done)
            loop.quit();
    });
    poll.start();
    // Short work is over before anyone notices: no dialog, and the clicks of
    // that moment wait for it.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job->done)
        return true;

    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("OffThreadProgress"));
    progress.setWindowTitle(QStringLiteral("Quillery"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The work ends before this returns, so that it may use what the caller owns.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        job->cancel = true;
        progress.setLabelText(QStringLiteral("Cancelling..."));
        progress.setCancelButton(nullptr);
        progress.show();
    });
    progress.show();
    loop.exec();
    return !job->cancel;
}
