// The real program, started offscreen in a directory of its own and ended
// with SIGTERM as a session's end would: it closes and exits with 0.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// Whether the process catches SIGTERM yet, from the kernel's signal masks:
// before that, the signal would kill it however well it handles it later.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}
} // namespace

class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void startsAndEndsOnSigterm_data();
    void startsAndEndsOnSigterm();
};

void TestSmoke::startsAndEndsOnSigterm_data()
{
    QTest::addColumn<bool>("withOptions");
    QTest::newRow("options file present") << true;
    // Whatever start-up says about a missing options file must not keep it from ending.
    QTest::newRow("fresh directory") << false;
}

void TestSmoke::startsAndEndsOnSigterm()
{
    QFETCH(bool, withOptions);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (withOptions) {
        // Reopen on, no program, a double-click shows properties, no last catalog.
        QByteArray options(30, '\0');
        options[0] = 1;
        options[15] = 1;
        QFile f(dir.filePath(QStringLiteral("options.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(options), qint64(options.size()));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keep the program's desktop look-ups away from the user's own files.
    for (const char* var :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString sub = dir.filePath(QStringLiteral("env/") + QString::fromLatin1(var));
        QVERIFY(QDir().mkpath(sub));
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        env.insert(QString::fromLatin1(var), sub);
    }

    QProcess program;
    program.setProgram(QStringLiteral(QLY_PROGRAM));
    program.setWorkingDirectory(dir.path());
    program.setProcessEnvironment(env);
    program.start();
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(program.processId()), 20000);
    // Then time to create its windows and enter the event loop; it must still be running.
    QVERIFY(!program.waitForFinished(1000));
    QCOMPARE(program.state(), QProcess::Running);

    program.terminate(); // SIGTERM
    const bool finished = program.waitForFinished(20000);
    if (!finished)
        program.kill();
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(finished, errors.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, errors.constData());
}

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
