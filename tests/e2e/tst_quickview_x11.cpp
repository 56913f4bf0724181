// Quick View on a real X server: the previewer is asked to stay above the
// window that has the focus, by its X11 id (on other platforms it is given
// none, as the offscreen test of the freedesktop services shows).
#include "support/AppFixture.h"

#include "mainwin/Main.h"
#include "shell/ShellServices.h"
#include "shell/ShellTestHelpers.h"
#include "support/TestFiles.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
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
// Stands in for GNOME's previewer on a private session bus; with refusal
// set it says why it does not show the file.
class Previewer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer")
public:
    QList<int> parents;
    QString refusal;
public slots:
    void ShowFile(const QString&, int parent, bool)
    {
        if (!refusal.isEmpty()) {
            sendErrorReply(QDBusError::Failed, refusal);
            return;
        }
        parents << parent;
    }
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
    void init();
    void cleanup();
    void previewerStaysAboveTheFocusedWindow();
    void previewerStaysAboveTheWindowOfItsMenu();
    void previewerJustStartedShowsTheFile();
    void previewerThatRefusesSaysWhy();

private:
    // The previewer owns its name on the bus; it serves its object only once exported.
    bool exportPreviewer();
    void addSeenFile(const AppFixture& app);
    QProcess m_daemon;
    Previewer m_previewer;
    QByteArray m_address;
};

void TestQuickViewX11::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000), "no dbus-daemon for a private session bus");
    m_address = m_daemon.readLine().trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(m_address), QStringLiteral("qly-previewer"));
    QVERIFY(bus.registerService(QStringLiteral("org.gnome.NautilusPreviewer")));
    m_previewer.parents.clear();
    m_previewer.refusal.clear();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
}

void TestQuickViewX11::cleanup()
{
    QDBusConnection::connectToBus(QString::fromUtf8(m_address), QStringLiteral("qly-previewer"))
        .unregisterObject(QStringLiteral("/org/gnome/NautilusPreviewer"));
    QDBusConnection::disconnectFromBus(QStringLiteral("qly-previewer"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

bool TestQuickViewX11::exportPreviewer()
{
    return QDBusConnection::connectToBus(QString::fromUtf8(m_address), QStringLiteral("qly-previewer"))
        .registerObject(QStringLiteral("/org/gnome/NautilusPreviewer"), &m_previewer, QDBusConnection::ExportAllSlots);
}

void TestQuickViewX11::addSeenFile(const AppFixture& app)
{
    SetShell(nullptr);
    const QString file = app.path(QStringLiteral("seen.txt"));
    QVERIFY(writeFile(file, "quillery test\n"));
    addFileItem(QFile::encodeName(file).toStdString());
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

void TestQuickViewX11::previewerStaysAboveTheFocusedWindow()
{
    QVERIFY(exportPreviewer());
    AppFixture app;
    addSeenFile(app);
    AppFixture::trigger("IDM_QuickView");
    QTRY_COMPARE_WITH_TIMEOUT(m_previewer.parents.size(), 1, 10000);
    const WId id = MainForm->windowHandle()->winId();
    QVERIFY(id != 0);
    QCOMPARE(m_previewer.parents.first(), static_cast<int>(id));
}

// Chosen from the tree's pop-up menu, which has the focus while it closes:
// above the main window, not above the menu, which is gone a moment later.
void TestQuickViewX11::previewerStaysAboveTheWindowOfItsMenu()
{
    QVERIFY(exportPreviewer());
    AppFixture app;
    addSeenFile(app);
    QMenu* menu = MainForm->FilePopup;
    menu->popup(MainForm->mapToGlobal(QPoint(40, 60)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTRY_VERIFY(QGuiApplication::focusWindow() && QGuiApplication::focusWindow()->type() == Qt::Popup);
    AppFixture::trigger("IDM_QuickView");
    menu->hide();
    QTRY_COMPARE_WITH_TIMEOUT(m_previewer.parents.size(), 1, 10000);
    QCOMPARE(m_previewer.parents.first(), static_cast<int>(MainForm->windowHandle()->winId()));
}

// A previewer the bus has just started owns its name a while before it
// serves its object: the first tries must not be lost, nor told of.
void TestQuickViewX11::previewerJustStartedShowsTheFile()
{
    AppFixture app;
    addSeenFile(app);
    QTimer::singleShot(1500, this, [this] { QVERIFY(exportPreviewer()); });
    AppFixture::trigger("IDM_QuickView");
    QTRY_COMPARE_WITH_TIMEOUT(m_previewer.parents.size(), 1, 10000);
    QTest::qWait(100);
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

void TestQuickViewX11::previewerThatRefusesSaysWhy()
{
    QVERIFY(exportPreviewer());
    m_previewer.refusal = QStringLiteral("No viewer for this kind of file");
    AppFixture app;
    addSeenFile(app);
    AppFixture::trigger("IDM_QuickView");
    QStringList told;
    QTRY_VERIFY_WITH_TIMEOUT(!(told += AppFixture::takeMessages()).isEmpty(), 10000);
    QCOMPARE(told, QStringList{QStringLiteral("Quick View could not show %1: No viewer for this kind of file")
                                   .arg(app.path(QStringLiteral("seen.txt")))});
    QVERIFY(m_previewer.parents.isEmpty());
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
