#include "catalog/OffThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace {
// Shared with the worker.
struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> progress{0};
    std::exception_ptr failure; // written before done
    std::atomic<bool> done{false};
};
} // namespace

bool RunOffThread(QWidget* owner, const QString& label, std::int64_t total, std::function<void(const WorkControl& control)> work)
{
    auto job = std::make_shared<Job>();
    QThreadPool::globalInstance()->start([job, work = std::move(work)] {
        try {
            if (OffThreadFault)
                OffThreadFault();
            work(WorkControl{&job->cancel, &job->progress});
        } catch (...) {
            // Thrown again on the window thread, where errors are shown.
            job->failure = std::current_exception();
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
    if (job->done) {
        if (job->failure)
            std::rethrow_exception(job->failure);
        return true;
    }

    // In thousandths, which fit the dialog's int whatever the total.
    QProgressDialog progress(label, QCoreApplication::translate("OffThread", "Cancel"), 0, total > 0 ? 1000 : 0, owner);
    progress.setObjectName(QStringLiteral("OffThreadProgress"));
    progress.setWindowTitle(QStringLiteral("Quillery"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The work ends before this returns, so that it may use what the caller owns.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        job->cancel = true;
        progress.setLabelText(QCoreApplication::translate("OffThread", "Cancelling..."));
        progress.setCancelButton(nullptr);
        progress.show();
    });
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        if (total > 0)
            progress.setValue(static_cast<int>(std::min<std::int64_t>(job->progress * 1000 / total, 1000)));
    });
    progress.show();
    loop.exec();
    if (job->failure)
        std::rethrow_exception(job->failure);
    return !job->cancel;
}

void ReleaseOffThread(std::shared_ptr<void> value)
{
    if (value)
        QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { value.reset(); });
}
