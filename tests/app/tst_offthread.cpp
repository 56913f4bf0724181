// Work off the window thread whose result comes back to a context object:
// delivered on the context's thread, dropped when the context or its thread
// is gone, or when a newer request replaced it.
#include "app/OffThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {
// Holds the jobs that pass it until opened.
class Gate {
public:
    // Counts the caller in before it blocks, which is what waitFor watches. The count never goes
    // down, so it tells how many jobs have arrived, not how many are still held; once the gate is
    // open, later callers go straight through.
    void pass()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_waiting;
        // Jobs and the test wait on the same condition variable, so all are woken: a single
        // wake-up could go to another held job and leave waitFor asleep.
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_open; });
    }
    void open()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Until n jobs wait at the gate.
    void waitFor(int n)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_waiting >= n; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

// Lets every job started so far end, and their posted calls run.
void settle()
{
    // The pool comes first, since a job posts its result only when it ends; the event loop then
    // runs to deliver what was posted.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents();
}

// What a handler threw into the event loop, as the application object takes it.
QStringList g_uncaught;
class CatchingApp : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    // Delivered calls pass through here, so an exception leaving one is kept as text instead of
    // unwinding through Qt's event loop. Anything not derived from std::exception still gets out.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QCoreApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            g_uncaught << QString::fromUtf8(e.what());
            return false;
        }
    }
};
} // namespace

class TestOffThread : public QObject {
    Q_OBJECT
private slots:
    void deliveredOnTheContextsThread();
    void droppedWhenTheContextGoes();
    void droppedWhenTheContextsThreadEnded();
    void newerRequestReplacesOlder();
    void dropCancels();
    void goneWithItsOwner();
    void failureReachesTheCaller_data();
    void failureReachesTheCaller();
    void waitingJobsPassAHungOne();
};

void TestOffThread::deliveredOnTheContextsThread()
{
    QObject context;
    QThread* worker = nullptr;
    QThread* deliveredOn = nullptr;
    int result = 0;
    DeliverOffThread(
        &context,
        [&](const CancelToken&) {
            worker = QThread::currentThread();
            return 42;
        },
        [&](int r) {
            deliveredOn = QThread::currentThread();
            result = r;
        });
    // Spins the event loop, which the delivery needs in order to run. Once result is 42 the job
    // has returned, so worker can be read without a lock.
    QTRY_COMPARE(result, 42);
    QVERIFY(worker != QThread::currentThread());
    QCOMPARE(deliveredOn, QThread::currentThread());
    // The receiver made for the call goes after it.
    QTRY_VERIFY(context.children().isEmpty());
}

void TestOffThread::droppedWhenTheContextGoes()
{
    Gate gate;
    bool delivered = false;
    auto* context = new QObject;
    DeliverOffThread(
        context,
        [&](const CancelToken&) {
            gate.pass();
            return 1;
        },
        [&](int) { delivered = true; });
    // Outlives its context here, the reverse of goneWithItsOwner.
    LatestOffThread latest(context);
    latest.Start(
        [&](const CancelToken&) {
            gate.pass();
            return 2;
        },
        [&](int) { delivered = true; });
    // Both jobs are now running with no result yet, so the context is deleted while two deliveries
    // are outstanding.
    gate.waitFor(2);
    delete context;
    gate.open();
    settle();
    QVERIFY(!delivered);
}

void TestOffThread::droppedWhenTheContextsThreadEnded()
{
    Gate gate;
    std::atomic<bool> delivered{false};
    std::atomic<bool> ran{false};
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    // Makes the request from the context's own thread and blocks until it is made. This works only
    // because the caller is on another thread; on the same one it would deadlock.
    QMetaObject::invokeMethod(&context, [&] {
        DeliverOffThread(
            &context,
            [&](const CancelToken&) {
                gate.pass();
                ran = true;
                return 1;
            },
            [&](int) { delivered = true; });
    }, Qt::BlockingQueuedConnection);
    gate.waitFor(1);
    // The thread ends while the job is held, but the context object lives on, so only the missing
    // event loop can stop the delivery.
    thread.quit();
    QVERIFY(thread.wait(5000));
    gate.open();
    settle();
    // Shows that the job did finish, so the missing delivery is not just a job that never ran.
    QVERIFY(ran);
    QVERIFY(!delivered);
}

void TestOffThread::newerRequestReplacesOlder()
{
    QObject context;
    LatestOffThread latest(&context);
    Gate gate;
    CancelToken older;
    QList<int> delivered;
    latest.Start(
        [&](const CancelToken& token) {
            // Copied out before the gate, so the test may read it after waitFor. The copy shares
            // its state with the job's token: it reports the cancel that comes later.
            older = token;
            gate.pass();
            return 1;
        },
        [&](int r) { delivered << r; });
    gate.waitFor(1);
    latest.Start([](const CancelToken&) { return 2; }, [&](int r) { delivered << r; });
    QVERIFY(older.cancelled());
    QVERIFY(latest.Pending());
    gate.open();
    latest.Wait();
    QCOMPARE(delivered, QList<int>{2});
    QVERIFY(!latest.Pending());
    // The older job may end after Wait returns; this gives its 1 time to turn up, and the list
    // must still hold only the 2.
    settle();
    QCOMPARE(delivered, QList<int>{2});
}

void TestOffThread::dropCancels()
{
    QObject context;
    LatestOffThread latest(&context);
    Gate gate;
    std::atomic<bool> sawCancel{false};
    bool delivered = false;
    latest.Start(
        [&](const CancelToken& token) {
            gate.pass();
            // Read after the gate, hence after Drop, so it sees the cancel.
            sawCancel = token.cancelled();
        },
        [&] { delivered = true; });
    gate.waitFor(1);
    latest.Drop();
    QVERIFY(!latest.Pending());
    gate.open();
    // Must wait for the dropped job too, since sawCancel is read right after it.
    latest.Wait();
    QVERIFY(sawCancel);
    QVERIFY(!delivered);
}

// The request object goes before its context, as a member of it does.
void TestOffThread::goneWithItsOwner()
{
    QObject context;
    Gate gate;
    CancelToken token;
    bool delivered = false;
    {
        LatestOffThread latest(&context);
        latest.Start(
            [&](const CancelToken& t) {
                token = t;
                gate.pass();
                return 1;
            },
            [&](int) { delivered = true; });
        gate.waitFor(1);
    }
    // The gate is still closed here, so the request's destructor has to cancel and return without
    // waiting for the job, or the test would hang.
    QVERIFY(token.cancelled());
    QVERIFY(context.children().isEmpty());
    gate.open();
    settle();
    QVERIFY(!delivered);
}

void TestOffThread::failureReachesTheCaller_data()
{
    QTest::addColumn<bool>("latest");
    QTest::addColumn<bool>("handler");
    QTest::newRow("one call, handled") << false << true;
    QTest::newRow("one call, into the event loop") << false << false;
    QTest::newRow("newest, handled") << true << true;
    QTest::newRow("newest, into the event loop") << true << false;
}

void TestOffThread::failureReachesTheCaller()
{
    QFETCH(bool, latest);
    QFETCH(bool, handler);
    QObject context;
    LatestOffThread request(&context);
    // Shared by all rows, so what the previous row left must go.
    g_uncaught.clear();
    QStringList handled;
    bool delivered = false;
    auto job = [](const CancelToken&) -> int { throw std::runtime_error("disk on fire"); };
    auto done = [&](int) { delivered = true; };
    OffThreadFailure failed;
    // Without a handler failed stays empty, and the exception is expected in g_uncaught instead.
    if (handler)
        failed = [&](std::exception_ptr e) {
            QCOMPARE(QThread::currentThread(), context.thread());
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                handled << QString::fromUtf8(x.what());
            }
        };
    if (latest)
        request.Start(job, done, failed);
    else
        DeliverOffThread(&context, job, done, failed);
    // Joining the lists checks that the failure arrives exactly once, by either way; the next
    // check tells which. In the row "newest, handled", handled holds the text and g_uncaught is
    // empty.
    QTRY_COMPARE(handled + g_uncaught, QStringList{QStringLiteral("disk on fire")});
    QCOMPARE(handled.isEmpty(), !handler);
    QVERIFY(!delivered);
    QVERIFY(!request.Pending());
}

// A job that hangs on what it waits for leaves the other waiting jobs free.
void TestOffThread::waitingJobsPassAHungOne()
{
    QObject context;
    Gate gate;
    bool hungDone = false;
    bool otherDone = false;
    DeliverOffThread(
        &context, [&](const CancelToken&) { gate.pass(); }, [&] { hungDone = true; }, {}, OffThreadPool::Waiting);
    gate.waitFor(1);
    DeliverOffThread(&context, [](const CancelToken&) {}, [&] { otherDone = true; }, {}, OffThreadPool::Waiting);
    // The gate is still closed, so the second job can finish only if the first does not hold it
    // up.
    QTRY_VERIFY(otherDone);
    QVERIFY(!hungDone);
    gate.open();
    // Waits for the first delivery as well, because its job and handler refer to locals of this
    // test.
    QTRY_VERIFY(hungDone);
}

int main(int argc, char** argv)
{
    // Stands in for the application object QTEST_MAIN would make, and must exist before the tests
    // run, as their deliveries go through its notify.
    CatchingApp app(argc, argv);
    TestOffThread tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_offthread.moc"
