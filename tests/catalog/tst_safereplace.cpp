// How the three writers (catalog, options, report) replace their files: in
// place behind a backup where no new file can be made or the file has other
// names, the backup put back on a failure or at the next start, special
// names, what a replaced file keeps, and temporary files a killed write left.
#include "catalog/CatalogFile.h"
#include "catalog/SafeReplace.h"
#include "report/ReportText.h"
#include "settings/OptionsRecord.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Runs real writes in a temporary directory and judges them by what is on disk afterwards: bytes,
// inode, mode and directory listings. write() sends a Writer to its function and expected()
// encodes the same fixed inputs, so the two must agree byte for byte. Tests steer a write through
// the global hook ReplaceFault, which is asked at named steps and answers 0 to go on or an errno
// to fail there; it may also throw or end the process. The hook must be set before the write and
// cleared before any later call that should run undisturbed. Forked children play the writer that
// is killed, still running or without rights.
enum class Writer { Catalog, Options, Report };

// A fixed time, since the report written and the report expected are made by separate calls and
// would differ if each took the clock.
const char* const When = "12/21/05 3:04:05 PM";

// Enough items for several blocks of the catalog writer.
CatalogTree& sampleTree()
{
    // Built on first use and then shared by all rows, so writes and expectations see one and the
    // same tree.
    static const std::unique_ptr<CatalogTree> tree = [] {
        auto t = std::make_unique<CatalogTree>();
        for (int i = 0; i < 5000; ++i)
            t->AddChild(0, "item " + std::to_string(i), TNodeData{"a description", 1, "/home/u/file" + std::to_string(i)});
        return t;
    }();
    return *tree;
}

const TOptionsRecord Options{1, "thunar", 0, "new.qly"};

QByteArray expected(Writer w)
{
    switch (w) {
    case Writer::Catalog:
        return QByteArray::fromStdString(EncodeCatalog(sampleTree()));
    case Writer::Options:
        return QByteArray::fromStdString(serializeOptionsRecord(Options));
    case Writer::Report:
        return QByteArray::fromStdString(ReportText(sampleTree(), "cat.qly", When, ReportOptions{}));
    }
    return {};
}

ReplaceResult write(Writer w, const QString& path, const QString& state = QString())
{
    const std::string name = QFile::encodeName(path).toStdString();
    const std::string stateDir = QFile::encodeName(state).toStdString();
    switch (w) {
    case Writer::Catalog:
        return WriteCatalog(sampleTree(), name, stateDir);
    case Writer::Options:
        return writeOptionsFile(Options, name, stateDir);
    case Writer::Report:
        return WriteReportFile(name, sampleTree(), "cat.qly", When, ReportOptions{}, stateDir);
    }
    return {};
}

const char* targetName(Writer w)
{
    return w == Writer::Catalog ? "cat.qly" : w == Writer::Options ? "options.dat" : "report.txt";
}

// The caller must have added a single Writer column before this, since each row streams just one
// value.
void addWriterRows(const char* what)
{
    for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report})
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(targetName(w)), QLatin1String(what)))) << w;
}

// Each writer twice, with the flag set and not.
void addWriterFlagRows(const char* flag, const char* whenSet, const char* whenNot)
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>(flag);
    for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report}) {
        const QString name = QLatin1String(targetName(w)) + QStringLiteral(": ");
        QTest::newRow(qPrintable(name + QLatin1String(whenSet))) << w << true;
        QTest::newRow(qPrintable(name + QLatin1String(whenNot))) << w << false;
    }
}

// Uses lstat, so a symbolic link is described itself and not what it leads to. If the call fails,
// the zeroed struct comes back, and its mode passes none of the file type checks.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Longer than any new content, so that a file not cut back to size shows.
const QByteArray OldBytes = QByteArray(200000, 'o') + "old end";

// A negative error means that the step throws bad_alloc instead of returning an errno. writeNumber
// counts from 0 and matters only for the Write step; other steps fail whatever it is.
void failAt(ReplaceStep step, int error, int writeNumber = 0)
{
    // Captured by value, because the hook is called long after failAt has returned.
    ReplaceFault = [=](const ReplaceFaultPoint& at) {
        if (at.step != step || (step == ReplaceStep::Write && at.writeNumber != writeNumber))
            return 0;
        if (error < 0)
            throw std::bad_alloc();
        return error;
    };
}

// Runs f in a child process that ends at the given step as if killed there,
// with no file to be made beside the target when refuseBeside; false if it
// did not end there.
bool killedAt(ReplaceStep step, int writeNumber, bool refuseBeside, const std::function<void()>& f)
{
    // The child has its own copy of the memory, so the hook set there leaves the parent's
    // untouched.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ReplaceFault = [=](const ReplaceFaultPoint& at) {
            // _exit runs no destructors and no exit handlers, so nothing in the program can tidy
            // up, while the kernel still closes the descriptors and so drops their locks, as after
            // a real kill.
            if (at.step == step && (step != ReplaceStep::Write || at.writeNumber == writeNumber))
                ::_exit(9);
            // Refusing the temporary file is what drives the writer to write in place.
            return refuseBeside && at.step == ReplaceStep::CreateTemporary ? EACCES : 0;
        };
        f();
        ::_exit(0);
    }
    int status = 0;
    // Status 9 is only the mark left by the hook. A child that finished f exits with 0, and one
    // that crashed has not exited normally; both give false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 9;
}

// What f returns, run in a child process as the given user; -1 when that
// cannot be done here.
int asUser(uid_t user, const std::function<int()>& f)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The extra groups go first, then the group, then the user.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(255);
        ::_exit(std::min(f(), 254));
    }
    int status = 0;
    // 255 is kept for a failed switch of user, which is why the child caps the result of f at 254.
    // An exit status has just eight bits, so larger values could not come through anyway.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// A write in a child process that stops at a step until it is let go on.
class PausedWrite {
public:
    PausedWrite(ReplaceStep step, const std::function<bool()>& write)
    {
        if (::pipe(m_toParent) != 0 || ::pipe(m_toChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ReplaceFault = [&](const ReplaceFaultPoint& at) {
                if (at.step == step) {
                    char c = 1;
                    if (::write(m_toParent[1], &c, 1) != 1 || ::read(m_toChild[0], &c, 1) != 1)
                        ::_exit(2);
                }
                return 0;
            };
            ::_exit(write() ? 0 : 1);
        }
    }
    ~PausedWrite()
    {
        finish();
        for (int fd : {m_toParent[0], m_toParent[1], m_toChild[0], m_toChild[1]})
            if (fd >= 0)
                ::close(fd);
    }
    PausedWrite(const PausedWrite&) = delete;
    PausedWrite& operator=(const PausedWrite&) = delete;

    // Whether the child got to its step.
    bool paused()
    {
        char c = 0;
        return m_pid > 0 && ::read(m_toParent[0], &c, 1) == 1;
    }
    // Lets it go on; whether it then wrote its file.
    bool finish()
    {
        if (m_pid <= 0)
            return false;
        char c = 0;
        [[maybe_unused]] const ssize_t sent = ::write(m_toChild[1], &c, 1);
        int status = 0;
        const bool ended = ::waitpid(std::exchange(m_pid, -1), &status, 0) > 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int m_toParent[2] = {-1, -1}, m_toChild[2] = {-1, -1};
    pid_t m_pid = -1;
};

QStringList temporariesIn(const QString& dir)
{
    QStringList out;
    for (const QString& name : entries(dir))
        if (name.startsWith(QLatin1String(".quillery-")) && name.endsWith(QLatin1String(".tmp")))
            out << name;
    return out;
}

} // namespace

// QTest columns carry their values in QVariant, which needs these types declared, and the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(ReplaceStep)

class TestSafeReplace : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Runs after every row, also when a failed check returned early. Some hooks hold references to
    // locals of their test, so none may outlive it.
    void cleanup() { ReplaceFault = {}; }

    void writtenInPlace_data();
    void writtenInPlace();
    void failedInPlaceWritePutsBack_data();
    void failedInPlaceWritePutsBack();
    void killedWriteRestoredAtNextStart_data();
    void killedWriteRestoredAtNextStart();
    void killedBeforeASystemCrash_data();
    void killedBeforeASystemCrash();
    void runningWriteLeftAlone();
    void temporaryLeftAtRename_data();
    void temporaryLeftAtRename();
    void replacedSinceKeptAside();
    void specialNames_data();
    void specialNames();
    void keepsOwnerModeAndAttributes_data();
    void keepsOwnerModeAndAttributes();
    void staleTemporaries_data();
    void staleTemporaries();
    void newFileUnnamedOrLocked_data();
    void newFileUnnamedOrLocked();
    void replacedFileLetGo_data();
    void replacedFileLetGo();
    void writeBehind_data();
    void writeBehind();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;   // where the targets are
    QString m_state; // the state directory
};

// Every row gets a new directory, and assigning m_tmp deletes the one before. The state directory
// is only named here, not made, so a write normally starts without it.
void TestSafeReplace::init()
{
    ReplaceFault = {};
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->filePath(QStringLiteral("work"));
    m_state = m_tmp->filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkdir(m_dir));
}

void TestSafeReplace::writtenInPlace_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("how");
    // Three ways for each of three writers make nine rows.
    for (const char* how : {"directory without write permission (injected)", "directory without write permission",
                            "a second hard link"}) {
        for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(targetName(w)), QLatin1String(how))))
                << w << QString::fromLatin1(how);
    }
}

// The file itself is written: same inode, every name sees the new bytes,
// nothing left behind, the backup gone.
void TestSafeReplace::writtenInPlace()
{
    QFETCH(Writer, writer);
    QFETCH(QString, how);
    // Root writes into any directory: the real row then runs as nobody.
    const bool real = how == QLatin1String("directory without write permission");
    const bool asNobody = real && ::geteuid() == 0;
    if (asNobody) {
        // QTemporaryDir is open to its owner alone. 0711 lets the other user pass through to the
        // work directory without listing, and the state directory is made beforehand with 0777
        // because that user could not create it.
        QCOMPARE(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0711), 0);
        QVERIFY(QDir().mkdir(m_state));
        QCOMPARE(::chmod(QFile::encodeName(m_state).constData(), 0777), 0);
    }
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    const QString other = m_tmp->filePath(QStringLiteral("other name"));
    QVERIFY(writeFile(target, OldBytes));
    // The last 6 lets the unprivileged user write the file although root owns it. The mode is also
    // an unusual one, so a file made anew with default rights would show.
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0646), 0);
    const bool linked = how.contains(QLatin1String("hard link"));
    // The second name is outside the work directory, so the listing at the end still expects one
    // entry.
    if (linked)
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    // Done only now, since the target itself could not have been created in a directory with mode
    // 0555.
    if (real)
        QCOMPARE(::chmod(QFile::encodeName(m_dir).constData(), 0555), 0);
    if (how.contains(QLatin1String("injected")))
        failAt(ReplaceStep::CreateTemporary, EACCES);
    const struct stat before = statOf(target);

    ReplaceResult r;
    if (asNobody) {
        // Only an exit status comes back from the child, so the result is reduced to its errno and
        // rebuilt below. 65534 is the customary number of the user nobody.
        const int error = asUser(65534, [&] { return write(writer, target, m_state).error; });
        if (error < 0)
            QSKIP("cannot act as an ordinary user here");
        r = error ? ReplaceResult::failure(error) : ReplaceResult{};
    } else {
        r = write(writer, target, m_state);
    }
    ::chmod(QFile::encodeName(m_dir).constData(), 0755);
    QVERIFY2(r.ok(), r.reason.c_str());
    QCOMPARE(readAll(target), expected(writer));
    const struct stat after = statOf(target);
    // An equal inode proves that the file was written and not replaced by a rename.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(0646));
    if (linked)
        QCOMPARE(readAll(other), expected(writer));
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
    QCOMPARE(entries(m_state), QStringList{});
}

void TestSafeReplace::failedInPlaceWritePutsBack_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<ReplaceStep>("step");
    QTest::addColumn<int>("atWrite");
    QTest::addColumn<int>("error"); // -1: out of memory, thrown

    for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report}) {
        const QString name = QLatin1String(targetName(w));
        QTest::newRow(qPrintable(name + QStringLiteral(": full disk at once"))) << w << ReplaceStep::Write << 0 << ENOSPC;
        QTest::newRow(qPrintable(name + QStringLiteral(": sync fails"))) << w << ReplaceStep::Sync << 0 << EIO;
    }
    QTest::newRow("cat.qly: full disk on a later block") << Writer::Catalog << ReplaceStep::Write << 2 << ENOSPC;
    QTest::newRow("cat.qly: out of memory half-way") << Writer::Catalog << ReplaceStep::Write << 1 << -1;
    QTest::newRow("no room for the backup") << Writer::Catalog << ReplaceStep::CreateBackup << 0 << ENOSPC;
    QTest::newRow("the backup not told that all is in") << Writer::Catalog << ReplaceStep::Complete << 0 << EIO;
}

void TestSafeReplace::failedInPlaceWritePutsBack()
{
    QFETCH(Writer, writer);
    QFETCH(ReplaceStep, step);
    QFETCH(int, atWrite);
    QFETCH(int, error);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    const QString other = m_tmp->filePath(QStringLiteral("other name"));
    QVERIFY(writeFile(target, OldBytes));
    // The second name forces a write in place: a rename would leave it with the old content.
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    const struct stat before = statOf(target);
    failAt(step, error, atWrite);

    ReplaceResult r;
    // The exception may leave the writer or be turned into a result inside it. Both end as ENOMEM
    // here, so the checks below hold either way.
    try {
        r = write(writer, target, m_state);
    } catch (const std::bad_alloc&) {
        r = ReplaceResult::failure(ENOMEM);
    }
    QCOMPARE(r.error, error < 0 ? ENOMEM : error);
    QCOMPARE(QString::fromStdString(r.reason), QString::fromLatin1(std::strerror(r.error)));
    QCOMPARE(readAll(target), OldBytes);
    // The old bytes have to return into the same file. Renaming the backup over it would restore
    // the content but cut the tie to the other name.
    QCOMPARE(statOf(target).st_ino, before.st_ino);
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
    QCOMPARE(entries(m_state), QStringList{});
}

void TestSafeReplace::killedWriteRestoredAtNextStart_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<ReplaceStep>("step");
    QTest::addColumn<int>("atWrite");
    QTest::addColumn<bool>("newKept"); // the new bytes were all in: nothing to put back
    for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report}) {
        const QString name = QLatin1String(targetName(w));
        QTest::newRow(qPrintable(name + QStringLiteral(": killed at the first block"))) << w << ReplaceStep::Write << 0 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": killed with all but the first byte in")))
            << w << ReplaceStep::Complete << 0 << false;
        QTest::newRow(qPrintable(name + QStringLiteral(": killed before the sync"))) << w << ReplaceStep::Sync << 0 << true;
        QTest::newRow(qPrintable(name + QStringLiteral(": killed before the backup goes")))
            << w << ReplaceStep::RemoveBackup << 0 << true;
    }
    QTest::newRow("cat.qly: killed half-way") << Writer::Catalog << ReplaceStep::Write << 2 << false;
    QTest::newRow("cat.qly: killed at the last block") << Writer::Catalog << ReplaceStep::Write << 3 << false;
    // A write that fails and whose backup cannot be put back either leaves it too.
    QTest::newRow("cat.qly: failed, the backup not put back") << Writer::Catalog << ReplaceStep::Restore << 0 << false;
}

// Killed at any step of a write in place, the next start has either the old
// bytes, put back and said so once, or the whole new file; never a mix, and
// never the old bytes over a new file that was all written.
void TestSafeReplace::killedWriteRestoredAtNextStart()
{
    QFETCH(Writer, writer);
    QFETCH(ReplaceStep, step);
    QFETCH(int, atWrite);
    QFETCH(bool, newKept);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    QVERIFY(writeFile(target, OldBytes));
    // Relative to the working directory, as the program names its files.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    if (step == ReplaceStep::Restore) {
        ReplaceFault = [](const ReplaceFaultPoint& at) {
            return at.step == ReplaceStep::CreateTemporary ? EACCES : at.step == ReplaceStep::Sync ? EIO
                 : at.step == ReplaceStep::Restore       ? ENOSPC : 0;
        };
        QCOMPARE(write(writer, QLatin1String(targetName(writer)), m_state).error, EIO);
        ReplaceFault = {};
    } else {
        // A write in place (no file can be made beside it), killed at the step.
        QVERIFY(killedAt(step, atWrite, true, [&] { write(writer, QLatin1String(targetName(writer)), m_state); }));
    }
    const QByteArray written = expected(writer);
    if (step == ReplaceStep::Complete)
        QCOMPARE(readAll(target).mid(1, written.size() - 1), written.mid(1));
    QCOMPARE(entries(m_state).size(), 1);

    const std::vector<InterruptedReplace> restored = RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString());
    if (newKept) {
        QCOMPARE(restored.size(), std::size_t(0));
        QCOMPARE(readAll(target), written);
    } else {
        QCOMPARE(restored.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(restored[0].path), QFileInfo(target).absoluteFilePath());
        QCOMPARE(restored[0].error, 0);
        QCOMPARE(readAll(target), OldBytes);
    }
    QCOMPARE(entries(m_state), QStringList{});
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
    // Said once: nothing is left to restore at the start after.
    QVERIFY(RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString()).empty());
}

void TestSafeReplace::killedBeforeASystemCrash_data()
{
    QTest::addColumn<ReplaceStep>("step");
    QTest::addColumn<bool>("newKept");
    QTest::newRow("killed before the sync") << ReplaceStep::Sync << false;
    QTest::newRow("killed once synced") << ReplaceStep::RemoveBackup << true;
}

// A system that went down after the kill may have lost new bytes that were
// only in its cache: a backup made in an earlier boot takes the new file as
// whole only once it was synced.
void TestSafeReplace::killedBeforeASystemCrash()
{
    QFETCH(ReplaceStep, step);
    QFETCH(bool, newKept);
    QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!bootFile.open(QIODevice::ReadOnly))
        QSKIP("the system does not name its boot here");
    const QByteArray boot = bootFile.readAll().trimmed();
    const QString target = QDir(m_dir).filePath(QStringLiteral("cat.qly"));
    QVERIFY(writeFile(target, OldBytes));
    QVERIFY(killedAt(step, 0, true, [&] { write(Writer::Catalog, target, m_state); }));
    const QStringList backups = entries(m_state);
    QCOMPARE(backups.size(), 1);
    const QString backup = QDir(m_state).filePath(backups[0]);
    QByteArray bytes = readAll(backup);
    const qsizetype at = bytes.lastIndexOf(boot);
    QVERIFY(at > OldBytes.size());
    QByteArray otherBoot = boot;
    otherBoot[0] = otherBoot[0] == 'a' ? 'b' : 'a';
    bytes.replace(at, boot.size(), otherBoot);
    QVERIFY(writeFile(backup, bytes));

    const std::vector<InterruptedReplace> restored = RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString());
    QCOMPARE(restored.size(), std::size_t(newKept ? 0 : 1));
    QCOMPARE(readAll(target), newKept ? expected(Writer::Catalog) : OldBytes);
    QCOMPARE(entries(m_state), QStringList{});
}

// Another process still writing in place holds its backup: a start meanwhile
// leaves both alone.
void TestSafeReplace::runningWriteLeftAlone()
{
    const QString target = QDir(m_dir).filePath(QStringLiteral("cat.qly"));
    QVERIFY(writeFile(target, OldBytes));
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(m_tmp->filePath("hard")).constData()), 0);
    PausedWrite writing(ReplaceStep::Sync, [&] { return write(Writer::Catalog, target, m_state).ok(); });
    QVERIFY(writing.paused());
    QCOMPARE(entries(m_state).size(), 1);
    const bool nothing = RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString()).empty();
    const QStringList stateWhileWriting = entries(m_state);
    QVERIFY(writing.finish());
    QVERIFY(nothing);
    QCOMPARE(stateWhileWriting.size(), 1);
    QCOMPARE(readAll(target), expected(Writer::Catalog));
    QCOMPARE(entries(m_state), QStringList{});
}

void TestSafeReplace::temporaryLeftAtRename_data()
{
    addWriterFlagRows("live", "still at the rename", "killed at the rename");
}

// A write killed at its rename leaves its named temporary file: the clean-up
// of a start removes it, but not the one of a write still going on.
void TestSafeReplace::temporaryLeftAtRename()
{
    QFETCH(Writer, writer);
    QFETCH(bool, live);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    const std::string name = QFile::encodeName(target).toStdString();
    QVERIFY(writeFile(target, OldBytes));
    if (!live) {
        QVERIFY(killedAt(ReplaceStep::Rename, 0, false, [&] { write(writer, target, m_state); }));
        QCOMPARE(temporariesIn(m_dir).size(), 1);
        RemoveStaleTemporaries(name);
        QCOMPARE(readAll(target), OldBytes);
    } else {
        PausedWrite writing(ReplaceStep::Rename, [&] { return write(writer, target, m_state).ok(); });
        QVERIFY(writing.paused());
        RemoveStaleTemporaries(name);
        const QStringList whileWriting = temporariesIn(m_dir);
        QVERIFY(writing.finish());
        QCOMPARE(whileWriting.size(), 1);
        QCOMPARE(readAll(target), expected(writer));
    }
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
}

// A file replaced by another after the kill is not overwritten with old
// bytes; the backup is kept aside and reported once.
void TestSafeReplace::replacedSinceKeptAside()
{
    const QString target = QDir(m_dir).filePath(QStringLiteral("report.txt"));
    QVERIFY(writeFile(target, OldBytes));
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(m_tmp->filePath("hard")).constData()), 0);
    QVERIFY(killedAt(ReplaceStep::Sync, 0, false, [&] { write(Writer::Report, target, m_state); }));
    QVERIFY(QFile::remove(target));
    QVERIFY(writeFile(target, "the user's own new file"));

    const std::vector<InterruptedReplace> found = RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString());
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(found[0].error != 0);
    QCOMPARE(readAll(target), QByteArray("the user's own new file"));
    QVERIFY(readAll(QFile::decodeName(QByteArray::fromStdString(found[0].keptIn))).contains(OldBytes));
    QVERIFY(RestoreInterruptedReplaces(QFile::encodeName(m_state).toStdString()).empty());
}

// Only the report may write into special files. Opening a FIFO for writing without waiting gives
// ENXIO when it has no reader, and /dev/null takes everything, hence 0. The catalog and the
// options refuse all three special kinds with EINVAL.
void TestSafeReplace::specialNames_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    for (Writer w : {Writer::Catalog, Writer::Options, Writer::Report}) {
        const QString name = QLatin1String(targetName(w));
        QTest::newRow(qPrintable(name + QStringLiteral(": a dangling link"))) << w << QStringLiteral("dangling") << 0;
        // The report writes into a pipe that has a reader; nobody reads this one.
        QTest::newRow(qPrintable(name + QStringLiteral(": a FIFO"))) << w << QStringLiteral("fifo")
                                                                    << (w == Writer::Report ? ENXIO : EINVAL);
        QTest::newRow(qPrintable(name + QStringLiteral(": a link to a FIFO")))
            << w << QStringLiteral("link to fifo") << (w == Writer::Report ? ENXIO : EINVAL);
        QTest::newRow(qPrintable(name + QStringLiteral(": a link to a device")))
            << w << QStringLiteral("link to device") << (w == Writer::Report ? 0 : EINVAL);
    }
}

void TestSafeReplace::specialNames()
{
    QFETCH(Writer, writer);
    QFETCH(QString, kind);
    QFETCH(int, error);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    const QByteArray t = QFile::encodeName(target);
    const QString fifo = QDir(m_dir).filePath(QStringLiteral("pipe"));
    if (kind == QLatin1String("dangling")) {
        QVERIFY(QDir(m_dir).mkdir(QStringLiteral("sub")));
        // The link is relative to its own directory. sub exists but named.file does not, so the
        // write has to create the file there and leave the link alone.
        QCOMPARE(::symlink("sub/named.file", t.constData()), 0);
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(t.constData(), 0644), 0);
    } else if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QCOMPARE(::symlink("pipe", t.constData()), 0);
    } else {
        QCOMPARE(::symlink("/dev/null", t.constData()), 0);
    }
    // Listed after the setup and compared at the end, so a temporary file left behind by a refused
    // write shows too.
    const QStringList before = entries(m_dir);

    const ReplaceResult r = write(writer, target, m_state);
    QCOMPARE(r.error, error);
    if (kind == QLatin1String("dangling")) {
        QVERIFY(S_ISLNK(statOf(target).st_mode));
        QCOMPARE(readAll(QDir(m_dir).filePath(QStringLiteral("sub/named.file"))), expected(writer));
        QCOMPARE(entries(m_dir), before);
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(S_ISFIFO(statOf(target).st_mode));
    } else if (kind == QLatin1String("link to fifo")) {
        QVERIFY(S_ISLNK(statOf(target).st_mode));
        QVERIFY(S_ISFIFO(statOf(fifo).st_mode));
    } else {
        QVERIFY(S_ISLNK(statOf(target).st_mode));
        // A rename onto the end of the link would, when run as root, turn the device into an
        // ordinary file.
        QVERIFY(S_ISCHR(statOf(QStringLiteral("/dev/null")).st_mode));
    }
    QCOMPARE(entries(m_dir), before);
}

void TestSafeReplace::keepsOwnerModeAndAttributes_data()
{
    QTest::addColumn<Writer>("writer");
    addWriterRows("replaced");
}

void TestSafeReplace::keepsOwnerModeAndAttributes()
{
    QFETCH(Writer, writer);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    const QByteArray t = QFile::encodeName(target);
    QVERIFY(writeFile(target, OldBytes));
    // The value is stored as four bytes without a terminator. Not every file system takes user
    // attributes, so a refusal skips the row.
    if (::setxattr(t.constData(), "user.quillery.note", "kept", 4, 0) != 0)
        QSKIP("the file system takes no user attributes here");
    const bool root = ::geteuid() == 0;
    // Only root may give a file away. The numbers differ from root's own, so a new file that just
    // kept its creator's ids would fail the comparison.
    if (root)
        QCOMPARE(::chown(t.constData(), 4321, 4322), 0);
    QCOMPARE(::chmod(t.constData(), 0604), 0);
    const struct stat before = statOf(target);

    const ReplaceResult r = write(writer, target, m_state);
    QVERIFY2(r.ok(), r.reason.c_str());
    QCOMPARE(readAll(target), expected(writer));
    const struct stat after = statOf(target);
    QVERIFY(after.st_ino != before.st_ino); // a new file, not written in place
    QCOMPARE(after.st_mode & 07777, mode_t(0604));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Zeroed and longer than the value, so the four bytes read are followed by a terminator for
    // the QByteArray below.
    char value[16] = {};
    QCOMPARE(::getxattr(t.constData(), "user.quillery.note", value, sizeof value), ssize_t(4));
    QCOMPARE(QByteArray(value), QByteArray("kept"));
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
}

void TestSafeReplace::staleTemporaries_data()
{
    QTest::addColumn<Writer>("writer");
    addWriterRows("a write");
}

// Temporary files of the program's naming that no writer holds are what a
// killed write left: the next write beside them removes them.
void TestSafeReplace::staleTemporaries()
{
    QFETCH(Writer, writer);
    const QDir dir(m_dir);
    // These names have ten lower-case letters or digits between .quillery- and .tmp, and so does
    // the held one.
    const QStringList stale{QStringLiteral(".quillery-0a1b2c3d4e.tmp"), QStringLiteral(".quillery-zzzzzzzzzz.tmp")};
    // How the options writer named its temporary files before.
    const QString legacy = QStringLiteral(".options.dat.tmp-ab12cd34");
    const QString held = QStringLiteral(".quillery-heldheld00.tmp");
    // Near misses that must survive: too short a middle part, capitals, something after .tmp, and
    // the older pattern with another file's name and capitals.
    const QStringList others{QStringLiteral(".quillery-notes.tmp"), QStringLiteral(".quillery-ABCDEFGHIJ.tmp"),
                             QStringLiteral(".quillery-0a1b2c3d4e.tmp.keep"), QStringLiteral(".report.txt.tmp-AB12CD34")};
    for (const QString& name : stale + others + QStringList{legacy, held})
        QVERIFY(writeFile(dir.filePath(name), "left over"));
    const int holder = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    const auto release = qScopeGuard([holder] { ::close(holder); });
    // A flock belongs to the opening, not to the process. The writer opens the file again and so
    // meets this lock as if another program held it.
    QCOMPARE(::flock(holder, LOCK_EX), 0);

    const ReplaceResult r = write(writer, dir.filePath(QLatin1String(targetName(writer))), m_state);
    QVERIFY2(r.ok(), r.reason.c_str());
    QStringList left = others + QStringList{held, QLatin1String(targetName(writer))};
    // Only the options writer clears up after its own older naming; the other two leave that file
    // where it is.
    if (writer != Writer::Options)
        left << legacy;
    left.sort();
    QCOMPARE(entries(m_dir), left);
}

void TestSafeReplace::newFileUnnamedOrLocked_data()
{
    // Whether the file system makes unnamed files.
    addWriterFlagRows("unnamedFiles", "unnamed files", "no unnamed files");
}

// While the new bytes are written, the new file has no name where the file
// system allows it, or else a temporary one that the writer holds locked; it
// is named just before the rename, still locked.
void TestSafeReplace::newFileUnnamedOrLocked()
{
    QFETCH(Writer, writer);
    QFETCH(bool, unnamedFiles);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    QVERIFY(writeFile(target, OldBytes));
    // What the directory holds besides the target, each with whether a writer holds it.
    auto temporaries = [this, writer] {
        QStringList out;
        for (const QString& name : entries(m_dir)) {
            if (name == QLatin1String(targetName(writer)))
                continue;
            const int fd = ::open(QFile::encodeName(QDir(m_dir).filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
            // The file was opened anew, so the attempt collides with the writer's lock even within
            // this process. LOCK_NB makes it fail at once instead of waiting for a writer that is
            // itself waiting for this hook.
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (fd >= 0)
                ::close(fd);
            // The changing middle part of a temporary name is replaced by a fixed word so that
            // lists can be compared. Any other name appears as it is and would make the comparison
            // fail.
            out << (name.startsWith(QLatin1String(".quillery-")) && name.endsWith(QLatin1String(".tmp")) ? "temporary" : name) +
                       QLatin1String(held ? " held" : " free");
        }
        return out;
    };
    QStringList whileWriting, beforeRename;
    ReplaceFault = [&](const ReplaceFaultPoint& at) {
        // Pretends that the file system knows no unnamed files, so the writer has to fall back to
        // a named one.
        if (at.step == ReplaceStep::CreateUnnamed && !unnamedFiles)
            return EOPNOTSUPP;
        // At the sync the bytes are written but the rename is still to come, so this shows what
        // others could see during the write.
        if (at.step == ReplaceStep::Sync)
            whileWriting = temporaries();
        if (at.step == ReplaceStep::Rename)
            beforeRename = temporaries();
        return 0;
    };
    const ReplaceResult r = write(writer, target, m_state);
    QVERIFY2(r.ok(), r.reason.c_str());
    QCOMPARE(whileWriting, unnamedFiles ? QStringList{} : QStringList{QStringLiteral("temporary held")});
    QCOMPARE(beforeRename, QStringList{QStringLiteral("temporary held")});
    QCOMPARE(readAll(target), expected(writer));
    QCOMPARE(entries(m_dir), QStringList{QLatin1String(targetName(writer))});
}

void TestSafeReplace::replacedFileLetGo_data()
{
    QTest::addColumn<Writer>("writer");
    addWriterRows("a file replaced");
}

// The file replaced is let go of soon after, off the writer's way, so that
// the disk gets its space back.
void TestSafeReplace::replacedFileLetGo()
{
    QFETCH(Writer, writer);
    const QString target = QDir(m_dir).filePath(QLatin1String(targetName(writer)));
    QVERIFY(writeFile(target, OldBytes));
    // Device and inode together identify the old file even after its name has gone to the new one.
    const struct stat old = statOf(target);
    // Whether a descriptor of this process still leads to the old file.
    auto held = [&] {
        // The entries are links to the open files. One that leads to a deleted file looks broken,
        // and QDir lists broken links only with the System filter; stat on it still reaches the
        // open file.
        for (QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files); fds.hasNext();) {
            struct stat st {};
            if (::stat(QFile::encodeName(fds.next()).constData(), &st) == 0 && st.st_dev == old.st_dev &&
                st.st_ino == old.st_ino)
                return true;
        }
        return false;
    };
    const ReplaceResult r = write(writer, target, m_state);
    QVERIFY2(r.ok(), r.reason.c_str());
    QVERIFY(statOf(target).st_ino != old.st_ino);
    QCOMPARE(readAll(target), expected(writer));
    QElapsedTimer waited;
    waited.start();
    // The release happens some time after the write has returned, so it is polled every 5 ms for
    // up to ten seconds. The check below then tells success from a timeout.
    while (held() && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(!held());
}

void TestSafeReplace::writeBehind_data()
{
    QTest::addColumn<ReplaceStep>("step"); // the step made to fail, or Restore for none
    QTest::addColumn<int>("error");
    QTest::newRow("written") << ReplaceStep::Restore << 0;
    QTest::newRow("no thread to write with") << ReplaceStep::StartWriter << EAGAIN;
    QTest::newRow("full disk part-way") << ReplaceStep::Write << ENOSPC;
}

// Written on a thread of its own, block after block in order; a thread that
// cannot be started or a write that fails leaves the old file whole.
void TestSafeReplace::writeBehind()
{
    QFETCH(ReplaceStep, step);
    QFETCH(int, error);
    const QString target = QDir(m_dir).filePath(QStringLiteral("written behind"));
    QVERIFY(writeFile(target, OldBytes));
    // The 2 makes the third block fail in the full disk row; for the thread that cannot start it
    // has no effect.
    if (step != ReplaceStep::Restore)
        failAt(step, error, 2);
    QByteArray bytes;
    // Counting numbers make every stretch of the text different, so a block lost, doubled or
    // written out of order changes the result.
    for (int i = 0; bytes.size() < 3000000; ++i)
        bytes += QByteArray::number(i) + ' ';
    const ReplaceResult r = SafeReplace(
        QFile::encodeName(target).toStdString(),
        [&](ReplaceSink& out) {
            // Just over 3000000 bytes in steps of 65536 make 46 writes, the last one shorter. An
            // error from the sink is handed on at once and ends the loop.
            for (qsizetype at = 0; at < bytes.size(); at += 65536)
                if (const int err = out.write(bytes.constData() + at, std::min<qsizetype>(65536, bytes.size() - at)))
                    return err;
            return 0;
        },
        ReplacePolicy{.specialFilesInPlace = false, .writeBehind = true, .backupDirectory = {}});
    QCOMPARE(r.error, error);
    // A failure after two blocks must leave no trace, since those blocks went to a new file and
    // not into the target.
    QCOMPARE(readAll(target), error ? OldBytes : bytes);
    QCOMPARE(entries(m_dir), QStringList{QStringLiteral("written behind")});
}

QTEST_APPLESS_MAIN(TestSafeReplace)
#include "tst_safereplace.moc"
