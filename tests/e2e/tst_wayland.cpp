// The built program on Wayland, as GNOME and KDE sessions start it: Qt's
// wayland platform under weston's headless compositor. That compositor offers
// no seat at all (no keyboard, no pointer), and Debian's weston ships no test
// plugin that could add one, so nothing here types or clicks: the program is
// led by what it does by itself at start (reopening the last catalog, telling
// that it cannot) and ended by SIGTERM, as a session ends it. What the
// compositor really shows is read from its own scene graph (weston-debug) and
// its screen (weston-screenshooter), not from the program.
//
// No drag from another client: a Wayland drag needs a seat's data device and
// starts only from the serial of a button press on the source's surface,
// neither of which exists without a seat.
#include "catalog/CatalogBytes.h"
#include "support/OptionsBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {
constexpr int kWaitMs = 15000;

// A window as the compositor has it.
struct Toplevel {
    qint64 pid = 0;
    QString title;
    QString appId;
    QRect frame;
};

// A weston of our own: headless, drawing into memory, on a socket in a
// runtime directory of its own, with the debug extension on so that its scene
// graph and its screen can be read.
class Compositor {
public:
    Compositor()
    {
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        m_debug = QStandardPaths::findExecutable(QStringLiteral("weston-debug"));
        m_screenshooter = QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter"));
        if (weston.isEmpty() || m_debug.isEmpty() || m_screenshooter.isEmpty()) {
            m_error = QStringLiteral("weston cannot start: weston, weston-debug or weston-screenshooter not found "
                                     "(Debian package weston; scripts/deps.sh lists it)");
            return;
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        m_proc.setProcessEnvironment(m_env);
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                              QStringLiteral("--socket=") + socket(),
                              QStringLiteral("--no-config"), QStringLiteral("--debug"), QStringLiteral("--idle-time=0"),
                              QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                              QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("weston.log"))});
        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs && m_proc.state() != QProcess::NotRunning) {
            if (tool(m_debug, {QStringLiteral("--list")}))
                return;
            m_proc.waitForFinished(100);
        }
        m_error = QStringLiteral("weston cannot start: ") +
                  QString::fromLocal8Bit(readAll(m_dir.filePath(QStringLiteral("weston.log"))).right(2000) +
                                         m_proc.readAll());
    }
    ~Compositor()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000)) {
                m_proc.kill();
                m_proc.waitForFinished();
            }
        }
    }

    QString error() const { return m_error; }
    QString socket() const { return QStringLiteral("quillery-test"); }
    QString runtime() const { return m_runtime; }

    // The top-level windows it shows now, from its scene graph.
    QList<Toplevel> toplevels() const
    {
        QByteArray out;
        if (!tool(m_debug, {QStringLiteral("scene-graph")}, &out))
            return {};
        static const QRegularExpression view(QStringLiteral(
            R"(View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of (\S*), 0x[0-9a-f]+\):\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
        QList<Toplevel> found;
        for (auto it = view.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QPoint from(m.captured(4).toInt(), m.captured(5).toInt());
            const QPoint to(m.captured(6).toInt(), m.captured(7).toInt());
            found.append({m.captured(1).toLongLong(), m.captured(2), m.captured(3), QRect(from, to - QPoint(1, 1))});
        }
        return found;
    }

    // The process's windows once one of them has the title, or nothing.
    QList<Toplevel> waitToplevel(qint64 pid, const QString& title) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            QList<Toplevel> own;
            for (const Toplevel& w : toplevels())
                if (w.pid == pid)
                    own.append(w);
            for (const Toplevel& w : own)
                if (w.title == title)
                    return own;
            QThread::msleep(100);
        }
        return {};
    }

    // What its screen shows now; a null image when it cannot tell.
    QImage screen() const
    {
        QTemporaryDir shots;
        if (!shots.isValid() || !tool(m_screenshooter, {}, nullptr, shots.path()))
            return {};
        const QStringList files = QDir(shots.path()).entryList({QStringLiteral("*.png")});
        return files.size() == 1 ? QImage(shots.filePath(files.first())) : QImage();
    }

    // The screen once the desktop shell has drawn its background and panel
    // and nothing moves any more; a null image when it never settles.
    QImage settledScreen() const
    {
        QElapsedTimer t;
        t.start();
        QImage last;
        while (t.elapsed() < kWaitMs) {
            QByteArray graph;
            if (tool(m_debug, {QStringLiteral("scene-graph")}, &graph) && graph.contains("background for output") &&
                graph.contains("panel for output")) {
                const QImage now = screen();
                if (!now.isNull() && now == last)
                    return now;
                last = now;
            }
            QThread::msleep(200);
        }
        return {};
    }

    QString describe() const
    {
        QStringList all;
        for (const Toplevel& w : toplevels())
            all << QStringLiteral("'%1' of %2 (pid %3)").arg(w.title, w.appId).arg(w.pid);
        return all.isEmpty() ? QStringLiteral("no windows") : all.join(QStringLiteral(", "));
    }

private:
    // One of weston's own clients, run to its end.
    bool tool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
              const QString& workingDirectory = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(workingDirectory);
        p.start(program, args);
        const bool done = p.waitForFinished(5000);
        if (!done) {
            p.kill();
            p.waitForFinished();
        }
        if (out)
            *out = p.readAllStandardOutput();
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_debug;
    QString m_screenshooter;
    QProcessEnvironment m_env;
    QProcess m_proc;
    QString m_error;
};

// The program's session: a working directory and a home of its own, on the
// compositor's socket and no X server.
class Session {
public:
    Session()
    {
        m_work = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/work");
        QDir().mkpath(m_work);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("SESSION_MANAGER"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_compositor.socket());
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_compositor.runtime());
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Under the sanitizers: what system libraries keep until the end is not
        // ours. Mesa's driver is gone by then, so only a full unwind still finds
        // whose it was.
        m_env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" QLY_LSAN_SUPPRESSIONS));
        m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                     m_env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        m_env.insert(QStringLiteral("HOME"), home);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    }

    const Compositor& compositor() const { return m_compositor; }
    QString work(const QString& name) const { return m_work + QLatin1Char('/') + name; }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(work(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void launch(QProcess& p) const
    {
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_work);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(QLY_PROGRAM), {});
    }

private:
    QTemporaryDir m_dir;
    QString m_work;
    Compositor m_compositor;
    QProcessEnvironment m_env;
};

// Ends a process that a failed check left behind.
struct Reaper {
    QProcess& p;
    ~Reaper()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

void terminate(QProcess& program)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end on SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// Whether the window's pixels reach the screen: most of its frame differs
// from the same place before the program started.
bool drawn(const Compositor& compositor, const QImage& before, const QRect& frame)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWaitMs) {
        const QImage now = compositor.screen();
        const QRect r = frame & now.rect() & before.rect();
        qint64 changed = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                changed += now.pixel(x, y) != before.pixel(x, y);
        if (!r.isEmpty() && changed * 2 > qint64(r.width()) * r.height())
            return true;
        QThread::msleep(100);
    }
    return false;
}

const QString kNotOnWayland = QStringLiteral(
    "the program showed no such window on Wayland (is Qt's wayland platform, Debian package qt6-wayland, "
    "installed?); the compositor shows %1");
} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void mainWindowWithReopenedCatalog();
    void messageBoxAtStart_data();
    void messageBoxAtStart();
};

// The last catalog reopened: the main window maps under its name, at its
// size, with nothing else open, drawn, and tied to the desktop entry (on
// Wayland the shell finds the window's icon and name through it); SIGTERM
// ends the run with exit code 0 and leaves the catalog as it was and the
// options naming it.
void TestWayland::mainWindowWithReopenedCatalog()
{
    Session session;
    if (!session.compositor().error().isEmpty())
        QSKIP(qPrintable(session.compositor().error()));
    const QByteArray catalog =
        catalogFile({{1, "Letters"}, {2, "Anna.txt", 1, "/nowhere/Anna.txt", "to Anna"}, {1, "Bills"}});
    session.writeFile(QStringLiteral("notes.qly"), catalog);
    const QByteArray options = laidOut(1, "", 1, "notes.qly");
    session.writeFile(QStringLiteral("options.dat"), options);

    const QImage before = session.compositor().settledScreen();
    QVERIFY2(!before.isNull(), "the compositor's screen never settled");

    QProcess program;
    Reaper reaper{program};
    session.launch(program);
    QVERIFY2(program.waitForStarted(kWaitMs), "the program did not start");
    const QList<Toplevel> windows = session.compositor().waitToplevel(program.processId(), "Quillery - notes.qly");
    QVERIFY2(!windows.isEmpty(), qPrintable(kNotOnWayland.arg(session.compositor().describe())));
    QCOMPARE(windows.size(), 1);
    const QRect frame = windows.first().frame;
    QVERIFY2(frame.width() >= 452 && frame.height() >= 367,
             qPrintable(QStringLiteral("the main window is %1x%2, smaller than its default size")
                            .arg(frame.width())
                            .arg(frame.height())));
    QVERIFY2(drawn(session.compositor(), before, frame), "the main window's pixels never reached the screen");
    QCOMPARE(windows.first().appId, QFileInfo(QStringLiteral(QLY_DESKTOP_ENTRY)).completeBaseName());

    terminate(program);
    QCOMPARE(readAll(session.work(QStringLiteral("notes.qly"))), catalog);
    QCOMPARE(readAll(session.work(QStringLiteral("options.dat"))), options);
}

// What the program has to tell at start comes up, drawn, as a window of its
// own before the main window; SIGTERM closes it and ends the run with exit
// code 0.
void TestWayland::messageBoxAtStart_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no options file") << QByteArray() << QStringLiteral("Warning");
    QTest::newRow("last catalog gone") << laidOut(1, "", 1, "gone.qly") << QStringLiteral("Attention");
}

void TestWayland::messageBoxAtStart()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, caption);
    Session session;
    if (!session.compositor().error().isEmpty())
        QSKIP(qPrintable(session.compositor().error()));
    if (!options.isEmpty())
        session.writeFile(QStringLiteral("options.dat"), options);

    const QImage before = session.compositor().settledScreen();
    QVERIFY2(!before.isNull(), "the compositor's screen never settled");

    QProcess program;
    Reaper reaper{program};
    session.launch(program);
    QVERIFY2(program.waitForStarted(kWaitMs), "the program did not start");
    const QList<Toplevel> windows = session.compositor().waitToplevel(program.processId(), caption);
    QVERIFY2(!windows.isEmpty(), qPrintable(kNotOnWayland.arg(session.compositor().describe())));
    QCOMPARE(windows.size(), 1);
    QVERIFY2(drawn(session.compositor(), before, windows.first().frame), "the box's pixels never reached the screen");

    terminate(program);
    QCOMPARE(readAll(session.work(QStringLiteral("options.dat"))), laidOut(1, "", 1, "Untitled.qly"));
}

QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
