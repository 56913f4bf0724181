// The file check's threads against look-ups that never come back: neither
// its owner going nor the program's end waits for them.
#include "shell/FileCheck.h"
#include "support/FakeShell.h"
#include "support/Gate.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

PathSnapshot snapshot(int dead, int home)
{
    PathSnapshot paths;
    for (int i = 0; i < dead; ++i)
        paths.add("/net/dead/" + std::to_string(i));
    for (int i = 0; i < home; ++i)
        paths.add("/home/" + std::to_string(i));
    return paths;
}

constexpr const char* ExitChild = "QLY_FILECHECK_EXIT_CHILD";

// The program's end with a thread in a look-up that never returns: the
// workers run as the program has them run, on threads of their own.
int endWithHungLookUp(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Kept to the end and beyond, as the program's own services are.
    auto* shell = new FakeShell;
    SetShell(shell);
    auto entered = std::make_shared<std::atomic<bool>>(false);
    shell->mounts = {"/", "/net/dead"};
    shell->lookUp = [entered](const std::string& path) {
        if (path.rfind("/net/dead/", 0) == 0) {
            *entered = true;
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return FileState::Missing;
    };
    auto* check = new FileCheck;
    check->threads = 2;
    check->start(snapshot(1, 5000));
    while (!*entered)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    delete check;
    return 0;
}

} // namespace

class TestFileCheck : public QObject {
    Q_OBJECT
private slots:
    void destroyedWhileHung_data();
    void destroyedWhileHung();
    void programEndsWithHungLookUp();
};

void TestFileCheck::destroyedWhileHung_data()
{
    QTest::addColumn<bool>("givenUp"); // the hung look-up's mount was given up before
    QTest::newRow("in its look-up") << false;
    QTest::newRow("given up, its replacement at work") << true;
}

void TestFileCheck::destroyedWhileHung()
{
    QFETCH(bool, givenUp);
    FakeShell shell;
    SetShell(&shell);
    auto restore = qScopeGuard([] { SetShell(nullptr); });
    // The dead mount's look-up, and once it is given up one of its
    // replacement's, so that a worker that is not given up is at work too.
    Gate gate, homeGate;
    std::atomic<bool> returned{false}, homeReturned{false};
    std::atomic<int> homeAsked{0};
    shell.mounts = {"/", "/net/dead"};
    shell.lookUp = [&](const std::string& path) {
        if (path.rfind("/net/dead/", 0) == 0) {
            gate.wait();
            returned = true;
        } else if (givenUp && homeAsked++ == 0) {
            homeGate.wait();
            homeReturned = true;
        }
        return FileState::Missing;
    };
    // The threads are the test's own, to be joined once the look-ups are let go.
    std::vector<std::thread> threads;
    std::thread opener;
    auto join = qScopeGuard([&] {
        gate.open();
        homeGate.open();
        if (opener.joinable())
            opener.join();
        for (std::thread& t : threads)
            t.join();
    });
    // After the guard: goes first when a check fails, while the threads it started still run.
    auto check = std::make_unique<FileCheck>();
    check->threads = 1;
    check->hangBound = std::chrono::milliseconds(givenUp ? 50 : 60 * 1000);
    check->startThread = [&](std::function<void()> work) {
        threads.emplace_back(std::move(work));
        return true;
    };
    check->start(snapshot(300, 100000));
    QVERIFY(QTest::qWaitFor([&] { return gate.waiting() == 1; }));
    if (givenUp)
        QVERIFY(QTest::qWaitFor([&] { return threads.size() == 2 && homeGate.waiting() == 1; }));
    // Had the destructor waited even a moment, the look-ups would have come back meanwhile.
    opener = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        gate.open();
        homeGate.open();
    });
    check.reset();
    const bool heldAtReturn = !returned && !homeReturned;
    opener.join();
    // The threads end on their own, into what they share and nothing freed.
    for (std::thread& t : threads)
        t.join();
    threads.clear();
    QVERIFY(heldAtReturn);
    QVERIFY(returned);
    QCOMPARE(homeReturned.load(), givenUp);
}

void TestFileCheck::programEndsWithHungLookUp()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ExitChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    const bool ended = child.waitForFinished(60 * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end while a look-up hung");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ExitChild))
        return endWithHungLookUp(argc, argv);
    QCoreApplication app(argc, argv);
    TestFileCheck tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_filecheck.moc"
