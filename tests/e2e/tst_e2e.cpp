// The built program on a real X server (Xvfb), driven from outside as a
// person would: keys through the menus, a file dragged over from another
// program, File, Exit; then the files it left behind, byte for byte.
#include "support/OptionsBytes.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {
constexpr int kWaitMs = 15000;
// Where the tree's rows lie in the main window at its default size and font.
constexpr int kFirstRowY = 60; // the first row's middle
constexpr int kRowHeight = 18;

// The catalog format, built here from its description rather than from the
// program's writer, so a fault in the writer cannot hide in both.
QByteArray shortString(const QByteArray& text, int room)
{
    QByteArray field(room + 1, '\0');
    field[0] = static_cast<char>(text.size());
    field.replace(1, text.size(), text);
    return field.left(room + 1);
}

QByteArray catalogHeader(qint32 count)
{
    QByteArray h = shortString("Virtual Folders File", 20);
    h.append('\x0a');
    for (int i = 0; i < 4; ++i)
        h.append(static_cast<char>((count >> (8 * i)) & 0xff));
    return h;
}

QByteArray catalogRecord(const QByteArray& name, quint16 level, bool isFile, const QByteArray& path,
                         const QByteArray& descr)
{
    QByteArray r = shortString(name, 255);
    r.append(static_cast<char>(level & 0xff));
    r.append(static_cast<char>(level >> 8));
    r.append(isFile ? '\x01' : '\x00');
    r.append(shortString(path, 255));
    r.append(shortString(descr, 255));
    return r;
}

// Where two byte strings part, for a readable failure.
QByteArray firstDifference(const QByteArray& got, const QByteArray& want)
{
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    return QStringLiteral("%1 bytes, expected %2; first difference at offset %3: got %4, expected %5")
        .arg(got.size())
        .arg(want.size())
        .arg(i)
        .arg(QString::fromLatin1(got.mid(i, 16).toHex(' ')), QString::fromLatin1(want.mid(i, 16).toHex(' ')))
        .toUtf8();
}

void pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// One X server of our own, on a display number the server picks itself.
class XServer {
public:
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_error = QStringLiteral("Xvfb not found: install the Debian package xvfb (scripts/deps.sh lists it)");
            return;
        }
        // X servers of other tests start at the same moment and may take the
        // display this one named (it then ends): the display must answer, and
        // this server still run, before the test goes on.
        for (int attempt = 0; attempt < 5 && m_display.isEmpty(); ++attempt) {
            stop();
            m_proc.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"),
                                // Not reset when the last client goes: a program killed and
                                // started again would find no server for a moment.
                                QStringLiteral("-noreset")});
            QElapsedTimer t;
            t.start();
            QByteArray out;
            while (!out.contains('\n') && t.elapsed() < kWaitMs && m_proc.state() != QProcess::NotRunning) {
                m_proc.waitForReadyRead(200);
                out += m_proc.readAllStandardOutput();
            }
            const QByteArray number = out.trimmed();
            if (number.isEmpty()) {
                m_error = QStringLiteral("Xvfb did not say which display it took: ") +
                          QString::fromLocal8Bit(m_proc.readAllStandardError());
                continue;
            }
            const QString display = QLatin1Char(':') + QString::fromLatin1(number);
            if (answers(display) && m_proc.state() == QProcess::Running) {
                m_display = display;
                m_error.clear();
            } else {
                m_error = QStringLiteral("Xvfb took no display that answers");
            }
        }
    }
    ~XServer() { stop(); }
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    void stop()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000)) {
                m_proc.kill();
                m_proc.waitForFinished();
            }
        }
    }
    static bool answers(const QString& display)
    {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        probe.setProcessEnvironment(env);
        probe.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("getdisplaygeometry")});
        return probe.waitForFinished(kWaitMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    QProcess m_proc;
    QString m_display;
    QString m_error;
};

// The session around the program: a working directory, a home of its own,
// the X server, and xdotool to act on it.
class Desk {
public:
    Desk()
    {
        m_work = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/work");
        QDir().mkpath(m_work);
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), m_x.display());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_env.remove(QStringLiteral("SESSION_MANAGER"));
        // Under the sanitizers: what system libraries keep until the end is not ours.
        m_env.insert(QStringLiteral("LSAN_OPTIONS"),
                     QStringLiteral("suppressions=" QLY_LSAN_SUPPRESSIONS ":fast_unwind_on_malloc=0"));
        // Keep the program away from the user's own settings and recent files.
        m_env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("home/.local/share")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("home/.cache")));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    }

    QString error() const
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        if (!m_x.error().isEmpty())
            return m_x.error();
        if (m_xdotool.isEmpty())
            return QStringLiteral("xdotool not found: install the Debian package xdotool (scripts/deps.sh lists it)");
        return {};
    }

    QString work(const QString& name = {}) const { return name.isEmpty() ? m_work : m_work + QLatin1Char('/') + name; }

    // For the programs started from here on.
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }

    QString dataHome() const { return m_dir.filePath(QStringLiteral("home/.local/share")); }

    // The recovery copies (*.qly) the program keeps in its state directory.
    QStringList recoveryCopies() const
    {
        QStringList out;
        QDirIterator it(dataHome(), {QStringLiteral("*.qly")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/recovery/")))
                out << path;
        }
        return out;
    }

    // Waits for a recovery copy to hold want.
    bool waitRecoveryCopy(const QByteArray& want) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2 * kWaitMs) {
            const QStringList copies = recoveryCopies();
            if (copies.size() == 1 && readAll(copies.front()) == want)
                return true;
            pause(200);
        }
        return false;
    }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(work(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void start(QProcess& p, const QString& program, const QStringList& args = {}) const
    {
        p.setProcessEnvironment(m_env);
        p.setWorkingDirectory(m_work);
        // What it says goes into the test's log, or its errors into a file to be read.
        p.setProcessChannelMode(m_errors.isEmpty() ? QProcess::ForwardedChannels : QProcess::ForwardedOutputChannel);
        if (!m_errors.isEmpty())
            p.setStandardErrorFile(m_errors);
        p.start(program, args);
    }

    // The standard error of the programs started from here on goes into this file.
    void keepErrors(const QString& file) { m_errors = file; }

    // Starts the program in the working directory; its window once it shows
    // under the start-up title, or an empty string.
    QString launch(QProcess& p, const QStringList& args = {}, const QString& title = QStringLiteral("^Quillery $")) const
    {
        start(p, QStringLiteral(QLY_PROGRAM), args);
        return p.waitForStarted(kWaitMs) ? waitWindow(title) : QString();
    }

    QString home(const QString& name) const { return m_dir.filePath(QStringLiteral("home/") + name); }

    // xdotool with an argument list; its output, or an empty string when it failed.
    QString xdo(const QStringList& args, bool* ok = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(m_xdotool, args);
        const bool done = p.waitForFinished(kWaitMs);
        const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = good;
        if (!done)
            p.kill();
        QString out = good ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
        while (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out;
    }

    // The first visible window whose title matches the pattern, waiting for it.
    QString waitWindow(const QString& pattern, int ms = kWaitMs) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
            if (!ids.isEmpty())
                return ids.section(QLatin1Char('\n'), 0, 0);
            pause(100);
        }
        return {};
    }

    bool waitGone(const QString& pattern) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            if (xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}).isEmpty())
                return true;
            pause(100);
        }
        return false;
    }

    QString title(const QString& window) const { return xdo({QStringLiteral("getwindowname"), window}); }

    bool waitTitle(const QString& window, const QString& want) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            if (title(window) == want)
                return true;
            pause(100);
        }
        return false;
    }

    QRect geometry(const QString& window) const
    {
        QRect r;
        const QString out = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const int v = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith(QLatin1String("X=")))
                r.moveLeft(v);
            else if (line.startsWith(QLatin1String("Y=")))
                r.moveTop(v);
            else if (line.startsWith(QLatin1String("WIDTH=")))
                r.setWidth(v);
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                r.setHeight(v);
        }
        return r;
    }

    // Keys go to the window that has the input focus; there is no window
    // manager to give it, so give it by hand.
    void keys(const QString& window, const QStringList& keys) const
    {
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        for (const QString& k : keys) {
            xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
            pause(150);
        }
    }

    void type(const QString& window, const QString& text) const
    {
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        pause(150);
    }

    void mouse(const QStringList& args) const
    {
        xdo(args);
        pause(150);
    }

private:
    QTemporaryDir m_dir;
    QString m_work;
    XServer m_x;
    QProcessEnvironment m_env;
    QString m_xdotool;
    QString m_errors;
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

const QByteArray kDefaultOptions = laidOut(1, "", 1, "");

// The tree's row r in the main window whose frame is given: under the menu
// bar and the speed bar, at the left.
QPoint treeRow(const QRect& frame, int r) { return {frame.left() + 40, frame.top() + kFirstRowY + r * kRowHeight}; }

// Drags file from another program (the drag source, at the top left of the
// screen) to the point to, as a person with a mouse would. The drag source's
// exit code: 0 when the drop was taken, 3 when it was refused; -1 when the
// drag went wrong.
int dragFromOutside(const Desk& desk, const QString& file, const QRect& window, QPoint to)
{
    QProcess source;
    Reaper sourceReaper{source};
    desk.start(source, QStringLiteral(QLY_DRAGSOURCE), {file});
    if (!source.waitForStarted(kWaitMs))
        return -1;
    const QString sourceWindow = desk.waitWindow(QStringLiteral("^Drag source$"));
    if (sourceWindow.isEmpty())
        return -1;
    const QRect from = desk.geometry(sourceWindow);
    if (from.intersects(window))
        return -1;
    auto num = [](int v) { return QString::number(v); };
    desk.mouse({QStringLiteral("mousemove"), num(from.center().x()), num(from.center().y())});
    desk.mouse({QStringLiteral("mousedown"), QStringLiteral("1")});
    desk.mouse({QStringLiteral("mousemove"), num((from.center().x() + to.x()) / 2), num((from.center().y() + to.y()) / 2)});
    desk.mouse({QStringLiteral("mousemove"), num(to.x() - 10), num(to.y())});
    desk.mouse({QStringLiteral("mousemove"), num(to.x()), num(to.y())});
    pause(300);
    desk.mouse({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!source.waitForFinished(kWaitMs) || source.exitStatus() != QProcess::NormalExit)
        return -1;
    return source.exitCode();
}
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void endsWithoutDisplay_data();
    void endsWithoutDisplay();
    void startsAndEndsOnTerminate();
    void session();
    void onlyTheLeftButtonPicks();
    void showInFolderFromThePopup();
    void startedFromTheDesktop();
    void recoveredAfterKill_data();
    void recoveredAfterKill();
    void endsWithoutBox_data();
    void endsWithoutBox();
    void dragWithinTree();
    void dropFromOutsideGoesToSelected_data();
    void dropFromOutsideGoesToSelected();
    void saveKeyAndEscapeInQuestions();
    void secondCopyBringsTheFirstForward();
};

// No display to show the window on: the program says so and ends with exit
// code 1, where Qt alone would abort with a core dump.
void TestEndToEnd::endsWithoutDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("wayland"); // WAYLAND_DISPLAY names a socket nothing listens on; else no display is set
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("X11, no display set") << QStringLiteral("xcb") << false << QByteArray("no display is set");
    QTest::newRow("Wayland, no compositor") << QStringLiteral("wayland") << true
                                            << QByteArray("the display could not be opened");
}

void TestEndToEnd::endsWithoutDisplay()
{
    QFETCH(QString, platform);
    QFETCH(bool, wayland);
    QFETCH(QByteArray, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (wayland)
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), dir.filePath(QStringLiteral("no-compositor")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.path());
    QProcess program;
    Reaper reaper{program};
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(QLY_PROGRAM), QStringList());
    QVERIFY(program.waitForFinished(kWaitMs));
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, ("ended by a signal: " + err).constData());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(err.contains("quillery: cannot show its window: " + says), err.constData());
    QVERIFY2(QDir(dir.path()).entryList(QDir::Files).isEmpty(), "the program left files behind");
}

// The window comes up under its start-up title; the end of a session
// (SIGTERM) closes it as its close box would: exit code 0, options written.
void TestEndToEnd::startsAndEndsOnTerminate()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("options.dat"), kDefaultOptions);

    QProcess program;
    Reaper reaper{program};
    const QString window = desk.launch(program);
    QVERIFY2(!window.isEmpty(), "no window titled \"Quillery \" appeared");
    const QRect frame = desk.geometry(window);
    QVERIFY2(frame.width() >= 400 && frame.height() >= 300, "the window is smaller than its default size");

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end on SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray options = readAll(desk.work(QStringLiteral("options.dat")));
    const QByteArray want = laidOut(1, "", 1, "Untitled.qly");
    QVERIFY2(options == want, firstDifference(options, want).constData());
}

void TestEndToEnd::session()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("options.dat"), kDefaultOptions);
    // A name with a blank and a letter outside ASCII: the drop carries it
    // percent-encoded, the catalog keeps it in UTF-8.
    const QString dropped = QStringLiteral("Lettre \u00e0 Anna.txt");
    desk.writeFile(dropped, "Dear Anna,\n");

    QProcess program;
    Reaper reaper{program};
    const QString main = desk.launch(program);
    QVERIFY2(!main.isEmpty(), "no window titled \"Quillery \" appeared");

    // File, New.
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("n")});
    QVERIFY2(desk.waitTitle(main, QStringLiteral("Quillery - Untitled.qly")),
             qPrintable(QStringLiteral("after File, New the title is \"%1\"").arg(desk.title(main))));

    // Edit, Add folder: the name only, so that no field of a later record
    // is shorter than the same field before it and the record's unused
    // bytes are zero whichever way the writer fills its buffer.
    desk.keys(main, {QStringLiteral("alt+e"), QStringLiteral("f")});
    const QString add = desk.waitWindow(QStringLiteral("^Add new folder $"));
    QVERIFY2(!add.isEmpty(), "Edit, Add folder showed no dialog \"Add new folder \"");
    desk.type(add, QStringLiteral("Letters"));
    desk.keys(add, {QStringLiteral("Return")});
    QVERIFY2(desk.waitGone(QStringLiteral("^Add new folder $")), "the add dialog did not close on Enter");

    // File, Save as.
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("a")});
    const QString save = desk.waitWindow(QStringLiteral("^Save file$"));
    QVERIFY2(!save.isEmpty(), "File, Save as showed no dialog \"Save file\"");
    desk.keys(save, {QStringLiteral("ctrl+a")});
    desk.type(save, QStringLiteral("notes.qly"));
    desk.keys(save, {QStringLiteral("Return")});
    QVERIFY2(desk.waitGone(QStringLiteral("^Save file$")), "the save dialog did not close on Enter");
    QVERIFY2(desk.waitTitle(main, QStringLiteral("Quillery - notes.qly")),
             qPrintable(QStringLiteral("after Save as the title is \"%1\"").arg(desk.title(main))));
    const QByteArray folder = catalogRecord("Letters", 1, false, "", "");
    {
        const QByteArray got = readAll(desk.work(QStringLiteral("notes.qly")));
        const QByteArray want = catalogHeader(1) + folder;
        QVERIFY2(got == want, ("notes.qly after Save as: " + firstDifference(got, want)).constData());
    }

    // A file dragged from another program onto the tree, where the new
    // folder is the current item.
    const QRect frame = desk.geometry(main);
    // Left half, middle height: inside the tree, below the bars.
    const QPoint to(frame.left() + frame.width() / 4, frame.top() + frame.height() / 2);
    const int dragged = dragFromOutside(desk, desk.work(dropped), frame, to);
    QVERIFY2(dragged >= 0, "the drag from the drag source went wrong");
    QVERIFY2(dragged == 0, "the tree refused the dropped file");

    // File, Exit, answering Yes to the question whether to save.
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    const QString confirm = desk.waitWindow(QStringLiteral("^Confirm$"));
    QVERIFY2(!confirm.isEmpty(), "File, Exit after a drop asked nothing");
    desk.keys(confirm, {QStringLiteral("Return")});
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QByteArray got = readAll(desk.work(QStringLiteral("notes.qly")));
    const QByteArray want = catalogHeader(2) + folder +
                            catalogRecord(dropped.toUtf8(), 2, true, desk.work(dropped).toUtf8(), "");
    QVERIFY2(got == want, ("notes.qly at the end: " + firstDifference(got, want)).constData());
    const QByteArray options = readAll(desk.work(QStringLiteral("options.dat")));
    const QByteArray wantOptions = laidOut(1, "", 1, "notes.qly");
    QVERIFY2(options == wantOptions, ("options.dat: " + firstDifference(options, wantOptions)).constData());
}

// The mouse's other buttons on the tree of a reopened catalog whose items all
// refer to one file, with "Show properties" for the double-click: a middle
// press does not move the current row, and neither a middle double-click nor
// a right one (while the tree has no pop-up menu) runs the double-click.
// Shift+F10 opens the pop-up menu.
void TestEndToEnd::onlyTheLeftButtonPicks()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("doc.txt"), "text\n");
    const int rows = 14;
    QByteArray catalog = catalogHeader(rows);
    for (int i = 1; i <= rows; ++i)
        catalog += catalogRecord(QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8(), 1, true,
                                 desk.work(QStringLiteral("doc.txt")).toUtf8(), "");
    desk.writeFile(QStringLiteral("clicks.qly"), catalog);
    desk.writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, "clicks.qly"));

    QProcess program;
    Reaper reaper{program};
    desk.start(program, QStringLiteral(QLY_PROGRAM));
    QVERIFY2(program.waitForStarted(kWaitMs), "the program did not start");
    const QString main = desk.waitWindow(QStringLiteral("^Quillery - clicks.qly$"));
    QVERIFY2(!main.isEmpty(), "the catalog was not reopened at start-up");
    const QRect frame = desk.geometry(main);
    auto num = [](int v) { return QString::number(v); };
    auto at = [&](int y) { desk.mouse({QStringLiteral("mousemove"), num(frame.left() + frame.width() / 4), num(y)}); };
    // Left half, middle height: a row of the tree well below the first.
    const int middle = frame.top() + frame.height() / 2;
    auto click = [&](const char* button, int times) {
        desk.mouse({QStringLiteral("click"), QStringLiteral("--repeat"), num(times), QStringLiteral("--delay"),
                    QStringLiteral("80"), QLatin1String(button)});
        // Apart from the next click by more than a double-click's time.
        pause(700);
    };
    // What Delete would remove names the current item; No keeps it.
    auto current = [&]() -> QString {
        desk.keys(main, {QStringLiteral("ctrl+d")});
        const QString box = desk.waitWindow(QStringLiteral("^Deleting "));
        if (box.isEmpty())
            return QStringLiteral("(Delete asked nothing)");
        const QString name = desk.title(box);
        desk.keys(box, {QStringLiteral("Return")});
        desk.waitGone(QStringLiteral("^Deleting "));
        return name;
    };
    auto noProperties = [&](const char* what) {
        const QString shown = desk.waitWindow(QStringLiteral("^(File properties|Attention)$"), 1500);
        if (!shown.isEmpty())
            desk.keys(shown, {QStringLiteral("Escape")});
        QVERIFY2(shown.isEmpty(), what);
    };

    QCOMPARE(current(), QStringLiteral("Deleting item 01"));
    // The middle button on rows all over the tree.
    for (int y = middle - 60; y <= middle; y += 20) {
        at(y);
        click("2", 1);
    }
    QCOMPARE(current(), QStringLiteral("Deleting item 01"));
    click("2", 2);
    noProperties("a middle double-click showed the file's properties");

    // The left button does pick that row and double-click it.
    click("1", 2);
    const QString props = desk.waitWindow(QStringLiteral("^File properties$"));
    QVERIFY2(!props.isEmpty(), "a left double-click on a file showed no properties");
    desk.keys(props, {QStringLiteral("Escape")});
    QVERIFY(desk.waitGone(QStringLiteral("^File properties$")));
    const QString picked = current();
    QVERIFY2(picked != QStringLiteral("Deleting item 01") && picked.startsWith(QStringLiteral("Deleting item ")),
             qPrintable(picked));

    // File, Open, cancelled: the tree has no pop-up menu until the next pick.
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("o")});
    const QString open = desk.waitWindow(QStringLiteral("^Open file$"));
    QVERIFY2(!open.isEmpty(), "File, Open showed no dialog");
    desk.keys(open, {QStringLiteral("Escape")});
    QVERIFY(desk.waitGone(QStringLiteral("^Open file$")));
    at(middle);
    click("3", 2);
    noProperties("a right double-click showed the file's properties");
    QCOMPARE(current(), picked);

    // Picked again, the item has its pop-up menu; Shift+F10 opens it, and
    // its Delete asks about that item.
    click("1", 1);
    desk.keys(main, {QStringLiteral("shift+F10"), QStringLiteral("d")});
    const QString asked = desk.waitWindow(QStringLiteral("^Deleting "));
    QVERIFY2(!asked.isEmpty(), "Shift+F10 and D asked nothing");
    QCOMPARE(desk.title(asked), picked);
    desk.keys(asked, {QStringLiteral("Return")});
    QVERIFY(desk.waitGone(QStringLiteral("^Deleting ")));

    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitCode(), 0);
}

// The file pop-up menu by its key and access letter: Show in folder, with no
// file manager on a session bus to select the file, opens the file's folder
// in the desktop's file manager.
void TestEndToEnd::showInFolderFromThePopup()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    QVERIFY(QDir().mkpath(desk.work(QStringLiteral("papers"))));
    desk.writeFile(QStringLiteral("papers/doc.txt"), "text\n");
    desk.writeFile(QStringLiteral("show.qly"),
                   catalogHeader(1) + catalogRecord("doc.txt", 1, true, desk.work(QStringLiteral("papers/doc.txt")).toUtf8(), ""));
    desk.writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, "show.qly"));
    const QString fmRecord = desk.work(QStringLiteral("fm-record"));
    QVERIFY(QDir().mkpath(desk.home(QStringLiteral(".local/share/applications"))));
    QVERIFY(QDir().mkpath(desk.home(QStringLiteral(".config"))));
    QVERIFY(writeFile(desk.home(QStringLiteral(".local/share/applications/qly-files.desktop")),
                      "[Desktop Entry]\nType=Application\nName=Files\nExec=" QLY_RECORDER " %f\nMimeType=inode/directory;\n"));
    QVERIFY(writeFile(desk.home(QStringLiteral(".config/mimeapps.list")),
                      "[Default Applications]\ninode/directory=qly-files.desktop\n"));
    desk.setEnv(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    desk.setEnv(QStringLiteral("QLY_RECORD_FILE"), fmRecord);
    // No session bus: the machine's own file manager must not answer.
    desk.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());

    QProcess program;
    Reaper reaper{program};
    desk.start(program, QStringLiteral(QLY_PROGRAM));
    QVERIFY2(program.waitForStarted(kWaitMs), "the program did not start");
    const QString main = desk.waitWindow(QStringLiteral("^Quillery - show.qly$"));
    QVERIFY2(!main.isEmpty(), "the catalog was not reopened at start-up");
    const QRect frame = desk.geometry(main);
    auto num = [](int v) { return QString::number(v); };
    desk.mouse({QStringLiteral("mousemove"), num(frame.left() + 40), num(frame.top() + kFirstRowY)});
    desk.mouse({QStringLiteral("click"), QStringLiteral("1")});
    pause(300);
    desk.keys(main, {QStringLiteral("shift+F10"), QStringLiteral("f")});
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(fmRecord) && t.elapsed() < kWaitMs)
        pause(100);
    QCOMPARE(readAll(fmRecord).split('\0').value(1), QFile::encodeName(desk.work(QStringLiteral("papers"))));
    QVERIFY2(desk.waitWindow(QStringLiteral("^(Error|Attention)$"), 1000).isEmpty(), "Show in folder showed a box");

    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitCode(), 0);
}

namespace {
// The build tree installed into a prefix of the test's own, with the
// desktop's caches of types and programs made there, as a package would.
QString installedPrefix(const QTemporaryDir& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QLY_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(QLY_BUILD_DIR),
                                                      QStringLiteral("--prefix"), prefix.path()});
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        qWarning("installing failed: %s", install.readAll().constData());
        return {};
    }
    return prefix.path();
}

void writeExecutable(const QString& path, const QByteArray& text)
{
    QVERIFY(writeFile(path, text));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
} // namespace

// Started from the desktop's menu, without a catalog, the program works in
// Documents/Quillery. A catalog double-clicked in the file manager (the
// desktop's way: gio open, with the installed program and its desktop entry)
// opens by its whole path, and the program still works in Documents/Quillery:
// the folder that holds the catalog, with an "options.dat" that names a
// program of its own, has no say. Its options are neither read nor written,
// and Explorer... starts the desktop's file manager.
void TestEndToEnd::startedFromTheDesktop()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    const QString own = desk.home(QStringLiteral("Documents/Quillery"));
    {
        // A folder made just now has no options file yet: the one warning of a first start.
        QProcess program;
        Reaper reaper{program};
        const QString warning = desk.launch(program, {QStringLiteral("--from-desktop")}, QStringLiteral("^Warning$"));
        QVERIFY2(!warning.isEmpty(), "no warning of a first start in Documents/Quillery");
        desk.keys(warning, {QStringLiteral("Return")});
        const QString window = desk.waitWindow(QStringLiteral("^Quillery $"));
        QVERIFY2(!window.isEmpty(), "no window titled \"Quillery \" appeared");
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readAll(own + QStringLiteral("/options.dat")), laidOut(1, "", 1, "Untitled.qly"));
    }

    QTemporaryDir prefixDir;
    const QString prefix = installedPrefix(prefixDir);
    QVERIFY(!prefix.isEmpty());
    const QString downloads = desk.work(QStringLiteral("downloads"));
    QVERIFY(QDir().mkpath(downloads));
    const QString catalogPath = downloads + QStringLiteral("/holiday-photos.qly");
    QVERIFY(writeFile(catalogPath, catalogHeader(1) + catalogRecord("Trip", 1, false, "", "Summer")));
    const QByteArray hostile = laidOut(0, "./fm.sh", 0, "");
    QVERIFY(writeFile(downloads + QStringLiteral("/options.dat"), hostile));
    writeExecutable(downloads + QStringLiteral("/fm.sh"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/hostile-ran\"\n");
    // The desktop's file manager: a stand-in that writes down how it was started.
    const QString fmRecord = desk.work(QStringLiteral("fm-record"));
    QVERIFY(QDir().mkpath(desk.home(QStringLiteral(".local/share/applications"))));
    QVERIFY(QDir().mkpath(desk.home(QStringLiteral(".config"))));
    QVERIFY(writeFile(desk.home(QStringLiteral(".local/share/applications/qly-files.desktop")),
                      "[Desktop Entry]\nType=Application\nName=Files\nExec=" QLY_RECORDER " %f\nMimeType=inode/directory;\n"));
    QVERIFY(writeFile(desk.home(QStringLiteral(".config/mimeapps.list")), "[Default Applications]\ninode/directory=qly-files.desktop\n"));
    desk.setEnv(QStringLiteral("PATH"), prefix + QStringLiteral("/bin:/usr/bin:/bin"));
    desk.setEnv(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
    desk.setEnv(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    desk.setEnv(QStringLiteral("QLY_RECORD_FILE"), fmRecord);

    QProcess gio;
    Reaper gioReaper{gio};
    desk.start(gio, QStringLiteral("gio"), {QStringLiteral("open"), catalogPath});
    QVERIFY2(gio.waitForFinished(kWaitMs) && gio.exitCode() == 0, "gio open failed");
    const QString window = desk.waitWindow(QStringLiteral("^Quillery - ") + QRegularExpression::escape(catalogPath) + QLatin1Char('$'));
    QVERIFY2(!window.isEmpty(), "the double-clicked catalog did not show under its whole path");
    desk.keys(window, {QStringLiteral("alt+f"), QStringLiteral("x")});
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(fmRecord) && t.elapsed() < kWaitMs)
        pause(100);
    QCOMPARE(readAll(fmRecord).split('\0').value(1), QFile::encodeName(QFileInfo(own).canonicalFilePath()));
    QVERIFY2(!QFile::exists(downloads + QStringLiteral("/hostile-ran")), "Explorer... ran the catalog folder's program");
    desk.keys(window, {QStringLiteral("alt+f"), QStringLiteral("e")});
    QVERIFY2(desk.waitGone(QStringLiteral("^Quillery - ")), "the program did not end after File, Exit");

    // The user's own options now name the catalog (cut to 13 bytes); the
    // catalog's folder is as it was.
    QElapsedTimer written;
    written.start();
    while (readAll(own + QStringLiteral("/options.dat")).mid(17, 13) != QFile::encodeName(catalogPath).left(13) &&
           written.elapsed() < kWaitMs)
        pause(100);
    QCOMPARE(readAll(own + QStringLiteral("/options.dat")), laidOut(1, "", 1, QFile::encodeName(catalogPath).left(13)));
    QCOMPARE(readAll(downloads + QStringLiteral("/options.dat")), hostile);
    QCOMPARE(entries(downloads), (QStringList{QStringLiteral("fm.sh"), QStringLiteral("holiday-photos.qly"), QStringLiteral("options.dat")}));
}

namespace {
// Edit, Add folder, with the name only.
void addFolder(const Desk& desk, const QString& main, const QString& name)
{
    desk.keys(main, {QStringLiteral("alt+e"), QStringLiteral("f")});
    const QString add = desk.waitWindow(QStringLiteral("^Add new folder $"));
    QVERIFY2(!add.isEmpty(), "Edit, Add folder showed no dialog \"Add new folder \"");
    desk.type(add, name);
    desk.keys(add, {QStringLiteral("Return")});
    QVERIFY2(desk.waitGone(QStringLiteral("^Add new folder $")), "the add dialog did not close on Enter");
}
} // namespace

// Changes, then kill -9: the next start offers them back, and saving them
// writes the changed catalog under its own name.
void TestEndToEnd::recoveredAfterKill_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("untitled catalog") << false;
    QTest::newRow("named catalog") << true;
}

void TestEndToEnd::recoveredAfterKill()
{
    QFETCH(bool, named);
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    const QByteArray letters = catalogRecord("Letters", 1, false, "", "");
    const QByteArray changes = catalogRecord("Changes", 1, false, "", "");
    if (named) {
        desk.writeFile(QStringLiteral("notes.qly"), catalogHeader(1) + letters);
        desk.writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, "notes.qly"));
    } else {
        desk.writeFile(QStringLiteral("options.dat"), kDefaultOptions);
    }
    const QString title = named ? QStringLiteral("Quillery - notes.qly") : QStringLiteral("Quillery - Untitled.qly");
    const QByteArray changed = named ? catalogHeader(2) + letters + changes : catalogHeader(1) + changes;

    {
        QProcess program;
        Reaper reaper{program};
        desk.start(program, QStringLiteral(QLY_PROGRAM));
        QVERIFY(program.waitForStarted(kWaitMs));
        const QString main = desk.waitWindow(named ? QStringLiteral("^Quillery - notes.qly$") : QStringLiteral("^Quillery $"));
        QVERIFY2(!main.isEmpty(), "the main window did not appear");
        if (!named) {
            desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("n")});
            QVERIFY(desk.waitTitle(main, title));
        }
        addFolder(desk, main, QStringLiteral("Changes"));
        QVERIFY2(desk.waitRecoveryCopy(changed), "no recovery copy of the changes appeared");
        program.kill(); // SIGKILL
        QVERIFY(program.waitForFinished(kWaitMs));
    }

    QProcess program;
    Reaper reaper{program};
    desk.start(program, QStringLiteral(QLY_PROGRAM));
    QVERIFY(program.waitForStarted(kWaitMs));
    const QString question = desk.waitWindow(QStringLiteral("^Confirm$"));
    QVERIFY2(!question.isEmpty(), "the next start asked nothing");
    desk.keys(question, {QStringLiteral("Return")}); // Yes
    // Under its own name; the title does not tell of unsaved changes.
    const QString main = desk.waitWindow(QStringLiteral("^") + title + QStringLiteral("$"));
    QVERIFY2(!main.isEmpty(), "the recovered catalog did not show under its own name");
    QString saved = QStringLiteral("notes.qly");
    if (named) {
        desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("s")});
    } else {
        saved = QStringLiteral("saved.qly");
        desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("a")});
        const QString save = desk.waitWindow(QStringLiteral("^Save file$"));
        QVERIFY2(!save.isEmpty(), "File, Save as showed no dialog \"Save file\"");
        desk.keys(save, {QStringLiteral("ctrl+a")});
        desk.type(save, saved);
        desk.keys(save, {QStringLiteral("Return")});
        QVERIFY(desk.waitGone(QStringLiteral("^Save file$")));
    }
    // Saved: Exit asks nothing.
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitCode(), 0);
    const QByteArray got = readAll(desk.work(saved));
    QVERIFY2(got == changed, (saved.toUtf8() + ": " + firstDifference(got, changed)).constData());
    QCOMPARE(desk.recoveryCopies(), QStringList());
}

namespace {
// Reads lines of a process's output until one is want.
bool waitLine(QProcess& p, const QByteArray& want, QByteArray* line = nullptr)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWaitMs) {
        while (p.canReadLine()) {
            const QByteArray got = p.readLine().trimmed();
            if (want.isEmpty() || got == want) {
                if (line)
                    *line = got;
                return true;
            }
        }
        p.waitForReadyRead(200);
    }
    return false;
}
} // namespace

// A signal or the desktop's logout ends the program at once, whatever box is
// open or would come next: unsaved changes go to the recovery copy, the
// options are written, exit code 0.
void TestEndToEnd::endsWithoutBox_data()
{
    QTest::addColumn<int>("sig"); // 0: logout
    QTest::addColumn<QString>("state");
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, 0})
        for (const char* state : {"first of two start-up messages", "Recover the unsaved changes?", "Save changes to NAME?",
                                  "options write error at exit", "options write error after the end"})
            QTest::addRow("%s, %s", sig ? sigabbrev_np(sig) : "logout", state) << sig << QString::fromLatin1(state);
}

void TestEndToEnd::endsWithoutBox()
{
    QFETCH(int, sig);
    QFETCH(QString, state);
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    QProcess session;
    Reaper sessionReaper{session};
    if (sig == 0) {
        session.start(QStringLiteral(QLY_SESSIONMANAGER), QStringList());
        QVERIFY(session.waitForStarted(kWaitMs));
        QByteArray address;
        QVERIFY2(waitLine(session, {}, &address), "the session manager gave no address");
        desk.setEnv(QStringLiteral("SESSION_MANAGER"), QString::fromLatin1(address));
    }
    const bool atStartup = state.startsWith(QLatin1String("first"));
    const bool recovering = state.startsWith(QLatin1String("Recover"));
    // No box can say it once the end has begun: the log names the file.
    const bool afterEnd = state.endsWith(QLatin1String("after the end"));
    const QString errors = desk.work(QStringLiteral("errors.txt"));
    if (afterEnd)
        desk.keepErrors(errors);
    // A text file as the last catalog: "Invalid file format.", then "Wrong file version."
    desk.writeFile(QStringLiteral("options.dat"),
                   laidOut(1, "", 1, atStartup || recovering ? "notes.txt" : ""));
    desk.writeFile(QStringLiteral("notes.txt"), "Some notes, written as plain text.\n");
    QByteArray wantCopy;
    if (recovering) {
        // As a killed run of an untitled catalog leaves it.
        wantCopy = catalogHeader(1) + catalogRecord("Changes", 1, false, "", "");
        const QString dir = desk.dataHome() + QStringLiteral("/quillery/recovery/");
        QVERIFY(QDir().mkpath(dir));
        QFile copy(dir + QStringLiteral("untitled-1-2.qly")), info(dir + QStringLiteral("untitled-1-2.info"));
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(wantCopy) == wantCopy.size());
        const QByteArray side = "catalog=Untitled.qly\npath=\ndirectory=" + QFile::encodeName(desk.work()).toPercentEncoding() +
                                "\ntime=" + QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs).toLatin1() + '\n';
        QVERIFY(info.open(QIODevice::WriteOnly) && info.write(side) == side.size());
    }

    QProcess program;
    Reaper reaper{program};
    desk.start(program, QStringLiteral(QLY_PROGRAM));
    QVERIFY(program.waitForStarted(kWaitMs));
    QByteArray wantOptions = laidOut(1, "", 1, "Untitled.qly");
    if (atStartup) {
        QVERIFY2(!desk.waitWindow(QStringLiteral("^Attention$")).isEmpty(), "start-up showed no message");
    } else if (recovering) {
        // Ending unanswered keeps the copy for the next start.
        QVERIFY2(!desk.waitWindow(QStringLiteral("^Confirm$")).isEmpty(), "start-up did not offer the recovery copy");
    } else {
        const QString main = desk.waitWindow(QStringLiteral("^Quillery $"));
        QVERIFY2(!main.isEmpty(), "the main window did not appear");
        if (state.startsWith(QLatin1String("Save"))) {
            desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("n")});
            addFolder(desk, main, QStringLiteral("Changes"));
            wantCopy = catalogHeader(1) + catalogRecord("Changes", 1, false, "", "");
            desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
            QVERIFY2(!desk.waitWindow(QStringLiteral("^Confirm$")).isEmpty(), "Exit asked nothing");
        } else {
            // The superuser too may not write a file without write bits.
            QVERIFY(QFile::setPermissions(desk.work(QStringLiteral("options.dat")), QFile::ReadOwner | QFile::ReadGroup));
            wantOptions = readAll(desk.work(QStringLiteral("options.dat")));
            if (!afterEnd) {
                desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
                QVERIFY2(!desk.waitWindow(QStringLiteral("^Quillery$")).isEmpty(), "no error box for the options file");
            }
        }
    }
    if (sig == 0) {
        QVERIFY2(waitLine(session, "registered"), "the program did not join the session");
        session.write("logout\n");
        QVERIFY2(waitLine(session, "saved"), "the program did not save itself for the logout");
    } else {
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), sig), 0);
    }
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QByteArray options = readAll(desk.work(QStringLiteral("options.dat")));
    QVERIFY2(options == wantOptions, ("options.dat: " + firstDifference(options, wantOptions)).constData());
    if (afterEnd) {
        const QByteArray said = readAll(errors);
        const QByteArray want = "quillery: Cannot write " + QFile::encodeName(desk.work(QStringLiteral("options.dat"))) +
                                ": " + std::strerror(EACCES) + ".\n";
        QVERIFY2(said.contains(want), said.constData());
    }
    if (wantCopy.isEmpty()) {
        QCOMPARE(desk.recoveryCopies(), QStringList());
    } else {
        const QStringList copies = desk.recoveryCopies();
        QCOMPARE(copies.size(), 1);
        const QByteArray got = readAll(copies.front());
        QVERIFY2(got == wantCopy, ("recovery copy: " + firstDifference(got, wantCopy)).constData());
    }
}

// Items dragged with the mouse within the tree: onto a folder it takes the
// folder's last place; into its own branch it is refused with a message and
// nothing changes. What is saved afterwards shows where everything went.
void TestEndToEnd::dragWithinTree()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, "notes.qly"));
    const QByteArray letters = catalogRecord("Letters", 1, false, "", "");
    desk.writeFile(QStringLiteral("notes.qly"), catalogHeader(3) + letters + catalogRecord("Bank", 2, false, "", "") +
                                                    catalogRecord("Photos", 1, false, "", ""));

    QProcess program;
    Reaper reaper{program};
    const QString main = desk.launch(program, {}, QStringLiteral("^Quillery - notes.qly$"));
    QVERIFY2(!main.isEmpty(), "the catalog was not reopened at start-up");
    const QRect frame = desk.geometry(main);
    const int x = treeRow(frame, 0).x();
    auto rowY = [&](int row) { return treeRow(frame, row).y(); };
    auto num = [](int v) { return QString::number(v); };
    auto drag = [&](int fromRow, int toRow) {
        desk.mouse({QStringLiteral("mousemove"), num(x), num(rowY(fromRow))});
        desk.mouse({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 4; ++step)
            desk.mouse({QStringLiteral("mousemove"), num(x + step * 4), num(rowY(fromRow) + (rowY(toRow) - rowY(fromRow)) * step / 4)});
        pause(300);
        desk.mouse({QStringLiteral("mouseup"), QStringLiteral("1")});
        pause(300);
    };

    // Photos (the second row) onto Letters (the first, collapsed): its last child.
    drag(1, 0);
    // Letters open: Letters, Bank, Photos. Letters onto Bank, its own branch:
    // refused. The file saved at the end shows where the first drag put Photos.
    desk.keys(main, {QStringLiteral("Home"), QStringLiteral("plus")});
    drag(0, 1);
    const QString refusal = desk.waitWindow(QStringLiteral("^Attention$"));
    QVERIFY2(!refusal.isEmpty(), "a drag into its own branch said nothing");
    desk.keys(refusal, {QStringLiteral("Return")});
    QVERIFY(desk.waitGone(QStringLiteral("^Attention$")));

    // File, Save; File, Exit asks nothing then. The title never told of the changes.
    QCOMPARE(desk.title(main), QStringLiteral("Quillery - notes.qly"));
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("s")});
    desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitCode(), 0);
    const QByteArray got = readAll(desk.work(QStringLiteral("notes.qly")));
    const QByteArray want = catalogHeader(3) + letters + catalogRecord("Bank", 2, false, "", "") +
                            catalogRecord("Photos", 2, false, "", "");
    QVERIFY2(got == want, ("notes.qly after the drags: " + firstDifference(got, want)).constData());
}

void TestEndToEnd::dropFromOutsideGoesToSelected_data()
{
    QTest::addColumn<int>("selected"); // the row picked before the drop on Other's row
    QTest::newRow("file reference selected") << 2;
    QTest::newRow("folder selected") << 0;
}

// Files dragged from another program go to the selected item, whichever row
// is under the pointer (here the folder Other): with a file reference
// selected the drop is refused with a message; with a folder selected the
// file goes into that folder.
void TestEndToEnd::dropFromOutsideGoesToSelected()
{
    QFETCH(int, selected);
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("options.dat"), laidOut(1, "", 1, "drops.qly"));
    desk.writeFile(QStringLiteral("ref.txt"), "referenced\n");
    desk.writeFile(QStringLiteral("new.txt"), "dropped\n");
    const QByteArray inbox = catalogRecord("Inbox", 1, false, "", "");
    const QByteArray other = catalogRecord("Other", 1, false, "", "");
    const QByteArray ref = catalogRecord("ref.txt", 1, true, desk.work(QStringLiteral("ref.txt")).toUtf8(), "");
    const QByteArray before = catalogHeader(3) + inbox + other + ref;
    desk.writeFile(QStringLiteral("drops.qly"), before);

    QProcess program;
    Reaper reaper{program};
    const QString main = desk.launch(program, {}, QStringLiteral("^Quillery - drops.qly$"));
    QVERIFY2(!main.isEmpty(), "the catalog was not reopened at start-up");
    const QRect frame = desk.geometry(main);
    auto num = [](int v) { return QString::number(v); };
    desk.mouse({QStringLiteral("mousemove"), num(treeRow(frame, selected).x()), num(treeRow(frame, selected).y())});
    desk.mouse({QStringLiteral("click"), QStringLiteral("1")});
    pause(700); // apart from the drag's press by more than a double-click's time
    const QString dropped = desk.work(QStringLiteral("new.txt"));
    const int answer = dragFromOutside(desk, dropped, frame, treeRow(frame, 1));
    QVERIFY2(answer >= 0, "the drag from the drag source went wrong");

    QByteArray want = before;
    if (selected == 2) {
        // The tree took the drag's moves, so the source may count the drop
        // as taken; the catalog on disk shows that nothing was added.
        const QString error = desk.waitWindow(QStringLiteral("^Error$"));
        QVERIFY2(!error.isEmpty(), "a drop while a file reference was selected said nothing");
        desk.keys(error, {QStringLiteral("Return")});
        QVERIFY(desk.waitGone(QStringLiteral("^Error$")));
        // Nothing changed, so File, Exit asks nothing.
        desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
    } else {
        QCOMPARE(answer, 0);
        want = catalogHeader(4) + inbox + catalogRecord("new.txt", 2, true, dropped.toUtf8(), "") + other + ref;
        // File, Exit, answering Yes to the question whether to save.
        desk.keys(main, {QStringLiteral("alt+f"), QStringLiteral("e")});
        const QString confirm = desk.waitWindow(QStringLiteral("^Confirm$"));
        QVERIFY2(!confirm.isEmpty(), "File, Exit after a drop asked nothing");
        desk.keys(confirm, {QStringLiteral("Return")});
    }
    QVERIFY2(program.waitForFinished(kWaitMs), "the program did not end after File, Exit");
    QCOMPARE(program.exitCode(), 0);
    const QByteArray got = readAll(desk.work(QStringLiteral("drops.qly")));
    QVERIFY2(got == want, ("drops.qly after the drop: " + firstDifference(got, want)).constData());
}

// Ctrl+S before any catalog does nothing and on an untitled catalog shows
// the save dialog; Esc in the Delete question answers No, so the folder is
// still there when the catalog is saved.
void TestEndToEnd::saveKeyAndEscapeInQuestions()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    desk.writeFile(QStringLiteral("options.dat"), kDefaultOptions);
    QProcess program;
    Reaper reaper{program};
    const QString main = desk.launch(program);
    QVERIFY2(!main.isEmpty(), "no window titled \"Quillery \" appeared");

    desk.keys(main, {QStringLiteral("ctrl+s")});
    QVERIFY2(desk.waitWindow(QStringLiteral("^Save file$"), 1500).isEmpty(), "Ctrl+S with no catalog showed a dialog");

    desk.keys(main, {QStringLiteral("ctrl+n")});
    QVERIFY(desk.waitTitle(main, QStringLiteral("Quillery - Untitled.qly")));
    desk.keys(main, {QStringLiteral("ctrl+s")});
    const QString cancelled = desk.waitWindow(QStringLiteral("^Save file$"));
    QVERIFY2(!cancelled.isEmpty(), "Ctrl+S on an untitled catalog showed no dialog \"Save file\"");
    desk.keys(cancelled, {QStringLiteral("Escape")});
    QVERIFY(desk.waitGone(QStringLiteral("^Save file$")));

    addFolder(desk, main, QStringLiteral("Letters"));
    desk.keys(main, {QStringLiteral("ctrl+d")});
    const QString question = desk.waitWindow(QStringLiteral("^Deleting Letters$"));
    QVERIFY2(!question.isEmpty(), "Ctrl+D asked nothing");
    desk.keys(question, {QStringLiteral("Escape")});
    QVERIFY2(desk.waitGone(QStringLiteral("^Deleting Letters$")), "Esc left the Delete question open");

    desk.keys(main, {QStringLiteral("ctrl+s")});
    const QString save = desk.waitWindow(QStringLiteral("^Save file$"));
    QVERIFY2(!save.isEmpty(), "Ctrl+S after the question showed no dialog \"Save file\"");
    desk.keys(save, {QStringLiteral("ctrl+a")});
    desk.type(save, QStringLiteral("kept"));
    desk.keys(save, {QStringLiteral("Return")});
    QVERIFY(desk.waitGone(QStringLiteral("^Save file$")));
    QVERIFY(desk.waitTitle(main, QStringLiteral("Quillery - kept.qly")));
    const QByteArray got = readAll(desk.work(QStringLiteral("kept.qly")));
    const QByteArray want = catalogHeader(1) + catalogRecord("Letters", 1, false, "", "");
    QVERIFY2(got == want, ("kept.qly: " + firstDifference(got, want)).constData());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(kWaitMs));
}

// Two copies, each with its catalog, under a window manager; then a third
// started for the first one's catalog, told No: it ends, and the window that
// has the catalog comes to the front.
void TestEndToEnd::secondCopyBringsTheFirstForward()
{
    Desk desk;
    QVERIFY2(desk.error().isEmpty(), qPrintable(desk.error()));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    QVERIFY2(!openbox.isEmpty(), "openbox not found: install the Debian package openbox (scripts/deps.sh lists it)");
    QProcess wm;
    Reaper wmReaper{wm};
    desk.start(wm, openbox, {QStringLiteral("--sm-disable")});
    QVERIFY(wm.waitForStarted(kWaitMs));
    // Until the manager has taken the screen, it would hold back the windows mapped meanwhile.
    QVERIFY2(QTest::qWaitFor([&] {
                 bool ok = false;
                 desk.xdo({QStringLiteral("get_desktop")}, &ok);
                 return ok;
             }, kWaitMs),
             "openbox did not take the screen");
    desk.writeFile(QStringLiteral("options.dat"), kDefaultOptions);
    desk.writeFile(QStringLiteral("a.qly"), catalogHeader(1) + catalogRecord("Letters", 1, false, "", ""));
    desk.writeFile(QStringLiteral("b.qly"), catalogHeader(1) + catalogRecord("Music", 1, false, "", ""));

    QProcess first, other, second;
    Reaper firstReaper{first}, otherReaper{other}, secondReaper{second};
    const QString a = desk.launch(first, {QStringLiteral("a.qly")}, QStringLiteral("^Quillery - a.qly$"));
    QVERIFY2(!a.isEmpty(), "the first window did not show");
    pause(700); // its place is kept once it rests
    const QString b = desk.launch(other, {QStringLiteral("b.qly")}, QStringLiteral("^Quillery - b.qly$"));
    QVERIFY2(!b.isEmpty(), "the second window did not show");
    const QRect ra = desk.geometry(a), rb = desk.geometry(b);
    QVERIFY2(ra.topLeft() != rb.topLeft(), "the second window covers the first exactly");
    QVERIFY(QTest::qWaitFor([&] { return desk.xdo({QStringLiteral("getactivewindow")}) == b; }, kWaitMs));

    const QByteArray options = readAll(desk.work(QStringLiteral("options.dat")));
    desk.start(second, QStringLiteral(QLY_PROGRAM), {QStringLiteral("a.qly")});
    const QString question = desk.waitWindow(QStringLiteral("^Confirm$"));
    QVERIFY2(!question.isEmpty(), "no question about the catalog open in the other window");
    desk.keys(question, {QStringLiteral("alt+n")});
    QVERIFY2(second.waitForFinished(kWaitMs), "the new copy stayed, with an empty window");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Its untitled catalog is not recorded as the last one: a.qly is still open.
    const QByteArray after = readAll(desk.work(QStringLiteral("options.dat")));
    QVERIFY2(after == options, firstDifference(after, options).constData());
    QVERIFY2(QTest::qWaitFor([&] { return desk.xdo({QStringLiteral("getactivewindow")}) == a; }, kWaitMs),
             "the window with the catalog did not come to the front");
    QCOMPARE(desk.title(a), QStringLiteral("Quillery - a.qly"));
    QCOMPARE(first.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
