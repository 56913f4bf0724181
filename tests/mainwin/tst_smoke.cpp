// The real program, started offscreen in a directory of its own and ended
// with SIGTERM, SIGHUP or SIGINT as a session's end would: it closes and
// exits with 0.
#include "support/OptionsBytes.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Whether the process catches the signal yet, from the kernel's signal masks:
// before that, the signal would kill it however well it handles it later.
bool catches(qint64 pid, int sig = SIGTERM)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// An environment that keeps the program's desktop look-ups and its state
// away from the user's own files.
QProcessEnvironment privateEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString sub = dir.filePath(QStringLiteral("env/") + QString::fromLatin1(var));
        QDir().mkpath(sub);
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(var), sub);
    }
    return env;
}

// Reopen on, no program, a double-click shows properties, no last catalog.
QByteArray optionsWithReopening() { return laidOut(1, "", 1, ""); }

} // namespace

class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void startsAndEndsOnSignal_data();
    void startsAndEndsOnSignal();
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
    void opensTheArgumentsOwnBytes();
};

void TestSmoke::startsAndEndsOnSignal_data()
{
    QTest::addColumn<bool>("withOptions");
    QTest::addColumn<int>("sig");
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        QTest::addRow("options file present, %s", sigabbrev_np(sig)) << true << sig;
        // Whatever start-up says about a missing options file must not keep it from ending.
        QTest::addRow("fresh directory, %s", sigabbrev_np(sig)) << false << sig;
    }
}

void TestSmoke::startsAndEndsOnSignal()
{
    QFETCH(bool, withOptions);
    QFETCH(int, sig);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (withOptions)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("options.dat")), optionsWithReopening()));
    const QProcessEnvironment env = privateEnvironment(dir);

    QProcess program;
    program.setProgram(QStringLiteral(QLY_PROGRAM));
    program.setWorkingDirectory(dir.path());
    program.setProcessEnvironment(env);
    program.start();
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), sig), 20000);
    // Then time to create its windows and enter the event loop; it must still be running.
    QVERIFY(!program.waitForFinished(1000));
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(program.processId()), sig), 0);
    const bool finished = program.waitForFinished(20000);
    if (!finished)
        program.kill();
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(finished, errors.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, errors.constData());
}

void TestSmoke::answersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display"); // whether it is given a platform to show windows on
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Usage: ");
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h", "x.qly"} << false << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << QStringLiteral("quillery 1.0.0\n") << QString();
    const QString unknown = QStringLiteral("quillery: Unknown option '%1'. For a file whose name begins with \"-\", "
                                           "use \"--\" or \"./\": quillery ./%1\n");
    const QString onlyOne = QStringLiteral("quillery: Only one catalog can be opened.");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << true << 2 << QString() << unknown.arg("--frobnicate");
    QTest::newRow("two catalogs") << QStringList{"a.qly", "b.qly"} << true << 2 << QString() << onlyOne;
    // Not Qt's single-dash options, whose letters would be named one by one.
    QTest::newRow("a name with a dash") << QStringList{"-dash.qly"} << true << 2 << QString() << unknown.arg("-dash.qly");
    // Qt would take it wherever it stands and end the program on a platform it has not got.
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "x.qly"} << true << 2 << QString()
                                    << unknown.arg("-platform");
    QTest::newRow("-platform after --") << QStringList{"--", "-platform", "x.qly"} << true << 2 << QString() << onlyOne;
    // The session manager's restart: Qt's with its value, not a catalog.
    QTest::newRow("-session") << QStringList{"-session", "1a2b", "a.qly", "b.qly"} << true << 2 << QString() << onlyOne;
}

// Help and version need no display; a wrong command line gets the usage on
// standard error and no window (which would have written options.dat).
void TestSmoke::answersWithoutAWindow()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = privateEnvironment(dir);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display)
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QLY_PROGRAM), args);
    QVERIFY(program.waitForFinished(20000));
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, qPrintable(stdErr));
    if (exitCode == 0) {
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    } else {
        QVERIFY(stdOut.isEmpty());
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
        QVERIFY2(stdErr.contains(QStringLiteral("Usage: ")), qPrintable(stdErr));
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("options.dat"))));
}

// A name that is not UTF-8 reaches the reader as the argument's bytes.
void TestSmoke::opensTheArgumentsOwnBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray name("caf\xe9.qly");
    QByteArray catalog;
    catalog += char(20);
    catalog += "Virtual Folders File";
    catalog += char(10);
    catalog += QByteArray(4, '\0');
    QVERIFY(writeFile(dir.filePath(QStringLiteral("options.dat")), optionsWithReopening()));
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name.toStdString();
    {
        FILE* c = std::fopen(path.c_str(), "wb");
        QVERIFY(c);
        QCOMPARE(std::fwrite(catalog.constData(), 1, std::size_t(catalog.size()), c), std::size_t(catalog.size()));
        std::fclose(c);
    }

    std::vector<std::string> envText;
    const QProcessEnvironment env = privateEnvironment(dir);
    for (const QString& var : env.toStringList())
        envText.push_back(var.toStdString());
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = QLY_PROGRAM;
    std::string arg = name.toStdString();
    char* argv[] = {program.data(), arg.data(), nullptr};

    const QString oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data());
    QDir::setCurrent(oldCwd);
    QCOMPARE(spawned, 0);
    QTRY_VERIFY_WITH_TIMEOUT(catches(pid), 20000);
    QTest::qWait(1000);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; ended == 0 && waited < 20000; waited += 50) {
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == 0)
            QThread::msleep(50);
    }
    QVERIFY2(ended == pid, ended < 0 ? std::strerror(errno) : "the program did not end on SIGTERM");
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The catalog it had open at the end, by the bytes of its name.
    const QByteArray options = readAll(dir.filePath(QStringLiteral("options.dat")));
    QCOMPARE(options.mid(16, 1 + name.size()), char(name.size()) + name);
}

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
