// Work shared out to threads: every piece once, the caller as worker 0, a
// refusal or an exception stopping the rest, and nothing left running after.
#include "catalog/Parallel.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

// Runs ForEachPiece with counting lambdas and checks what the threads did once the call is back.
// The lambdas record into atomics shared by the workers. everyPieceOnce takes its piece and thread
// counts from its data table; the other two tests cut the work short, one by a false result, one
// by a throw.
class TestParallel : public QObject {
    Q_OBJECT
private slots:
    void everyPieceOnce_data();
    void everyPieceOnce();
    void falseStopsTheRest();
    void exceptionComesBackAfterAllStopped();
};

void TestParallel::everyPieceOnce_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("threads");
    QTest::newRow("no pieces") << 0 << 4;
    QTest::newRow("one piece, many threads") << 1 << 8;
    QTest::newRow("one thread") << 50 << 1;
    QTest::newRow("0 threads is the caller alone") << 50 << 0;
    QTest::newRow("more threads than cores") << 500 << 32;
}

void TestParallel::everyPieceOnce()
{
    QFETCH(int, pieces);
    QFETCH(int, threads);
    // Value-initialised, so the counters start at 0; the extra one keeps the array non-empty for 0
    // pieces.
    auto runs = std::make_unique<std::atomic<int>[]>(std::size_t(pieces) + 1);
    std::atomic<bool> badWorker{false}, callerIsZero{true};
    const std::thread::id caller = std::this_thread::get_id();
    ForEachPiece(std::size_t(pieces), unsigned(threads), [&](std::size_t piece, unsigned worker) {
        runs[piece]++;
        // 0 threads still means one worker: max(0, 1) = 1, so worker 0 passes and worker 1 would
        // not.
        if (worker >= unsigned(std::max(threads, 1)))
            badWorker = true;
        // Wrong either way round: worker 0 on another thread, or the calling thread under another
        // number.
        if ((worker == 0) != (std::this_thread::get_id() == caller))
            callerIsZero = false;
        return true;
    });
    for (int p = 0; p < pieces; ++p)
        QCOMPARE(runs[std::size_t(p)].load(), 1);
    QVERIFY(!badWorker);
    QVERIFY(callerIsZero);
}

void TestParallel::falseStopsTheRest()
{
    constexpr int Pieces = 10000, Threads = 4;
    std::atomic<int> started{0};
    ForEachPiece(Pieces, Threads, [&](std::size_t piece, unsigned) {
        ++started;
        // Pieces 0 to 9 go on and 10 refuses. The bound of 11 + 4 = 15 counts on pieces being
        // handed out in ascending order.
        return piece < 10;
    });
    // Each thread may have taken one piece more before it saw the refusal.
    QVERIFY2(started <= 11 + Threads, qPrintable(QString::number(started)));
}

void TestParallel::exceptionComesBackAfterAllStopped()
{
    std::atomic<int> running{0}, started{0};
    bool caught = false;
    try {
        ForEachPiece(1000, 6, [&](std::size_t piece, unsigned) {
            ++running;
            ++started;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --running;
            // Thrown after running is lowered, so a count above 0 later means another piece was
            // still at work when the call returned.
            if (piece == 20)
                throw std::runtime_error("piece 20");
            return true;
        });
    } catch (const std::runtime_error& e) {
        caught = QByteArray(e.what()) == "piece 20";
    }
    QVERIFY(caught);
    QCOMPARE(running.load(), 0);
    QVERIFY(started < 1000);
}

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
