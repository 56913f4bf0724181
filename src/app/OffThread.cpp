#include "app/OffThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace OffThreadDetail {

struct Mailbox {
    std::mutex lock;
    // Cleared under the lock by the receiver's destructor, so that a worker
    // never posts to a receiver that is being destroyed.
    QObject* receiver = nullptr;
    std::condition_variable ended;
    int running = 0; // jobs started and not yet ended
};

namespace {
class Receiver : public QObject {
public:
    Receiver(QObject* context, std::shared_ptr<Mailbox> box) : QObject(context), m_box(std::move(box))
    {
        m_box->receiver = this;
    }
    ~Receiver() override
    {
        const std::lock_guard<std::mutex> hold(m_box->lock);
        m_box->receiver = nullptr;
    }

private:
    std::shared_ptr<Mailbox> m_box;
};

// Threads for work that waits: many, as each mostly sleeps. They are waited
// for when the application ends, each such job being bounded.
QThreadPool* waitingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(64);
        qAddPostRoutine([] {
            waitingPool()->waitForDone();
        });
        return p;
    }();
    return pool;
}
} // namespace

std::shared_ptr<Mailbox> Open(QObject* context)
{
    auto box = std::make_shared<Mailbox>();
    new Receiver(context, box);
    return box;
}

void Close(const std::shared_ptr<Mailbox>& box, bool later)
{
    QObject* receiver = nullptr;
    {
        const std::lock_guard<std::mutex> hold(box->lock);
        receiver = box->receiver;
    }
    // Only this thread deletes the receiver, so it is still there.
    if (!receiver)
        return;
    if (later)
        receiver->deleteLater();
    else
        delete receiver;
}

void Start(OffThreadPool pool, const std::shared_ptr<Mailbox>& box, std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> hold(box->lock);
        ++box->running;
    }
    QThreadPool* threads = pool == OffThreadPool::Waiting ? waitingPool() : QThreadPool::globalInstance();
    threads->start([box, job = std::move(job)]() mutable {
        job();
        job = {}; // what it holds goes here, not on the window thread
        const std::lock_guard<std::mutex> hold(box->lock);
        --box->running;
        box->ended.notify_all();
    });
}

void Post(const std::shared_ptr<Mailbox>& box, std::function<void()> call)
{
    const std::lock_guard<std::mutex> hold(box->lock);
    if (box->receiver)
        QMetaObject::invokeMethod(box->receiver, std::move(call), Qt::QueuedConnection);
}

void Wait(const std::shared_ptr<Mailbox>& box)
{
    QObject* receiver = nullptr;
    {
        std::unique_lock<std::mutex> hold(box->lock);
        box->ended.wait(hold, [&] { return box->running == 0; });
        receiver = box->receiver;
    }
    if (receiver)
        QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
}

} // namespace OffThreadDetail

LatestOffThread::LatestOffThread(QObject* context, OffThreadPool pool)
    : m_pool(pool), m_box(OffThreadDetail::Open(context))
{
}

LatestOffThread::~LatestOffThread()
{
    m_token.cancel();
    OffThreadDetail::Close(m_box);
}

void LatestOffThread::Drop()
{
    m_token.cancel();
    ++m_generation;
    m_pending = false;
}

void LatestOffThread::Wait() { OffThreadDetail::Wait(m_box); }

void ReleaseOffThread(std::shared_ptr<void> value)
{
    if (value)
        QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { value.reset(); });
}
