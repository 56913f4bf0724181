#include "app/ProgressOffThread.h"

#include "app/OffThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {
bool RunWithProgress(QWidget* owner, std::function<QString(std::int64_t)> labelFor, std::int64_t total,
                     std::function<void(const CancelToken& token)> work, const QString& label)
{
    CancelToken token;
    QEventLoop loop;
    bool ended = false;
    std::exception_ptr failure;
    // The work's end wakes the loop at once, through a queued call; the work
    // ends before this returns, so that it may use what the caller owns.
    auto box = OffThreadDetail::Open(&loop);
    OffThreadDetail::Start(OffThreadPool::Compute, box, [box, token, work = std::move(work), &ended, &failure, &loop] {
        std::exception_ptr thrown;
        try {
            if (OffThreadFault)
                OffThreadFault();
            work(token);
        } catch (...) {
            // Thrown again on the window thread, where errors are shown.
            thrown = std::current_exception();
        }
        OffThreadDetail::Post(box, [thrown, &ended, &failure, &loop] {
            ended = true;
            failure = thrown;
            loop.quit();
        });
    });

    // Short work is over before anyone notices: no dialog, and the clicks of
    // that moment wait for it.
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (ended) {
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

    // In thousandths, which fit the dialog's int whatever the total.
    QProgressDialog progress(labelFor ? labelFor(token.progress()) : label, QCoreApplication::translate("OffThread", "Cancel"), 0, total > 0 ? 1000 : 0, owner);
    progress.setObjectName(QStringLiteral("OffThreadProgress"));
    progress.setWindowTitle(QStringLiteral("Quillery"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        token.cancel();
        progress.setLabelText(QCoreApplication::translate("OffThread", "Cancelling..."));
        progress.setCancelButton(nullptr);
        progress.show();
    });
    // The bar follows at its own pace; the end does not wait for it.
    QTimer bar;
    bar.setInterval(50);
    QObject::connect(&bar, &QTimer::timeout, &progress, [&] {
        if (total > 0)
            progress.setValue(static_cast<int>(std::min<std::int64_t>(token.progress() * 1000 / total, 1000)));
        if (labelFor && !token.cancelled())
            progress.setLabelText(labelFor(token.progress()));
    });
    if (total > 0 || labelFor)
        bar.start();
    progress.show();
    while (!ended)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return !token.cancelled();
}
} // namespace

bool RunOffThread(QWidget* owner, const QString& label, std::int64_t total, std::function<void(const CancelToken& token)> work)
{
    return RunWithProgress(owner, {}, total, std::move(work), label);
}

bool RunOffThread(QWidget* owner, std::function<QString(std::int64_t done)> label, std::int64_t total,
                  std::function<void(const CancelToken& token)> work)
{
    return RunWithProgress(owner, std::move(label), total, std::move(work), QString());
}
