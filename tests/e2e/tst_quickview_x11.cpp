// Quick View on a real X server: the previewer is asked to stay above the
// window that has the focus, by its X11 id (on other platforms it is given
// none, as the offscreen test of the freedesktop services shows).
#include "support/AppFixture.h"

#include "mainwin/Main.h"
#include "shell/ShellServices.h"
#include "shell/ShellTestHelpers.h"

#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QWindow>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one test against an X server and a session bus that exist only for this process. main
// starts Xvfb, points the environment at its display and only then builds the application object,
// which picks its platform at construction. The test starts a dbus-daemon, registers a fake
// previewer on it, triggers the Quick View command and compares the parent id the previewer
// received with the main window's native id. Server, bus and window must each be ready before the
// step that uses them, so the order of the calls matters.
extern char** environ;

namespace {
// Stands in for GNOME's previewer on a private session bus.
class Previewer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer")
public:
    QList<int> parents;
public slots:
    // Exported over D-Bus by its signature: the string, int and bool parameters have to match what
    // the caller sends, or the call never reaches this slot.
    void ShowFile(const QString&, int parent, bool) { parents << parent; }
};

// Xvfb on a display it picks itself, started before the application object
// that connects to it. Its pid, or -1.
pid_t startXvfb(QByteArray& display)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    // The child inherits this descriptor because pipe() sets no close-on-exec flag. The array must
    // stay alive until the spawn, as argv points into it.
    const QByteArray fd = QByteArray::number(out[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                          nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
    ::close(out[1]);
    char buffer[32] = {};
    std::size_t got = 0;
    // The number may arrive in pieces, so reading goes on until a newline, end of file or a full
    // buffer. With "99\n" the display becomes ":99".
    while (pid > 0 && got < sizeof buffer - 1) {
        const ssize_t n = ::read(out[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0 || buffer[got + static_cast<std::size_t>(n) - 1] == '\n') {
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(out[0]);
    display = ":" + QByteArray(buffer, static_cast<qsizetype>(got)).trimmed();
    // A lone ":" means that no number was read.
    return display.size() > 1 ? pid : -1;
}
} // namespace

class TestQuickViewX11 : public QObject {
    Q_OBJECT
private slots:
    void previewerStaysAboveTheFocusedWindow();
};

void TestQuickViewX11::previewerStaysAboveTheFocusedWindow()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    QVERIFY2(daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000), "no dbus-daemon for a private session bus");
    const QByteArray address = daemon.readLine().trimmed();
    // Runs on an early return from a failed check too, and drops the connection before its daemon
    // goes away.
    const auto stop = qScopeGuard([&] {
        QDBusConnection::disconnectFromBus(QStringLiteral("qly-previewer"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        daemon.terminate();
        daemon.waitForFinished(5000);
    });
    Previewer previewer;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("qly-previewer"));
    QVERIFY(bus.registerObject(QStringLiteral("/org/gnome/NautilusPreviewer"), &previewer,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.gnome.NautilusPreviewer")));
    // Has to come before the first use of the session bus, which Qt connects once and then keeps.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    AppFixture app;
    SetShell(nullptr);
    const QString file = app.path(QStringLiteral("seen.txt"));
    app.writeFile(QStringLiteral("seen.txt"), "quillery test\n");
    addFileItem(QFile::encodeName(file).toStdString());
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    AppFixture::trigger("IDM_QuickView");
    // The call is delivered through the event loop, so the check polls while events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(previewer.parents.size(), 1, 10000);
    const WId id = MainForm->windowHandle()->winId();
    QVERIFY(id != 0);
    QCOMPARE(previewer.parents.first(), static_cast<int>(id));
}

int main(int argc, char** argv)
{
    QByteArray display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb < 0) {
        std::fprintf(stderr, "Xvfb did not start (Debian package xvfb; scripts/deps.sh lists it)\n");
        return 1;
    }
    int result = 1;
    {
        // The inner block destroys the application, and with it the X connection, before Xvfb is
        // stopped.
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        QStandardPaths::setTestModeEnabled(true);
        TApplication application(argc, argv);
        TestQuickViewX11 tc;
        result = QTest::qExec(&tc, argc, argv);
    }
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    return result;
}

#include "tst_quickview_x11.moc"
