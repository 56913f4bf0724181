// The freedesktop services for real, in a private desktop that the test builds
// before anything asks GIO: its own data, configuration and data directories
// with a test type, a test application that records how it was started, a
// default for the type, and an icon theme.
#include "ShellTestHelpers.h"

#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "report/Reportf.h"
#include "settings/Optionsf.h"
#include "shell/FreedesktopShell.h"
#include "shell/Filef.h"
#include "shell/OpenWith.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set in main before buildDesktop and never owned here: it points at main's QTemporaryDir, which
// removes the whole tree when main returns. desktopPath dereferences it unchecked, so nothing may
// ask for a path of the desktop before main has set it.
QTemporaryDir* g_desktop = nullptr;

QString desktopPath(const QString& name) { return g_desktop->filePath(name); }
QString recordFile() { return desktopPath("record"); }

// An Exec= argument quoted as desktop entries want it.
QString execQuoted(const QString& arg)
{
    // The file gets two backslashes before a quoted character because the entry is unescaped
    // twice: reading the key's value turns two into one, and reading the quoted argument uses up
    // the one left. So a$b is written as "a\\$b", reaches the argument parser as "a\$b" and ends
    // as a$b.
    QString out = "\"";
    for (QChar c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        out += c;
    }
    return out + "\"";
}

// Creates the missing parent folders and replaces what the file held. A short write counts as a
// failure, and every failure ends the program, since most calls come from main's setup, where no
// test is running that could report it. The QFile closes on return, so a tool started next reads
// the whole text.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// One flat colour at 48x48, the size the icon theme declares for its folders. Because the picture
// is uniform, a test can scale the icon to 32 and read the single pixel at (16, 16) to know which
// file it came from.
void writePng(const QString& path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

// A desktop entry that starts the recorder with arguments, in the applications
// folder of "data" (the user's own) or "sys" (the system's).
void writeApp(const QString& id, const QString& name, const QString& args, const QString& lines = {},
              const QString& folder = "data")
{
    // The id is both the file's name and the application's id to GIO. All entries run the same
    // recorder, so the plain word in front of the field code, such as "zeta" in "zeta %F", is what
    // later tells which entry was started. The four values go in with one arg call, so that a
    // place marker inside a value is not replaced in turn. Extra lines must bring their own line
    // ends.
    writeText(desktopPath(folder + "/applications/" + id),
              QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3\nIcon=quillery-recorder\n%4")
                  .arg(name, execQuoted(QStringLiteral(QLY_RECORDER)), args, lines)
                  .toUtf8());
}

// Runs the helper as a process of its own, which inherits this one's environment. It must
// therefore be called after buildDesktop has set the XDG variables, or the command would be saved
// among the real user's files. The command's program and arguments follow the name and type as
// separate arguments.
void saveCustomCommand(const QString& name, const QString& type, const QStringList& command)
{
    if (QProcess::execute(QStringLiteral(QLY_CUSTOMCOMMAND), QStringList{name, type} + command) != 0)
        qFatal("cannot save the custom command %s", qPrintable(name));
}

// Must run before TApplication exists and before this process first uses GIO. The environment
// comes first, because the tools run further down inherit it; then each database is built only
// after the files it indexes are written.
void buildDesktop()
{
    const QByteArray data = QFile::encodeName(desktopPath("data"));
    // GLib reads these directories once and keeps them for the life of the process, so a later
    // change would go unseen. "data" is the user's own and outranks "sys", which takes the place
    // of the machine's installed applications and types, so that lists of applications can be
    // compared entry for entry.
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(desktopPath("sys")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktopPath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desktopPath("sysconfig")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(desktopPath("cache")));
    // mkpath leaves the permissions to the umask, hence the chmod after it: a runtime directory
    // has to belong to its user alone.
    QDir().mkpath(desktopPath("runtime"));
    ::chmod(QFile::encodeName(desktopPath("runtime")).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(desktopPath("runtime")));
    // No session bus and no desktop: nothing from the machine's own session answers.
    for (const char* v : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
        qunsetenv(v);
    // Keeps GIO to plain local files, without the desktop's own file system service.
    qputenv("GIO_USE_VFS", "local");
    // The programs that the tests start inherit this, and takeRecord looks for the same path.
    qputenv("QLY_RECORD_FILE", QFile::encodeName(recordFile()));

    // Previewer and a program of one's own, found on PATH.
    QDir().mkpath(desktopPath("bin"));
    // Both names are links to the recorder. It records the name it was started under, so a record
    // that begins with "sushi" or "qlyfm" shows which of them was found on PATH.
    for (const char* name : {"sushi", "qlyfm"})
        QFile::link(QStringLiteral(QLY_RECORDER), desktopPath("bin/") + name);
    // In front of the old PATH, so that a sushi installed on the machine is not found first; the
    // old part stays because the database tools and dbus-daemon are looked up there.
    qputenv("PATH", QFile::encodeName(desktopPath("bin")) + ":" + qgetenv("PATH"));

    // Two types known by their endings alone. No pattern covers *.qlyunknown, and the tests use
    // that ending for a file that has neither a registered type nor a default application.
    writeText(desktopPath("data/mime/packages/quillery-test.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-quillery-test\">\n"
              "    <comment>Quillery test document</comment>\n"
              "    <glob pattern=\"*.qlytest\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"application/x-quillery-choose\">\n"
              "    <comment>Quillery document to choose for</comment>\n"
              "    <glob pattern=\"*.qlychoose\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // The package file has no effect until it is compiled into the database. QProcess::execute
    // gives a negative result when the tool cannot be started, so the one comparison catches a
    // missing tool as well as a failing one.
    if (QProcess::execute("update-mime-database", {desktopPath("data/mime")}) != 0)
        qFatal("update-mime-database (package shared-mime-info) is needed");

    // The recorder's own entry has no marker word: a file opened by default leaves a record of two
    // items, the program and the path. The other entries leave three, with their word in the
    // middle.
    writeApp("quillery-recorder.desktop", "Quillery Recorder", "%f", "MimeType=application/x-quillery-test;\n");
    writeApp("quillery-other.desktop", "Quillery Other", "other %f", "MimeType=text/x-quillery-other;\n");
    writeApp("quillery-files.desktop", "Quillery Files", "files %f", "MimeType=inode/directory;\n");
    // What the open-with chooser has to sort out for a .qlychoose file: two
    // programs recommended for it, one taking paths, one URIs; a settings
    // window and a helper that are recommended but must not be offered; one
    // shown only elsewhere; one that wants URIs, not paths; a system entry
    // masked by the user's own; two
    // entries that are one program; names that sort differently by locale.
    const QString choose = "MimeType=application/x-quillery-choose;\n";
    // "alpha" is in lower case on purpose of the order: by character code it would come after
    // "Zeta", while the chooser is expected to show it first.
    writeApp("quillery-zeta.desktop", "Zeta Editor", "zeta %F", choose);
    writeApp("quillery-uris.desktop", "alpha Viewer", "uris %u", choose);
    // GIO gives a local path even to a program that takes URIs, unless it says it wants the URI.
    writeApp("quillery-web.desktop", "Web Fetcher", "web %U", "X-GIO-NoFuse=true\n");
    // It claims the type but its command has no field code, so it has no place for a file.
    writeApp("quillery-settings.desktop", "Choice Settings", "--preferences", choose);
    writeApp("quillery-hidden.desktop", "Hidden Helper", "hidden %f", choose + "NoDisplay=true\n");
    writeApp("quillery-kde.desktop", "Elsewhere Viewer", "kde %f", "OnlyShowIn=KDE;\n");
    // The first two share an id, and the one in "data" hides the one in "sys". The copy has an id
    // of its own but the same name and command, and the chooser is expected to show the three as a
    // single "Duplicate Viewer".
    writeApp("quillery-dup.desktop", "Masked Viewer", "masked %f", {}, "sys");
    writeApp("quillery-dup.desktop", "Duplicate Viewer", "dup %f");
    writeApp("quillery-dup-copy.desktop", "Duplicate Viewer", "dup %f");
    writeApp("quillery-eclair.desktop", "\u00c9clair Reader", "eclair %f");
    writeApp("quillery-angstrom.desktop", "\u00c5ngstr\u00f6m Viewer", "angstrom %f");
    // GIO finds applications by type through the cache that installing packages keeps up to date.
    if (QProcess::execute("update-desktop-database", {desktopPath("data/applications")}) != 0)
        qFatal("update-desktop-database (package desktop-file-utils) is needed");
    // Written before the custom commands are saved: writeText truncates, so anything the helper
    // records in this list would be lost if the order were turned round. The choose type is given
    // no default here.
    writeText(desktopPath("config/mimeapps.list"), "[Default Applications]\n"
                                                   "application/x-quillery-test=quillery-recorder.desktop\n"
                                                   "inode/directory=quillery-files.desktop\n");
    // As older versions of GIO saved custom commands; only the user's own count as such.
    writeApp("qly_recorder-usercreated-1.desktop", "Old Command", "old %f", "NoDisplay=true\n");
    // Named in the same pattern as the old command but placed among the system's entries. With
    // NoDisplay set it must stay out of the chooser, whereas "Old Command" is expected there in
    // spite of the same setting.
    writeApp("tool-usercreated-1.desktop", "System Helper", "system %f", "NoDisplay=true\n", "sys");
    // Custom commands the user saved earlier, the first one twice.
    const QString recorder = QStringLiteral(QLY_RECORDER);
    // Saving the same command twice must still give one "My Command" row in the chooser.
    for (int i = 0; i < 2; ++i)
        saveCustomCommand("My Command", "application/x-quillery-choose", {recorder, "custom"});
    saveCustomCommand("Saved Command", "text/x-quillery-other", {recorder, "saved"});

    // Icons are searched only in the folders that the index names, so a picture in another folder
    // would not be found.
    writeText(desktopPath("sys/icons/hicolor/index.theme"),
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,48x48/mimetypes\n\n"
              "[48x48/apps]\nSize=48\nType=Threshold\n\n[48x48/mimetypes]\nSize=48\nType=Threshold\n");
    // The type's icon is named after the type with the slash turned into a dash. Red stands for
    // the document type and blue for the application throughout the tests, so a mix-up of the two
    // shows in one pixel.
    writePng(desktopPath("sys/icons/hicolor/48x48/mimetypes/application-x-quillery-test.png"), Qt::red);
    writePng(desktopPath("sys/icons/hicolor/48x48/apps/quillery-recorder.png"), Qt::blue);
}

// Waits for the recording application and returns how it was started: its program name, then each argument.
QList<QByteArray> takeRecord()
{
    // Waits up to ten seconds with the event loop running, so that launches which depend on events
    // can go on. A timeout or an unreadable file gives an empty list, which then fails the
    // caller's comparison.
    QList<QByteArray> args;
    const bool arrived = QTest::qWaitFor([] { return QFile::exists(recordFile()); }, 10000);
    if (!arrived)
        return args;
    QFile f(recordFile());
    if (!f.open(QIODevice::ReadOnly))
        return args;
    QByteArray all = f.readAll();
    f.close();
    // Removed once read, so that the next takeRecord waits for a new start and nothingStarted is
    // not misled by this one.
    QFile::remove(recordFile());
    // A zero byte cannot occur inside an argument, so splitting there is exact even for names with
    // line breaks. The last terminator goes first, or the split would add an empty item: "sushi",
    // zero, "/a", zero gives two items, not three.
    if (all.endsWith('\0'))
        all.chop(1);
    return all.split('\0');
}

// Expects the earlier records to have been taken already, since a leftover file counts as a start.
// The 300 ms run the event loop and give a stray process time to show itself, so this answers for
// that span only.
bool nothingStarted()
{
    QTest::qWait(300);
    return !QFile::exists(recordFile());
}

QByteArray recorderName() { return QFileInfo(QStringLiteral(QLY_RECORDER)).fileName().toUtf8(); }

// Writes a file under its exact name, whatever its bytes.
void writeBytesFile(const std::string& path, const char* text = "quillery test\n")
{
    // The path is a std::string and goes to the stream as bytes; by way of a QString, a name that
    // is not UTF-8 could come out changed. The default text is 14 bytes long, the size that the
    // properties test expects. A failed QVERIFY leaves only this helper, though the test is marked
    // as failed.
    std::ofstream out(path, std::ios::binary);
    out << text;
    QVERIFY(out.good());
}

CatalogNode* addFile(const std::string& path) { return addFileItem(path); }

// The real services in the program, with the fixture's temporary directory and scripted messages.
struct RealApp {
    AppFixture app;
    RealApp()
    {
        // The fixture is a member and so is set up before this body runs, which makes this the
        // last choice of shell before the test begins.
        SetShell(nullptr);
        // A test that failed halfway may have left its record behind, and the next takeRecord
        // would take it for its own.
        QFile::remove(recordFile());
    }
};

// A session bus of the test's own; the address is empty when none could start.
class PrivateBus {
public:
    // With --nofork the daemon stays the direct child, so pid and terminate reach the bus itself.
    // It prints its address as the first line once it is listening. Starting and printing may take
    // five seconds each; past that the address stays empty and the callers skip their test.
    PrivateBus()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = m_daemon.readLine().trimmed();
    }
    // The variable goes first, so that nothing later is sent to the address of a bus that has
    // ended. The tests set it themselves, but it is always cleared here.
    ~PrivateBus()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QByteArray address() const { return m_address; }
    // Zero when the daemon is not running, and kill takes zero to mean the caller's own process
    // group. Check the address before sending a signal to this.
    pid_t pid() const { return static_cast<pid_t>(m_daemon.processId()); }

private:
    QProcess m_daemon;
    QByteArray m_address;
};

// Stands in for GNOME's previewer on a private session bus.
class FakePreviewer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.NautilusPreviewer")
public:
    // The two lists grow together, one entry each per call, so equal positions belong to the same
    // request.
    QStringList uris;
    QList<int> parents;
public slots:
    // Qt derives the D-Bus signature from these parameter types, so they have to match the call as
    // the sender makes it. The call arrives through the event loop: a test sees it only while it
    // is processing events.
    void ShowFile(const QString& uri, int parent, bool)
    {
        uris << uri;
        parents << parent;
    }
};

// Stands in for a file manager on a private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList uris;
public slots:
    // Adds all the items of a call to one list, so the list's size counts files, not calls. The
    // second argument is ignored.
    void ShowItems(const QStringList& items, const QString&) { uris << items; }
};

} // namespace

// The tests run in the order declared here and share the desktop that main built, including the
// single record file. Each one therefore has to take the records it causes, and those that need
// the program make a fresh RealApp.
class TestFreedesktop : public QObject {
    Q_OBJECT
private slots:
    void typesAndDefaults();
    void ownIcons();
    void fileChecks();
    void hostileNames_data();
    void hostileNames();
    void hostileNamesThroughTheCatalog_data() { hostileNames_data(); }
    void hostileNamesThroughTheCatalog();
    void chooserListsTheApplications();
    void chooserOffersWhatCanOpenTheFile_data();
    void chooserOffersWhatCanOpenTheFile();
    void chosenApplicationReceivesTheFile_data();
    void chosenApplicationReceivesTheFile();
    void explorer();
    void unregisteredAndAbsent();
    void quickViewOverTheSessionBus();
    void quickViewNeverWaitsOnTheBus();
    void showInFolder();
};

void TestFreedesktop::typesAndDefaults()
{
    QTemporaryDir dir;
    // PathBytes turns the QString into the byte path that the shell's functions take.
    const std::string doc = PathBytes(dir.filePath("a.qlytest"));
    const std::string unknown = PathBytes(dir.filePath("a.qlyunknown"));
    writeBytesFile(doc);
    writeBytesFile(unknown);
    FreedesktopShell shell;

    const FileTypeInfo type = shell.fileType(doc);
    QVERIFY(type.registered);
    QCOMPARE(type.mimeType, QString("application/x-quillery-test"));
    QCOMPARE(type.description, QString("Quillery test document"));
    QCOMPARE(QByteArray::fromStdString(type.iconLocation), QByteArray("application-x-quillery-test"));
    QCOMPARE(QColor(type.icon.pixmap(32).toImage().pixel(16, 16)), QColor(Qt::red));
    QVERIFY(!shell.fileType(unknown).registered);

    const auto app = shell.defaultApplication(doc);
    QVERIFY(app);
    QCOMPARE(app->id, QString("quillery-recorder.desktop"));
    QCOMPARE(app->name, QString("Quillery Recorder"));
    QCOMPARE(QFileInfo(app->executable).fileName(), QString::fromUtf8(recorderName()));
    QCOMPARE(QColor(app->icon.pixmap(32).toImage().pixel(16, 16)), QColor(Qt::blue));
    QVERIFY(!shell.defaultApplication(unknown));

    // The type's own applications first, then all the others.
    const std::vector<AppEntry> apps = shell.applicationsFor(doc);
    // A "+" marks the entries listed for the type itself, so one string shows both order and
    // group, and a failure prints the whole list. The last comparison adds up both spellings: the
    // recorder must not appear once as the type's own and again among all the others.
    QStringList ids;
    for (const AppEntry& a : apps)
        ids << a.id + (a.forType ? "+" : "");
    QVERIFY2(!ids.isEmpty() && ids.first() == "quillery-recorder.desktop+", qPrintable(ids.join(' ')));
    QVERIFY(ids.contains("quillery-other.desktop"));
    QVERIFY(ids.contains("quillery-files.desktop"));
    QCOMPARE(ids.count("quillery-recorder.desktop+") + ids.count("quillery-recorder.desktop"), 1);
}

void TestFreedesktop::ownIcons()
{
    QTemporaryDir dir;
    FreedesktopShell shell;
    const QString png = dir.filePath("picture.png");
    writePng(png, Qt::green);
    // Names its icon by an absolute path, while the next one uses a theme name; both ways have to
    // lead to a picture.
    writeText(dir.filePath("launcher.desktop"),
              QString("[Desktop Entry]\nType=Application\nName=L\nExec=true\nIcon=%1\n").arg(png).toUtf8());
    writeText(dir.filePath("themed.desktop"),
              "[Desktop Entry]\nType=Application\nName=T\nExec=true\nIcon=quillery-recorder\n");
    writeText(dir.filePath("not-an-image.png"), "no picture here");
    writeText(dir.filePath("notes.qlytest"), "text");

    const struct {
        const char* file;
        // Zero cannot be mistaken for a colour, because qRgb sets the alpha byte: even black is
        // 0xFF000000.
        QRgb colour; // 0: no icon of its own
    } cases[] = {{"picture.png", qRgb(0, 255, 0)},   {"launcher.desktop", qRgb(0, 255, 0)},
                 {"themed.desktop", qRgb(0, 0, 255)}, {"not-an-image.png", 0},
                 {"notes.qlytest", 0},                {"missing.png", 0}};
    for (const auto& c : cases) {
        const QIcon icon = shell.fileIcon(PathBytes(dir.filePath(c.file)));
        QCOMPARE(icon.isNull(), c.colour == 0);
        if (c.colour)
            QCOMPARE(icon.pixmap(32).toImage().pixel(16, 16), c.colour | 0xFF000000u);
    }
    // A theme name holds one icon only.
    QVERIFY(!shell.extractIcon("application-x-quillery-test", 0).isNull());
    QVERIFY(shell.extractIcon("application-x-quillery-test", 1).isNull());
    QVERIFY(shell.extractIcon("no-such-icon-anywhere", 0).isNull());
}

void TestFreedesktop::fileChecks()
{
    QTemporaryDir dir;
    FreedesktopShell shell;
    writeText(dir.filePath(".hidden"), "12345");
    writeText(dir.filePath("plain"), "");
    QDir(dir.path()).mkdir("folder");
    // A hidden file and an empty one both count as existing, but a folder does not, nor does an
    // empty path.
    QCOMPARE(shell.fileExists(PathBytes(dir.filePath(".hidden"))), true);
    QCOMPARE(shell.fileExists(PathBytes(dir.filePath("plain"))), true);
    QCOMPARE(shell.fileExists(PathBytes(dir.filePath("folder"))), false);
    QCOMPARE(shell.fileExists(PathBytes(dir.filePath("missing"))), false);
    QCOMPARE(shell.fileExists(""), false);
    QCOMPARE(shell.entrySize(PathBytes(dir.filePath(".hidden"))), std::optional<std::int64_t>(5));
    QVERIFY(!shell.entrySize(PathBytes(dir.filePath("missing"))));
    QVERIFY(!shell.fileAge(PathBytes(dir.filePath("missing"))).isValid());
    // Compared in whole seconds, since the two sides need not keep the same fraction of a second.
    QCOMPARE(shell.fileAge(PathBytes(dir.filePath("plain"))).toSecsSinceEpoch(),
             QFileInfo(dir.filePath("plain")).lastModified().toSecsSinceEpoch());

    const DiskSpace disk = shell.diskSpace(PathBytes(dir.path()));
    QVERIFY(disk.total > 0);
    QVERIFY(disk.free >= 0 && disk.free <= disk.total);
    const FreeResources r = shell.freeResources();
    // The three are percentages. Only kernel and gdi must also be above zero; user is held to the
    // upper bound alone.
    for (unsigned p : {r.kernel, r.user, r.gdi})
        QVERIFY(p <= 100);
    QVERIFY(r.kernel > 0);
    QVERIFY(r.gdi > 0);
}

void TestFreedesktop::hostileNames_data()
{
    // All names end in .qlytest, so type, icon and default application stay the same and only the
    // handling of the name is tested. The last row has a slash in it: what stands before becomes a
    // folder with an awkward name of its own.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("blanks") << QByteArray("my  file.qlytest");
    QTest::newRow("quotes") << QByteArray("it's \"quoted\".qlytest");
    QTest::newRow("semicolon") << QByteArray("a;touch pwned;b.qlytest");
    QTest::newRow("command substitution") << QByteArray("$(touch pwned).qlytest");
    QTest::newRow("backticks") << QByteArray("`touch pwned`.qlytest");
    QTest::newRow("newline") << QByteArray("two\nlines.qlytest");
    QTest::newRow("leading dash") << QByteArray("-rf --help.qlytest");
    QTest::newRow("field codes") << QByteArray("%f %u %1 %%.qlytest");
    QTest::newRow("non-ASCII") << QByteArray("r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.qlytest");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9 \xff\xfe.qlytest");
    QTest::newRow("everything in the folder") << QByteArray("-d $(x) `y`; 'z'\n\xff/file.qlytest");
}

void TestFreedesktop::hostileNames()
{
    QFETCH(QByteArray, name);
    RealApp real;
    const std::string cwd = PathBytes(real.app.dir());
    const std::string path = cwd + "/" + name.toStdString();
    // For the last row this slash lies inside the name and mkdir makes the folder. For the others
    // it is the one after the working directory, which exists already, so mkdir fails and its
    // result is not looked at.
    const auto slash = path.rfind('/');
    ::mkdir(path.substr(0, slash).c_str(), 0700);
    writeBytesFile(path);
    // The whole path as one item: had it been split at a blank or a line break, the record would
    // hold more items than this.
    const QList<QByteArray> exact{QByteArray::fromStdString(path)};
    addFile(path);

    AppFixture::trigger("IDM_FOpen");
    QCOMPARE(takeRecord(), QList<QByteArray>{recorderName()} + exact);

    AppFixture::trigger("IDM_QuickView");
    QCOMPARE(takeRecord(), QList<QByteArray>{"sushi"} + exact);

    showProperties(
        [&](TFileForm* f) {
            QCOMPARE(f->NLabel->text(), ToQString(path.substr(slash + 1)));
            QCOMPARE(f->PLabel->text(), ToQString(path.substr(0, slash + 1)));
            QCOMPARE(f->SLabel->text(), QString("14"));
            QCOMPARE(f->AppLabel->text(), QString("Quillery test document"));
            QCOMPARE(QColor(centre(f->AppImage)), QColor(Qt::red));
            // The application as the desktop names it, not its program's file.
            QCOMPARE(f->OpenAppLabel->text(), QString::fromUtf8(recorderName()));
            QCOMPARE(f->OpenAppImage->toolTip(), QString("Quillery Recorder"));
            QCOMPARE(QColor(centre(f->OpenAppImage)), QColor(Qt::blue));
        },
        false);

    // The wait comes before the search for files, so that a command run out of the name, such as
    // "touch pwned", has had time to leave its trace.
    QVERIFY(nothingStarted());
    for (const char* trap : {"pwned", "x", "y"})
        QVERIFY(!QFile::exists(real.app.path(trap)));
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

// The whole road of a name: dropped from a file manager, saved, opened again,
// written into the report, then opened and viewed - never read by a shell.
void TestFreedesktop::hostileNamesThroughTheCatalog()
{
    QFETCH(QByteArray, name);
    RealApp real;
    const std::string path = PathBytes(real.app.dir()) + "/" + name.toStdString();
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    writeBytesFile(path);
    const QList<QByteArray> exact{QByteArray::fromStdString(path)};

    AppFixture::trigger("IDM_New");
    CatalogTree& t = MainForm->Tree;
    // The folder is item 1 and is selected before the drop, so the dropped file becomes item 2,
    // which the checks below rely on.
    CatalogNode* folder = &t.Item(t.AddChild(0, "Docs", TNodeData{"", 0, ""}));
    MainForm->SelectNode(folder);
    MainForm->OutlineClick();

    // As a file manager offers it: the path's own bytes, percent-encoded.
    QMimeData mime;
    // Slashes stay as they are and other special bytes are encoded, a line break as %0A and the
    // byte FF as %FF. The list separates its entries by line ends, so a raw line break in a name
    // would cut the path in two.
    mime.setData("text/uri-list", "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n");
    QWidget* viewport = MainForm->Outline->viewport();
    // The middle of the folder's row, so that the drop lands on the folder and not between rows.
    const QPoint at = MainForm->Outline->visualRect(MainForm->IndexOf(folder)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QCoreApplication::processEvents();
    QVERIFY(drop.isAccepted());
    QCOMPARE(t.ItemCount(), 2);
    QCOMPARE(std::string(t.Item(2).Data()->Path.view()), path);

    CurrentFile = "hostile.qly";
    QVERIFY(SaveForm->SaveFile());
    // Empties the tree, and the count of 0 proves it: the two items found after opening can only
    // have come from the saved file.
    AppFixture::trigger("IDM_New");
    QCOMPARE(t.ItemCount(), 0);
    LastFile = "hostile.qly";
    AutoOpening = true;
    QVERIFY(OpenForm->OkBitBtnClick());
    AutoOpening = false;
    QCOMPARE(t.ItemCount(), 2);
    QCOMPARE(std::string(t.Item(2).Data()->Path.view()), path);

    ReportForm->LocCheckBox->setChecked(true);
    ReportForm->ReportBitBtnClick();
    QVERIFY(ReportDone);
    QFile report(real.app.path("report.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    // Searched as bytes in the whole report and not line by line, because the name itself may
    // contain a line break or bytes that are not UTF-8.
    QVERIFY(report.readAll().contains(QByteArray::fromStdString(path)));

    MainForm->Outline->expand(MainForm->IndexOf(&t.Item(1))); // read back collapsed
    MainForm->SelectNode(&t.Item(2));
    MainForm->OutlineClick();
    QCOMPARE(MainForm->PopupMenu, MainForm->FilePopup);
    AppFixture::trigger("IDM_FOpen");
    QCOMPARE(takeRecord(), QList<QByteArray>{recorderName()} + exact);
    AppFixture::trigger("IDM_QuickView");
    QCOMPARE(takeRecord(), QList<QByteArray>{"sushi"} + exact);

    QVERIFY(nothingStarted());
    for (const char* trap : {"pwned", "x", "y"})
        QVERIFY(!QFile::exists(real.app.path(trap)));
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

void TestFreedesktop::chooserListsTheApplications()
{
    RealApp real;
    // No default application for this one: the chooser, listing what GIO knows.
    const std::string path = PathBytes(real.app.path("some notes; $(x).qlyunknown"));
    writeBytesFile(path);
    addFile(path);
    QStringList listed;
    // Set up before the trigger, because the chooser is modal and the trigger does not return
    // until it is closed; the function runs while the dialog is open.
    AppFixture::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<OpenWithDialog*>(w);
        QVERIFY(dialog);
        // Clicks OK on the way out, so after the last statement has chosen "Quillery Other"; until
        // then the button is disabled.
        const QScopeGuard close([dialog] { dialog->OkButton->click(); });
        for (int i = 0; i < dialog->AppList->count(); ++i)
            listed << dialog->AppList->item(i)->text();
        // Nothing is recommended for the file: nothing is chosen for the user.
        QVERIFY(dialog->chosenId().isEmpty());
        QVERIFY(!dialog->OkButton->isEnabled());
        const auto items = dialog->AppList->findItems("Quillery Other", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        dialog->AppList->setCurrentItem(items.first());
    });
    AppFixture::trigger("IDM_FOpen");
    QVERIFY(listed.contains("Quillery Recorder"));
    QVERIFY(listed.contains("Quillery Files"));
    QCOMPARE(takeRecord(), (QList<QByteArray>{recorderName(), "other", QByteArray::fromStdString(path)}));
}

// The chooser in a given locale on a file, as the user would see it.
struct ChooserSeen {
    QStringList rows;
    QString chosen; // the preselected row; empty when none
};

ChooserSeen showChooser(const std::string& path, const QLocale& locale)
{
    // Copies the default locale before it is replaced, and the guard puts it back, so that the
    // Swedish row does not change the order that later tests see.
    const QLocale before;
    QLocale::setDefault(locale);
    const QScopeGuard restore([&] { QLocale::setDefault(before); });
    ChooserSeen seen;
    AppFixture::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<OpenWithDialog*>(w);
        QVERIFY(dialog);
        // Cancels on every way out, a failed check included; otherwise the modal dialog would stay
        // open and ChooseAndOpen would not return. Cancelling also means that no program is
        // started.
        const QScopeGuard close([dialog] { dialog->CancelButton->click(); });
        for (int i = 0; i < dialog->AppList->count(); ++i)
            seen.rows << dialog->AppList->item(i)->text();
        if (!dialog->chosenId().isEmpty())
            seen.chosen = dialog->AppList->currentItem()->text();
        // A preselected row and an enabled OK button must go together: Return may open the file at
        // once only when something is chosen.
        QCOMPARE(dialog->OkButton->isEnabled(), !seen.chosen.isEmpty());
    });
    ChooseAndOpen(path, MainForm);
    return seen;
}

void TestFreedesktop::chooserOffersWhatCanOpenTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("chosen");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // "Other programs" is the heading row between the two groups. "Choice Settings" and "Hidden
    // Helper" claim the type as well but are expected to be absent.
    const QStringList recommended{"alpha Viewer", "My Command", "Zeta Editor", "Other programs"};
    const QString angstrom = QString::fromUtf8("\xc3\x85ngstr\xc3\xb6m Viewer");
    // The literal is in two parts because a hex escape takes all the hex digits that follow: in
    // one piece, the "c" of "clair" would be read as part of the escape.
    const QString eclair = QString::fromUtf8("\xc3\x89" "clair Reader");
    const QStringList others{"Duplicate Viewer",  eclair,          "Old Command", "Quillery Files", "Quillery Other",
                             "Quillery Recorder", "Saved Command", "Web Fetcher"};
    QTest::newRow("recommended first") << "a.qlychoose" << english << recommended + QStringList{angstrom} + others
                                       << "alpha Viewer";
    // Swedish puts the letter after Z.
    QTest::newRow("in the user's order")
        << "a.qlychoose" << QLocale(QLocale::Swedish, QLocale::Sweden) << recommended + others + QStringList{angstrom}
        << "alpha Viewer";
    // With nothing recommended there is one list without a heading and without a preselected row:
    // the three recommended programs of the first case and its nine others, twelve rows in a
    // single order.
    QTest::newRow("none recommended") << "a.qlyunknown" << english
                                      << QStringList{"alpha Viewer",     angstrom,        "Duplicate Viewer",
                                                     eclair,             "My Command",    "Old Command",
                                                     "Quillery Files",
                                                     "Quillery Other",   "Quillery Recorder", "Saved Command",
                                                     "Web Fetcher",      "Zeta Editor"}
                                      << "";
}

void TestFreedesktop::chooserOffersWhatCanOpenTheFile()
{
    QFETCH(QString, file);
    QFETCH(QLocale, locale);
    QFETCH(QStringList, rows);
    QFETCH(QString, chosen);
    RealApp real;
    const std::string path = PathBytes(real.app.path(file));
    writeBytesFile(path);
    const ChooserSeen seen = showChooser(path, locale);
    QCOMPARE(seen.rows, rows);
    QCOMPARE(seen.chosen, chosen);
    QVERIFY(nothingStarted());
}

void TestFreedesktop::chosenApplicationReceivesTheFile_data()
{
    QTest::addColumn<QString>("typed"); // into the search field, then Return
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("uri");
    // The typed text need not be the start of a name or match its case: "fetch" has to find "Web
    // Fetcher", and "my command" the entry "My Command". The second column is the marker word of
    // the entry that should start.
    QTest::newRow("a path") << "zeta" << QByteArray("zeta") << false;
    QTest::newRow("URIs, given a path") << "alpha" << QByteArray("uris") << false;
    QTest::newRow("URIs, given a URI") << "fetch" << QByteArray("web") << true;
    QTest::newRow("custom command") << "my command" << QByteArray("custom") << false;
    QTest::newRow("custom command of another type") << "saved" << QByteArray("saved") << false;
    QTest::newRow("custom command of old") << "old" << QByteArray("old") << false;
    QTest::newRow("the user's entry, not the system's") << "duplicate" << QByteArray("dup") << false;
}

void TestFreedesktop::chosenApplicationReceivesTheFile()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, argument);
    QFETCH(bool, uri);
    RealApp real;
    const std::string path = PathBytes(real.app.dir()) + "/-a $(b) 'c' #1 100%?\n\xff.qlychoose";
    writeBytesFile(path);
    const QByteArray bytes = QByteArray::fromStdString(path);
    AppFixture::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<OpenWithDialog*>(w);
        QVERIFY(dialog);
        // Return normally closes the dialog. If the search found nothing to open it is still
        // visible, and cancelling it lets the test go on to fail instead of hanging.
        const QScopeGuard close([dialog] {
            if (dialog->isVisible())
                dialog->CancelButton->click();
        });
        QTest::keyClicks(dialog->SearchEdit, typed);
        QTest::keyClick(dialog->SearchEdit, Qt::Key_Return);
    });
    ChooseAndOpen(path, MainForm);
    const QList<QByteArray> record = takeRecord();
    // Has to pass before the items are read by index, since takeRecord gives an empty list when
    // nothing was started.
    QCOMPARE(record.size(), 3);
    QCOMPARE(record[0], recorderName());
    QCOMPARE(record[1], argument);
    if (uri) {
        // Percent-encoded as GIO writes URIs: all but the letters, digits and "-._~!$&'()*+,;=:@/".
        QCOMPARE(record[2], "file://" + bytes.toPercentEncoding("!$&'()*+,;=:@/"));
        QCOMPARE(QByteArray::fromPercentEncoding(record[2].mid(7)), bytes);
    } else {
        QCOMPARE(record[2], bytes);
    }
    QVERIFY(nothingStarted());
}

void TestFreedesktop::explorer()
{
    RealApp real;
    // The file manager: the default application for folders, on the current directory.
    AppFixture::trigger("IDM_Explorer");
    QCOMPARE(takeRecord(), (QList<QByteArray>{recorderName(), "files", QFile::encodeName(QDir::currentPath())}));

    // A program of one's own starts alone, with no arguments.
    OptionsForm->ExpEdit->setText("qlyfm");
    AppFixture::trigger("IDM_Explorer");
    // One item only: the program was started under its own name, and the current directory, passed
    // to the default file manager above, is not passed here.
    QCOMPARE(takeRecord(), QList<QByteArray>{"qlyfm"});
    QCOMPARE(AppFixture::takeMessages(), QStringList());

    OptionsForm->ExpEdit->setText("qly-nonesuch");
    AppFixture::trigger("IDM_Explorer");
    QCOMPARE(AppFixture::takeMessages(), QStringList{"Cannot launch the Explorer"});
    QVERIFY(nothingStarted());
}

void TestFreedesktop::unregisteredAndAbsent()
{
    RealApp real;
    // A file with an icon of its own, but of no registered type and with no application.
    const QString png = real.app.path("picture.png");
    writePng(png, Qt::green);
    const QString launcher = real.app.path("launcher.desktop");
    writeText(launcher, QString("[Desktop Entry]\nType=Application\nName=L\nExec=true\nIcon=%1\n").arg(png).toUtf8());
    // Makes sure that the file does have an icon of its own. Only then does the comparison with
    // DefaultImage show that the properties leave that icon out for an unregistered type.
    QVERIFY(!Shell().fileIcon(PathBytes(launcher)).isNull());
    addFile(PathBytes(launcher));
    showProperties([](TFileForm* f) {
        QCOMPARE(f->AppLabel->text(), QString("Unregistered"));
        QCOMPARE(f->AppImage->pixmap().toImage(), f->DefaultImage->pixmap().toImage());
        QCOMPARE(f->OpenAppLabel->text(), QString("Absent"));
        QVERIFY(f->OpenAppImage->pixmap().isNull());
    });
}

void TestFreedesktop::quickViewOverTheSessionBus()
{
    // Declared first and so destroyed last: the guard drops the previewer's connection while the
    // daemon is still running.
    PrivateBus daemon;
    const QByteArray address = daemon.address();
    if (address.isEmpty())
        QSKIP("no dbus-daemon to run a private session bus");
    const auto stop = qScopeGuard([] { QDBusConnection::disconnectFromBus("qly-previewer"); });
    FakePreviewer previewer;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), "qly-previewer");
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject("/org/gnome/NautilusPreviewer", &previewer, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService("org.gnome.NautilusPreviewer"));
    // Set only after the name is registered, so that the program finds the previewer there as soon
    // as it looks.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    RealApp real;
    const std::string path = PathBytes(real.app.dir()) + "/-a $(b) 'c'\n\xff.qlytest";
    writeBytesFile(path);
    addFile(path);
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    // The window is active and has an id, so the parent of 0 checked below is a decision about the
    // platform and not the lack of a window.
    QVERIFY(MainForm->windowHandle()->winId() != 0);
    AppFixture::trigger("IDM_QuickView");
    QTRY_COMPARE_WITH_TIMEOUT(previewer.uris.size(), 1, 10000);
    const QString uri = previewer.uris.first();
    QVERIFY2(uri.startsWith("file:///"), qPrintable(uri));
    QCOMPARE(QByteArray::fromPercentEncoding(uri.mid(7).toLatin1()), QByteArray::fromStdString(path));
    // Only an X11 window has an id another program can use; the focused
    // window's id on any other platform would name no window, or the wrong one.
    QVERIFY(QGuiApplication::platformName() != "xcb");
    QCOMPARE(previewer.parents, QList<int>{0});
    // The previewer on the bus is asked first; the one on PATH is not started.
    QVERIFY(nothingStarted());
}

// A session bus that takes the connection and then answers nothing (its
// daemon stopped for a while): the window goes on handling its events, and
// Quick View gives up on the bus and uses the previewer program on PATH.
void TestFreedesktop::quickViewNeverWaitsOnTheBus()
{
    PrivateBus daemon;
    const QByteArray address = daemon.address();
    if (address.isEmpty())
        QSKIP("no dbus-daemon to run a private session bus");
    const pid_t pid = daemon.pid();
    // A stopped daemon still has its listening socket, so connecting succeeds while no request
    // gets an answer. The address was checked first, which also means that pid is a real process.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    std::thread resume([pid] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ::kill(pid, SIGCONT);
    });
    // Declared after the daemon, so it runs before the daemon's destructor: a stopped process does
    // not act on the request to terminate until it is continued, and the thread has to be joined
    // before it is destroyed.
    const auto join = qScopeGuard([&] { resume.join(); });
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // Optional, so that the whole program can be taken down in the middle of the test, further
    // below.
    std::optional<RealApp> real(std::in_place);
    const std::string path = PathBytes(real->app.dir()) + "/seen.qlytest";
    writeBytesFile(path);
    addFile(path);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    // Keeps the longest gap between two ticks. With the loop free the gaps are about 10 ms; if a
    // tick came only after the bus resumed, 3000 ms later, longest would be 3000 and miss the
    // limit of 500.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    // Starts the first gap here, so that the time spent setting up is not counted.
    last = clock.elapsed();
    AppFixture::trigger("IDM_QuickView");
    QCOMPARE(takeRecord(), (QList<QByteArray>{"sushi", QByteArray::fromStdString(path)}));
    tick.stop();
    QVERIFY2(longest < 500, qPrintable(QString("the window handled no event for %1 ms").arg(longest)));
    QCOMPARE(AppFixture::takeMessages(), QStringList());

    // The window closed while the look-up waits: the answer finds no one to tell.
    AppFixture::trigger("IDM_QuickView");
    // Destroys the window right after the request. The previewer must still be started with the
    // same path, which the test holds as its own string.
    real.reset();
    QCOMPARE(takeRecord(), (QList<QByteArray>{"sushi", QByteArray::fromStdString(path)}));
    // Lets events that are still queued run now, so that one meant for the closed window would
    // show up within this test.
    QTest::qWait(50);
}

// The file manager on the bus selects the file; with none there, the
// default application for folders opens the file's folder.
void TestFreedesktop::showInFolder()
{
    RealApp real;
    const std::string folder = PathBytes(real.app.dir()) + "/a 'b' $(c)";
    QVERIFY(::mkdir(folder.c_str(), 0700) == 0);
    const std::string path = folder + "/c d.qlytest";
    writeBytesFile(path);
    addFile(path);

    AppFixture::trigger("IDM_FShowFolder");
    // No bus is set yet, so the fallback is used: it receives the folder and not the file, as one
    // argument in spite of the blanks and quotes.
    QCOMPARE(takeRecord(), (QList<QByteArray>{recorderName(), "files", QByteArray::fromStdString(folder)}));
    QCOMPARE(AppFixture::takeMessages(), QStringList());

    PrivateBus daemon;
    const QByteArray address = daemon.address();
    if (address.isEmpty())
        QSKIP("no dbus-daemon to run a private session bus");
    const auto stop = qScopeGuard([] { QDBusConnection::disconnectFromBus("qly-filemanager"); });
    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), "qly-filemanager");
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService("org.freedesktop.FileManager1"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    AppFixture::trigger("IDM_FShowFolder");
    QTRY_COMPARE_WITH_TIMEOUT(manager.uris.size(), 1, 10000);
    const QString uri = manager.uris.first();
    QVERIFY2(uri.startsWith("file:///"), qPrintable(uri));
    QCOMPARE(QByteArray::fromPercentEncoding(uri.mid(7).toLatin1()), QByteArray::fromStdString(path));
    // The bus answered, so the default application for folders must not be opened as well.
    QVERIFY(nothingStarted());
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

int main(int argc, char** argv)
{
    // Outlives the application object declared below, so the icons and entries are still there
    // while that is being destroyed.
    QTemporaryDir desktop;
    if (!desktop.isValid())
        qFatal("no temporary directory");
    g_desktop = &desktop;
    buildDesktop();
    // Read when the application object is created, so it has to be set before that; the tests then
    // run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TApplication app(argc, argv);
    // A desktop's platform theme names the icon theme and where themes live; the offscreen one names none.
    QIcon::setThemeSearchPaths({desktopPath("sys/icons")});
    QIcon::setThemeName("hicolor");
    TestFreedesktop tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_freedesktop.moc"
