// A second process for the recovery tests and the kill loop: the program's
// windows, offscreen, in a working directory of the caller's, driven by the
// words of its command line, one after the other:
//
//   as NAME        (first) keep the state of the program named NAME: the test's
//   open NAME      open the catalog NAME
//   change TEXT    add a top-level folder TEXT, as Add folder does
//   copy           wait until the copy the change schedules is written
//   copynow        write the copy at once, as the end of a session does
//   save           File, Save
//   killat N       die by SIGKILL at the Nth step of a file write from here on (0 first)
//   full           from here on every block written to the recovery directory fails with ENOSPC
//   say TEXT       print TEXT on stdout
//   wait           run until a signal ends the run, as the program does
//   loop LOG N     N rounds of: a change, then at random a copy (a quarter),
//                  a copy at once (a quarter) or a save; each write is announced
//                  on stdout ("writing G") as it starts, and once it is safe on
//                  disk LOG is appended "copied G" or "saved G" (G counts the
//                  changes) before the next step
//   check NAME     after the start-up's own offer (answered Yes): prints
//                  "recovered G" (or "recovered none"), "catalog G" for the
//                  catalog NAME on disk (or "catalog unreadable"), G being the
//                  last of the loop's changes each holds, and "unoffered N",
//                  the files the start left in the recovery directory besides
//                  the copy it took
//
// Once its words are done it prints "done S", S being the write steps seen
// since killat, and ends as the program does, with its exit status.
#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/SessionEnd.h"
#include "mainwin/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/Recovery.h"
#include "catalog/SafeReplace.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "support/FakeShell.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<long> g_steps{0};
long g_killAt = -1;
std::string g_full; // the directory whose disk plays full

void change(const QString& text)
{
    MainForm->Record(MainForm->Editor.AddFolder(MainForm->Tree.Root(), true, ShortString(text.toStdString()),
                                                ShortString("")));
}

bool waitForCopy()
{
    bool ok = false;
    QEventLoop loop;
    QObject::connect(DocumentRecovery::instance(), &DocumentRecovery::copyWritten, &loop, [&](bool written) {
        ok = written;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

// The last change of the loop a tree holds; 0 for none.
int lastChange(CatalogTree& tree)
{
    int last = 0;
    for (int r = 0; r < tree.Root().ChildCount(); ++r) {
        const std::string_view text = tree.Root().Child(r)->Text().view();
        if (text.starts_with("change "))
            last = std::max(last, std::atoi(std::string(text.substr(7)).c_str()));
    }
    return last;
}

void check(const QString& name)
{
    if (Modified)
        std::printf("recovered %d\n", lastChange(MainForm->Tree));
    else
        std::printf("recovered none\n");
    CatalogTree onDisk;
    if (ReadCatalog(name.toStdString(), onDisk).ok())
        std::printf("catalog %d\n", lastChange(onDisk));
    else
        std::printf("catalog unreadable\n");
    const QString taken = QFileInfo(DocumentRecovery::instance()->copyPath()).completeBaseName();
    int unoffered = 0;
    for (const QString& f : QDir(DocumentRecovery::directory()).entryList(QDir::Files | QDir::Hidden))
        if (taken.isEmpty() || !f.startsWith(taken + QLatin1Char('.')))
            ++unoffered;
    std::printf("unoffered %d\n", unoffered);
}

// Appended and synced, so that what it says is on disk before the next step.
void log(const QString& file, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        std::exit(4);
    const QByteArray bytes = line + '\n';
    if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
        std::exit(4);
    ::close(fd);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TApplication app(argc, argv);
    if (argc < 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1])))
        return 2;
    int first = 2;
    if (argc > 3 && std::string(argv[2]) == "as") {
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[3]));
        first = 4;
    }
    FakeShell shell;
    SetShell(&shell);
    MsgBoxScript::setScripted(true);
    ReplaceFault = [](const ReplaceFaultPoint& at) {
        if (g_killAt >= 0 && g_steps++ == g_killAt)
            ::kill(::getpid(), SIGKILL);
        return at.step == ReplaceStep::Write && !g_full.empty() && at.target.starts_with(g_full) ? ENOSPC : 0;
    };
    EndOnSignalsAndLogout();
    CreateWindows();
    MainForm->show();
    int status = 0;
    int word0 = first;
    for (int i = first; i < argc && status == 0; ++i) {
        word0 = i;
        const QString word = QString::fromLocal8Bit(argv[i]);
        const QString arg = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (word == QLatin1String("open")) {
            ++i;
            if (!OpenForm->OpenFile(arg.toStdString(), QDir::current().absoluteFilePath(arg).toStdString()))
                status = 3;
        } else if (word == QLatin1String("change")) {
            ++i;
            change(arg);
        } else if (word == QLatin1String("copy")) {
            if (!waitForCopy())
                status = 3;
        } else if (word == QLatin1String("copynow")) {
            if (!DocumentRecovery::instance()->writeNow())
                status = 3;
        } else if (word == QLatin1String("save")) {
            if (!SaveForm->SaveFile())
                status = 3;
        } else if (word == QLatin1String("killat")) {
            ++i;
            g_steps = 0;
            g_killAt = arg.toLong();
        } else if (word == QLatin1String("check")) {
            ++i;
            check(arg);
        } else if (word == QLatin1String("full")) {
            g_full = QFile::encodeName(DocumentRecovery::directory()).toStdString() + '/';
        } else if (word == QLatin1String("say")) {
            ++i;
            std::printf("%s\n", qPrintable(arg));
            std::fflush(stdout);
        } else if (word == QLatin1String("wait")) {
            app.exec();
        } else if (word == QLatin1String("loop")) {
            const QString logFile = arg;
            const int rounds = i + 2 < argc ? std::atoi(argv[i + 2]) : 0;
            i += 2;
            std::mt19937 random(std::random_device{}());
            for (int g = 1; g <= rounds && status == 0; ++g) {
                change(QStringLiteral("change %1").arg(g));
                const unsigned what = random() % 4;
                std::printf("writing %d\n", g);
                std::fflush(stdout);
                switch (what) {
                case 0:
                    if (!waitForCopy())
                        status = 3;
                    else
                        log(logFile, "copied " + QByteArray::number(g));
                    break;
                case 1:
                    if (!DocumentRecovery::instance()->writeNow())
                        status = 3;
                    else
                        log(logFile, "copied " + QByteArray::number(g));
                    break;
                default:
                    if (!SaveForm->SaveFile())
                        status = 3;
                    else
                        log(logFile, "saved " + QByteArray::number(g));
                }
            }
        } else {
            status = 2;
        }
    }
    if (status)
        std::fprintf(stderr, "recoverychild: %s failed\n", argv[word0]);
    std::printf("done %ld\n", g_steps.load());
    std::fflush(stdout);
    g_killAt = -1; // the end's own writes are not the words'
    DestroyWindows();
    SetShell(nullptr);
    return status ? status : SessionExitStatus();
}
