// The recovery copy through the real windows, offscreen: it follows the
// changes and goes with Save, New, Open and Exit; at start-up it is offered,
// saying when its catalog changed since, or left to the copy that holds it,
// and only No removes it. Second processes (tests/catalog/recoverychild.cpp)
// are killed at each step of writing it, save the catalog under it, or find
// no room for it.
#include "support/AppFixture.h"

#include "CatalogBytes.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/Openf.h"
#include "catalog/CatalogWatch.h"
#include "catalog/FileStamp.h"
#include "catalog/QtText.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"
#include "app/DateText.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Plays two kinds of run against the recovery directory. copyFollowsChanges edits a live catalog,
// waits for the copy to be written, then ends the edit in one of four ways and expects the
// directory to be empty. The start-up tests lay down a copy, its info file and the catalogs inside
// the fixture's callback, which runs before the program starts, and afterwards judge the questions
// shown, the tree and the files left. Answers to message boxes must be queued before the step that
// asks.
const Recs Saved{{1, "Docs", 0, "", "My documents"}, {2, "a.txt", 1, "/home/u/a.txt", "A"}};
// Saved plus the item that addFolder makes, so a tree loaded from Saved and then changed must give
// exactly these records.
const Recs Changed{{1, "Docs", 0, "", "My documents"}, {2, "a.txt", 1, "/home/u/a.txt", "A"}, {1, "New folder", 0, "", ""}};

// The next start of the program, with the state and the copies the last one left.
const StartAs NextStart{std::nullopt, true, true};

QString recoveryFile(const QString& name) { return DocumentRecovery::directory() + QLatin1Char('/') + name; }

// Hidden files and locks are listed too, so an empty result means nothing at all was left behind.
// A directory that does not exist also gives an empty list.
QStringList recoveryFiles()
{
    return QDir(DocumentRecovery::directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened reads as empty, which then fails the comparison with the expected
// bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent directories first, as the recovery directory need not exist before the program
// has run. The file is closed on return, so the next step finds it complete.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Builds the 30-byte options file with the name stored as a length in byte 16 and its characters
// from byte 17. For "last.qly" the length is 8 and the name fills bytes 17 to 24; up to 13
// characters fit.
QByteArray options(const QByteArray& lastFile)
{
    QByteArray r(30, '\0');
    r[0] = 1; // reopen the last catalog
    r[15] = 1;
    r[16] = char(lastFile.size());
    r.replace(17, lastFile.size(), lastFile);
    return r;
}

// The catalog file as the run that wrote a copy recorded it: which file, and what it held.
QByteArray recordedStamp(const QString& path)
{
    const FileStamp s = StampFile(QFile::encodeName(path).toStdString());
    return QByteArray::number(qulonglong(s.inode)) + ' ' + QByteArray::number(qulonglong(s.size)) + ' ' +
           QByteArray::number(qulonglong(s.checksum), 16);
}

// A copy as a run that was killed leaves it; a description of an earlier
// version records no catalog file (base left out).
void leaveCopy(const QString& key, const Recs& recs, const QByteArray& catalog, const QByteArray& path,
               const QString& directory, const QDateTime& time, const std::optional<QByteArray>& base = {})
{
    writeAll(recoveryFile(key + QStringLiteral(".qly")), catalogFile(recs));
    writeAll(recoveryFile(key + QStringLiteral(".info")),
             "catalog=" + catalog.toPercentEncoding() + "\npath=" + path.toPercentEncoding() +
                 "\ndirectory=" + QFile::encodeName(directory).toPercentEncoding() + "\ntime=" +
                 time.toString(Qt::ISODateWithMs).toLatin1() + '\n' +
                 (base ? "base=" + base->toPercentEncoding() + '\n' : QByteArray()));
}

QString question(const QString& name, const QDateTime& time, bool changedSince = false)
{
    return (changedSince ? QStringLiteral("Quillery was not closed normally. Recover the unsaved changes to %1 from "
                                          "%2? %1 has been changed since then.")
                         : QStringLiteral("Quillery was not closed normally. Recover the unsaved changes to %1 from %2?"))
        .arg(name, DateTimeText(time));
}

Recs with(Recs recs, std::initializer_list<const char*> folders)
{
    for (const char* f : folders)
        recs.push_back({1, f});
    return recs;
}

// A second process that keeps running: its words done, it waits for a signal.
struct Child {
    QProcess process;
    bool start(const QString& dir, const QStringList& words)
    {
        process.setProgram(QStringLiteral(QLY_RECOVERYCHILD));
        process.setArguments(QStringList{dir, QStringLiteral("as"), QCoreApplication::applicationName()} + words +
                             QStringList{QStringLiteral("say"), QStringLiteral("ready"), QStringLiteral("wait")});
        process.start();
        QByteArray out;
        while (!out.contains("ready\n") && process.waitForReadyRead(20000))
            out += process.readAllStandardOutput();
        return out.contains("ready\n");
    }
    ~Child()
    {
        process.kill();
        process.waitForFinished();
    }
};

// The open catalog changed as the user changes it: a new top-level folder.
void change(const char* name)
{
    MainForm->Record(MainForm->Editor.AddFolder(MainForm->Tree.Root(), true, ShortString(name), ShortString("")));
}

struct ChildRun {
    bool killed = false;
    QByteArray out, err;
    int status = 0;
};

// The second process: the program's windows driven by words (tests/catalog/recoverychild.cpp).
ChildRun runChild(const QString& dir, const QStringList& words)
{
    QProcess child;
    child.setProgram(QStringLiteral(QLY_RECOVERYCHILD));
    child.setArguments(QStringList{dir, QStringLiteral("as"), QCoreApplication::applicationName()} + words);
    child.start();
    ChildRun run;
    if (!child.waitForStarted(10000) || !child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        run.status = -1;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.out = child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    if (run.status == 0)
        run.status = child.exitCode();
    return run;
}

// The tree is changed before SetModified, so the copy that follows already finds the new item.
void addFolder()
{
    MainForm->Tree.AddChild(0, "New folder", TNodeData{"", 0, ""});
    SetModified(true);
}
} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void copyFollowsChanges_data();
    void copyFollowsChanges();
    void offeredAtStartup_data();
    void offeredAtStartup();
    void cleanup() { OffThreadFault = {}; }
    void recoveredAsOpened_data();
    void recoveredAsOpened();
    void halfLeft_data();
    void halfLeft();
    void killedWhileWriting_data();
    void killedWhileWriting();
    void changedByAnother_data();
    void changedByAnother();
    void diskFull();
};

void TestRecovery::copyFollowsChanges_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("end");
    // Two kinds of catalog times four endings: eight rows.
    for (const bool named : {false, true})
        for (const char* end : {"save", "new", "open", "exit"})
            QTest::addRow("%s, %s", named ? "named" : "untitled", end) << named << QString::fromLatin1(end);
}

void TestRecovery::copyFollowsChanges()
{
    QFETCH(bool, named);
    QFETCH(QString, end);
    AppFixture app;
    // Written for the untitled rows as well, because the "open" ending picks this file from the
    // list.
    app.writeFile(QStringLiteral("last.qly"), catalogFile(Saved));
    if (named) {
        // With AutoOpening set, the open form takes the catalog named by LastFile without being
        // shown. It is cleared again so that the later IDM_Open works from the list.
        AutoOpening = true;
        LastFile = "last.qly";
        QVERIFY(OpenForm->OkBitBtnClick());
        AutoOpening = false;
    } else {
        // Builds by hand the same two items as Saved, so that both kinds end up with the bytes of
        // Changed.
        AppFixture::trigger("IDM_New");
        MainForm->Tree.AddChild(0, "Docs", TNodeData{"My documents", 0, ""});
        MainForm->Tree.AddChild(1, "a.txt", TNodeData{"A", 1, "/home/u/a.txt"});
    }
    DocumentRecovery* recovery = DocumentRecovery::instance();
    QVERIFY(recovery);
    QVERIFY(recovery->copyPath().isEmpty());

    // Connected before the change, so the signal cannot slip by unseen.
    QSignalSpy written(recovery, &DocumentRecovery::copyWritten);
    addFolder();
    // 15 seconds is only the upper limit; the wait ends as soon as the copy is written.
    QVERIFY(written.wait(15000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    const QString copy = recovery->copyPath();
    QCOMPARE(readAll(copy), catalogFile(Changed));
    // The base name without .qly is the key shared by the copy, its info file and its lock.
    const QString key = QFileInfo(copy).completeBaseName();
    const QByteArray info = readAll(recoveryFile(key + QStringLiteral(".info")));
    const QByteArray path = QFile::encodeName(app.path(QStringLiteral("last.qly")));
    QVERIFY2(info.contains("catalog=" + QByteArray(named ? "last.qly" : "Untitled.qly") + '\n'), info.constData());
    // An untitled catalog has no file, so its path line is there but empty.
    QVERIFY2(info.contains("path=" + (named ? path.toPercentEncoding() : QByteArray()) + '\n'), info.constData());
    QVERIFY2(info.contains("directory=" + QFile::encodeName(app.dir()).toPercentEncoding() + '\n'), info.constData());
    // For a named catalog the key is the first 32 hex digits, 16 bytes, of the SHA-256 of its
    // encoded full path, so the same catalog leads to the same copy name in any run. Without a
    // path there is nothing to hash, hence the other prefix.
    if (named)
        QCOMPARE(key, QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32)));
    else
        QVERIFY(key.startsWith(QStringLiteral("untitled-")));
    // The whole directory in name order: besides these three, no temporary file may remain.
    QCOMPARE(recoveryFiles(), QStringList({key + QStringLiteral(".info"), key + QStringLiteral(".lock"), key + QStringLiteral(".qly")}));

    if (end == QLatin1String("save")) {
        if (named) {
            AppFixture::trigger("IDM_Save");
        } else {
            // Registered before the trigger, which blocks while the save dialog is open. Return in
            // the edit confirms the name.
            AppFixture::whenModal([](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>(QStringLiteral("SaveEdit"));
                edit->setText(QStringLiteral("saved.qly"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            AppFixture::trigger("IDM_Saveas");
        }
    } else if (end == QLatin1String("new")) {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_New");
    } else if (end == QLatin1String("open")) {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::whenModal([](QWidget* w) {
            auto* f = qobject_cast<TOpenForm*>(w);
            // front() needs a match; last.qly is in the working directory in every row.
            f->FileListBox->setCurrentItem(f->FileListBox->findItems(QStringLiteral("last.qly"), Qt::MatchExactly).front());
            QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
        });
        AppFixture::trigger("IDM_Open");
    } else {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_Exit");
    }
    // The same outcome for all four endings: nothing unsaved, and copy, info and lock gone,
    // whether the changes were kept or refused.
    QVERIFY(!Modified);
    QCOMPARE(recoveryFiles(), QStringList());
    QVERIFY(recovery->copyPath().isEmpty());
    // Nothing follows while the catalog is as saved.
    if (end == QLatin1String("save"))
        QVERIFY(!written.wait(4000));
}

void TestRecovery::offeredAtStartup_data()
{
    QTest::addColumn<QString>("kind");       // untitled, named, missing, elsewhere
    QTest::addColumn<int>("ageDays");        // of the copy
    QTest::addColumn<int>("catalogAge");     // seconds the catalog is older than the copy; < 0: newer
    QTest::addColumn<QString>("base");       // what the copy recorded of the catalog: same, other, none
    QTest::addColumn<bool>("held");          // by a running copy of the program
    QTest::addColumn<QString>("answer");     // Yes, No, Cancel, or empty: nothing is asked
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("changedSince");  // the question says so

    QTest::newRow("untitled, Yes") << "untitled" << 0 << 0 << "none" << false << "Yes" << true << false;
    QTest::newRow("untitled, No") << "untitled" << 0 << 0 << "none" << false << "No" << false << false;
    QTest::newRow("named, Yes") << "named" << 0 << 60 << "same" << false << "Yes" << true << false;
    QTest::newRow("named, No") << "named" << 0 << 60 << "same" << false << "No" << false << false;
    // Esc and the close box answer Cancel: the copy waits for the next start.
    QTest::newRow("named, Cancel") << "named" << 0 << 60 << "same" << false << "Cancel" << true << false;
    QTest::newRow("untitled, Cancel") << "untitled" << 0 << 0 << "none" << false << "Cancel" << true << false;
    // The copy's changes were never saved, whatever the catalog's time says.
    QTest::newRow("saved since by another") << "named" << 0 << -60 << "other" << false << "Yes" << true << true;
    QTest::newRow("saved since by another, No") << "named" << 0 << -60 << "other" << false << "No" << false << true;
    QTest::newRow("only touched since") << "named" << 0 << -60 << "same" << false << "Yes" << true << false;
    QTest::newRow("described by an earlier version") << "named" << 0 << 60 << "none" << false << "Yes" << true << true;
    QTest::newRow("held by a running copy") << "named" << 0 << 60 << "same" << true << "" << true << false;
    QTest::newRow("catalog gone, 2 days") << "missing" << 2 << 0 << "same" << false << "Yes" << true << false;
    QTest::newRow("catalog gone, 31 days") << "missing" << 31 << 0 << "same" << false << "" << false << false;
    QTest::newRow("started elsewhere, Yes") << "elsewhere" << 0 << 60 << "same" << false << "Yes" << true << false;
}

void TestRecovery::offeredAtStartup()
{
    QFETCH(QString, kind);
    QFETCH(int, ageDays);
    QFETCH(int, catalogAge);
    QFETCH(QString, base);
    QFETCH(bool, held);
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    QFETCH(bool, changedSince);

    const QString key = kind == QLatin1String("untitled") ? QStringLiteral("untitled-1-2") : QStringLiteral("0123abcd");
    const QDateTime time = QDateTime::currentDateTimeUtc().addDays(-ageDays).addSecs(-600);
    std::unique_ptr<QLockFile> lock;
    QString other; // the working directory of the run that left the copy, when not this one
    QTemporaryDir otherDir;
    AppFixture app(false, [&](const QString& dir) {
        writeAll(dir + QStringLiteral("/options.dat"), options("last.qly"));
        const QString catalogDir = kind == QLatin1String("elsewhere") ? otherDir.path() : dir;
        const QString catalog = catalogDir + QStringLiteral("/last.qly");
        if (kind != QLatin1String("missing")) {
            writeAll(catalog, catalogFile(Saved));
            QFile f(catalog);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time.addSecs(-catalogAge), QFileDevice::FileModificationTime));
        }
        if (kind == QLatin1String("elsewhere")) // this run's own last.qly is another catalog
            writeAll(dir + QStringLiteral("/last.qly"), catalogFile(Saved));
        other = catalogDir;
        std::optional<QByteArray> recorded;
        if (base == QLatin1String("same"))
            recorded = kind == QLatin1String("missing") ? QByteArray("1 2 3") : recordedStamp(catalog);
        else if (base == QLatin1String("other"))
            recorded = QByteArray("1 2 3");
        leaveCopy(key, Changed, kind == QLatin1String("untitled") ? "Untitled.qly" : "last.qly",
                  kind == QLatin1String("untitled") ? QByteArray() : QFile::encodeName(catalog), catalogDir, time,
                  recorded);
        if (held) {
            lock = std::make_unique<QLockFile>(recoveryFile(key + QStringLiteral(".lock")));
            QVERIFY(lock->tryLock(0));
        }
        if (!answer.isEmpty())
            MsgBoxScript::setNextAnswer(answer == QLatin1String("Yes")  ? MsgAnswer::Yes
                                        : answer == QLatin1String("No") ? MsgAnswer::No
                                                                        : MsgAnswer::Cancel);
    });
    // The fixture forgot what start-up showed only after it, so it is all still there.
    const QVector<MsgBoxScript::Shown> shown = MsgBoxScript::shown();
    QStringList asked;
    for (const MsgBoxScript::Shown& s : shown)
        if (s.buttons != MsgButtons::Ok) // not the reader's own messages
            asked << s.text;
    const bool elsewhere = kind == QLatin1String("elsewhere");
    const QString name = kind == QLatin1String("untitled") ? QStringLiteral("Untitled.qly") : QStringLiteral("last.qly");
    if (answer.isEmpty()) {
        QCOMPARE(asked, QStringList());
    } else {
        QCOMPARE(asked, QStringList{question(name, time, changedSince)});
        QCOMPARE(shown.front().caption, QStringLiteral("Confirm"));
        QCOMPARE(shown.front().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(shown.front().defaultAnswer, MsgAnswer::Yes);
    }
    const QStringList files = recoveryFiles();
    QCOMPARE(files.contains(key + QStringLiteral(".qly")), kept);
    QCOMPARE(files.contains(key + QStringLiteral(".info")), kept);

    if (answer == QLatin1String("Yes")) {
        // The recovered tree, not the last catalog reopened over it.
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Changed));
        QVERIFY(Modified);
        const QString expected = kind == QLatin1String("untitled") ? name
                                 : elsewhere                      ? other + QStringLiteral("/last.qly")
                                                                  : name;
        QCOMPARE(QString::fromStdString(CurrentFile), expected);
        QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - ") + expected); // no mark for unsaved changes
        // Nothing to undo, and nothing undone makes it the file on disk.
        QVERIFY(!AppFixture::enabled("IDM_Undo"));
        QCOMPARE(AppFixture::enabled("IDM_Save"), kind != QLatin1String("untitled"));
        QVERIFY(AppFixture::enabled("IDM_Saveas"));
        // This run keeps the copy on; saving writes the catalog's own file and ends the copy.
        QCOMPARE(DocumentRecovery::instance()->copyPath(), recoveryFile(key + QStringLiteral(".qly")));
        if (kind != QLatin1String("untitled")) {
            const QString onDisk = QString::fromStdString(CurrentFile).startsWith(QLatin1Char('/'))
                                       ? QString::fromStdString(CurrentFile)
                                       : app.path(QString::fromStdString(CurrentFile));
            // Followed and locked from the start, as an opened catalog is.
            QCOMPARE(MainForm->Watch->Follows(onDisk), kind != QLatin1String("missing"));
            QCOMPARE(QFile::exists(CatalogWatch::LockFileName(onDisk)), kind != QLatin1String("missing"));
            AppFixture::trigger("IDM_Save");
            QCOMPARE(readAll(QString::fromStdString(CurrentFile).startsWith(QLatin1Char('/'))
                                 ? QString::fromStdString(CurrentFile)
                                 : app.path(QString::fromStdString(CurrentFile))),
                     catalogFile(Changed));
            QCOMPARE(recoveryFiles(), QStringList());
            if (elsewhere)
                QCOMPARE(app.readFile(QStringLiteral("last.qly")), catalogFile(Saved));
        }
    } else if (!held) {
        // No copy taken: the last catalog reopens as usual.
        if (kind != QLatin1String("missing"))
            QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Saved));
        QVERIFY(!Modified);
    }
    if (!kept)
        QVERIFY(!files.contains(key + QStringLiteral(".lock")));
}

// The copy is read as Open reads a catalog: a big one off the window thread,
// a bad one refused with the reader's reasons, and the copy kept.
void TestRecovery::recoveredAsOpened_data()
{
    QTest::addColumn<bool>("big");
    QTest::newRow("big copy") << true;
    QTest::newRow("unreadable copy") << false;
}

void TestRecovery::recoveredAsOpened()
{
    QFETCH(bool, big);
    const QString key = QStringLiteral("untitled-1-2");
    QString copy; // known once the fixture has made the home
    constexpr qint32 BigCount = OffThreadItems + 1;
    std::atomic<bool> offThread{false};
    OffThreadFault = [&] {
        offThread = true;
        QThread::msleep(200);
    };
    // Counts while the copy is read: the window thread goes on with its events.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    AppFixture app(false, [&](const QString& dir) {
        copy = recoveryFile(key + QStringLiteral(".qly"));
        writeAll(dir + QStringLiteral("/options.dat"), options("last.qly"));
        writeAll(dir + QStringLiteral("/last.qly"), catalogFile(Saved));
        leaveCopy(key, Changed, "Untitled.qly", QByteArray(), dir, QDateTime::currentDateTimeUtc().addSecs(-600));
        if (big) {
            // Records of zeros after the first: top-level items, made in an instant.
            writeAll(copy, catalogHeader(BigCount) + catalogRecord({1, "first"}));
            QCOMPARE(::truncate(QFile::encodeName(copy).constData(), 26 + qint64(BigCount) * 771), 0);
        } else {
            writeAll(copy, catalogHeader(3, "Not a catalog file!!"));
        }
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    });
    QStringList told;
    for (const MsgBoxScript::Shown& s : MsgBoxScript::shown())
        if (s.buttons == MsgButtons::Ok)
            told << s.text;
    QCOMPARE(offThread.load(), big);
    if (big) {
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(told, QStringList());
        QCOMPARE(MainForm->Tree.ItemCount(), BigCount);
        QVERIFY(Modified);
        QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - Untitled.qly"));
        QCOMPARE(DocumentRecovery::instance()->copyPath(), copy);
    } else {
        QVERIFY2(told.size() >= 2, qPrintable(told.join(QLatin1Char('|'))));
        QCOMPARE(told.front(), QStringLiteral("The recovery copy of Untitled.qly cannot be read. It is kept in %1.").arg(copy));
        // Nothing of it is lost, and the last catalog opens as it would have.
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(recoveryFile(key + QStringLiteral(".info"))));
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Saved));
        QVERIFY(!Modified);
    }
}

// A copy whose description an earlier version never wrote is offered with
// what is known of it, as a new catalog; a description without its copy
// describes nothing and goes.
void TestRecovery::halfLeft_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("answer"); // Yes, No, or empty: nothing is asked
    QTest::newRow("copy alone, Yes") << true << "Yes";
    QTest::newRow("copy alone, No") << true << "No";
    QTest::newRow("description alone") << false << "";
}

void TestRecovery::halfLeft()
{
    QFETCH(bool, copy);
    QFETCH(QString, answer);
    const QString key = QStringLiteral("0123abcd");
    const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-600);
    AppFixture app(false, [&](const QString& dir) {
        writeAll(dir + QStringLiteral("/options.dat"), options("last.qly"));
        writeAll(dir + QStringLiteral("/last.qly"), catalogFile(Saved));
        leaveCopy(key, Changed, "last.qly", QFile::encodeName(dir + QStringLiteral("/last.qly")), dir, time);
        const QString gone = recoveryFile(key + (copy ? QStringLiteral(".info") : QStringLiteral(".qly")));
        QVERIFY(QFile::remove(gone));
        if (copy) {
            QFile left(recoveryFile(key + QStringLiteral(".qly")));
            QVERIFY(left.open(QIODevice::ReadWrite));
            QVERIFY(left.setFileTime(time, QFileDevice::FileModificationTime));
        }
        // A killed run's lock, left beside them.
        QFile lock(recoveryFile(key + QStringLiteral(".lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999999\nquillery\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        if (!answer.isEmpty())
            MsgBoxScript::setNextAnswer(answer == QLatin1String("Yes")  ? MsgAnswer::Yes
                                        : answer == QLatin1String("No") ? MsgAnswer::No
                                                                        : MsgAnswer::Cancel);
    });
    QStringList asked;
    for (const MsgBoxScript::Shown& s : MsgBoxScript::shown())
        if (s.buttons != MsgButtons::Ok)
            asked << s.text;
    if (answer.isEmpty())
        QCOMPARE(asked, QStringList());
    else
        QCOMPARE(asked, QStringList{QStringLiteral("Quillery was not closed normally. Recover unsaved changes from %1? "
                                                   "The name of their catalog was not kept: they open as a new catalog.")
                                        .arg(DateTimeText(time))});
    if (answer == QLatin1String("Yes")) {
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Changed));
        QVERIFY(Modified);
        QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("Untitled.qly"));
        QVERIFY(!AppFixture::enabled("IDM_Save"));
        QCOMPARE(DocumentRecovery::instance()->copyPath(), recoveryFile(key + QStringLiteral(".qly")));
        QCOMPARE(recoveryFiles(), QStringList({key + QStringLiteral(".lock"), key + QStringLiteral(".qly")}));
    } else {
        // Nothing of it stays, and the last catalog opens as it would have.
        QCOMPARE(recoveryFiles(), QStringList());
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Saved));
    }
}

// A second process is killed at each step of writing the copy, its
// description, or the catalog in place; the next start offers the changes
// of the copy before or of the one being written, or nothing where no copy
// was complete yet, and leaves nothing behind that it does not offer.
void TestRecovery::killedWhileWriting_data()
{
    QTest::addColumn<QStringList>("before");   // the child's words before the kills start
    QTest::addColumn<QStringList>("killed");   // the words whose writes it is killed in
    QTest::addColumn<QList<QStringList>>("offered"); // what the next start may offer; empty: nothing
    QTest::addColumn<bool>("inPlace");         // the catalog has a second name, so a save writes it in place
    const QStringList start{"open", "cat.qly", "change", "A"};
    QTest::newRow("first copy") << start << QStringList{"copynow"}
                                << QList<QStringList>{{}, dumpRecs(with(Saved, {"A"}))} << false;
    QTest::newRow("copy brought up to date")
        << start + QStringList{"copynow", "change", "B"} << QStringList{"copynow"}
        << QList<QStringList>{dumpRecs(with(Saved, {"A"})), dumpRecs(with(Saved, {"A", "B"}))} << false;
    QTest::newRow("save in place") << start + QStringList{"copynow"} << QStringList{"save"}
                                   << QList<QStringList>{dumpRecs(with(Saved, {"A"}))} << true;
}

void TestRecovery::killedWhileWriting()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, killed);
    QFETCH(QList<QStringList>, offered);
    QFETCH(bool, inPlace);
    { AppFixture privateHome; } // the child shares this test's home and state
    for (int step = 0;; ++step) {
        QVERIFY2(step < 200, "the writes never ended");
        QTemporaryDir work;
        writeAll(work.filePath(QStringLiteral("cat.qly")), catalogFile(Saved));
        writeAll(work.filePath(QStringLiteral("options.dat")), options(""));
        if (inPlace)
            QCOMPARE(::link(QFile::encodeName(work.filePath(QStringLiteral("cat.qly"))).constData(),
                            QFile::encodeName(work.filePath(QStringLiteral("other.qly"))).constData()),
                     0);
        QDir(PathString(StateDirectory())).removeRecursively();
        const ChildRun run =
            runChild(work.path(), before + QStringList{QStringLiteral("killat"), QString::number(step)} + killed);
        QVERIFY2(run.status == 0 || run.killed, run.err.constData());
        const QString at = QStringLiteral("killed at step %1").arg(step);

        AppFixture app(true, {}, NextStart);
        QStringList asked;
        for (const MsgBoxScript::Shown& s : MsgBoxScript::shown())
            if (s.buttons != MsgButtons::Ok)
                asked << s.text;
        const QStringList tree = Modified ? dumpTree(MainForm->Tree) : QStringList();
        const QStringList left = recoveryFiles();
        // The old bytes are back, or the new ones were written whole.
        const QByteArray onDisk = readAll(work.filePath(QStringLiteral("cat.qly")));
        const bool saved = onDisk == catalogFile(with(Saved, {"A"}));
        QVERIFY2(onDisk == catalogFile(Saved) || saved, qPrintable(at));
        // A save that was complete took the copy with it.
        QVERIFY2(offered.contains(tree) || (inPlace && saved && tree.isEmpty()),
                 qPrintable(at + QStringLiteral(": ") + tree.join(QLatin1Char('|'))));
        if (Modified) {
            // Said to have changed only when the killed save's new bytes were all in.
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked.front().endsWith(QStringLiteral("cat.qly has been changed since then.")) == saved,
                     qPrintable(at + QStringLiteral(": ") + asked.front()));
            const QString key = QFileInfo(DocumentRecovery::instance()->copyPath()).completeBaseName();
            QCOMPARE(left, QStringList({key + QStringLiteral(".info"), key + QStringLiteral(".lock"),
                                        key + QStringLiteral(".qly")}));
        } else {
            QVERIFY2(asked.isEmpty(), qPrintable(at));
            QVERIFY2(left.isEmpty(), qPrintable(at + QStringLiteral(": ") + left.join(QLatin1Char(' '))));
        }
        if (!run.killed) {
            QVERIFY2(run.out.contains("done " + QByteArray::number(step)), qPrintable(at + QString::fromLatin1(run.out)));
            break;
        }
    }
}

// The same catalog open in two processes: the one with unsaved changes is
// killed; the other saves the catalog, or only its time is touched. The copy
// is offered all the same, and says whether the catalog changed since.
void TestRecovery::changedByAnother_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("the other saves") << true;
    QTest::newRow("only its time touched") << false;
}

void TestRecovery::changedByAnother()
{
    QFETCH(bool, saved);
    QTemporaryDir work;
    const QString catalog = work.filePath(QStringLiteral("cat.qly"));
    QDateTime copied;
    {
        AppFixture app;
        writeAll(catalog, catalogFile(Saved));
        writeAll(work.filePath(QStringLiteral("options.dat")), options(""));
        Child killed;
        QVERIFY(killed.start(work.path(), {"open", "cat.qly", "change", "A", "copynow"}));
        copied = QDateTime::currentDateTimeUtc();
        if (saved) {
            MsgBoxScript::setNextAnswer(MsgAnswer::Yes); // open it here too
            QVERIFY(OpenForm->OpenFile(catalog.toStdString(), catalog.toStdString()));
            change("B");
            AppFixture::trigger("IDM_Save");
            QVERIFY(!Modified);
        } else {
            QFile f(catalog);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(copied.addSecs(120), QFileDevice::FileModificationTime));
        }
        killed.process.kill();
        QVERIFY(killed.process.waitForFinished());
    }

    AppFixture next(true, {}, NextStart);
    QStringList asked;
    for (const MsgBoxScript::Shown& s : MsgBoxScript::shown())
        if (s.buttons != MsgButtons::Ok)
            asked << s.text;
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.front().startsWith(QStringLiteral("Quillery was not closed normally. Recover the unsaved changes to cat.qly from ")),
             qPrintable(asked.front()));
    QCOMPARE(asked.front().endsWith(QStringLiteral("cat.qly has been changed since then.")), saved);
    QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(with(Saved, {"A"})));
    QVERIFY(Modified);
    QCOMPARE(QString::fromStdString(CurrentFile), catalog);
    // What the other saved is still there until this one is saved.
    QCOMPARE(readAll(catalog), catalogFile(saved ? with(Saved, {"B"}) : Saved));
}

namespace {
// A file system of its own on the recovery directory, in a mount namespace of
// this process (gone with it); false where that is not allowed.
bool mountSmallDisk(const QString& at, const char* size)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = QByteArray("size=") + size;
    return QDir().mkpath(at) &&
           ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) == 0;
}
} // namespace

// A recovery copy that does not fit on its disk: said once in the status
// area, however often it is tried again; a signal that ends the run then says
// on stderr what is lost and ends with 1, not with the 0 of a run that kept it.
void TestRecovery::diskFull()
{
    { AppFixture privateHome; }
    const QString recovery = DocumentRecovery::directory();
    // A real full disk where this test may mount one (as root); else the
    // writer's fault seam plays it.
    const bool mounted = mountSmallDisk(recovery, "256k");
    QStringList full;
    if (!mounted) {
        ReplaceFault = [dir = QFile::encodeName(recovery).toStdString() + '/'](const ReplaceFaultPoint& at) {
            return at.step == ReplaceStep::Write && at.target.starts_with(dir) ? ENOSPC : 0;
        };
        full << QStringLiteral("full");
    }
    Recs big = Saved;
    for (int i = 0; i < 400; ++i)
        big.push_back({1, "Folder " + QByteArray::number(i)});
    const QString told = QStringLiteral("The recovery copy of cat.qly cannot be written: No space left on device. "
                                        "Save the catalog to keep the changes.");
    {
        AppFixture app;
        app.writeFile(QStringLiteral("cat.qly"), catalogFile(big));
        QVERIFY(OpenForm->OpenFile("cat.qly", app.path(QStringLiteral("cat.qly")).toStdString()));
        QStringList shown;
        connect(MainForm->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) { shown << text; });
        QSignalSpy written(DocumentRecovery::instance(), &DocumentRecovery::copyWritten);
        for (const char* name : {"A", "B"}) {
            change(name);
            QVERIFY(written.wait(15000));
            QCOMPARE(written.takeFirst().at(0).toBool(), false);
        }
        QCOMPARE(shown, QStringList{told});
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_Exit");
    }
    ReplaceFault = {};

    QTemporaryDir work;
    writeAll(work.filePath(QStringLiteral("cat.qly")), catalogFile(big));
    writeAll(work.filePath(QStringLiteral("options.dat")), options(""));
    for (const bool room : {false, true}) {
        if (room && mounted)
            QCOMPARE(::umount2(QFile::encodeName(recovery).constData(), MNT_DETACH), 0);
        Child ended;
        QVERIFY(ended.start(work.path(), (room ? QStringList() : full) + QStringList{"open", "cat.qly", "change", "A"}));
        ended.process.terminate();
        QVERIFY(ended.process.waitForFinished(20000));
        QCOMPARE(ended.process.exitStatus(), QProcess::NormalExit);
        const QByteArray err = ended.process.readAllStandardError();
        QCOMPARE(ended.process.exitCode(), room ? 0 : 1);
        QCOMPARE(err.contains("quillery: The recovery copy of cat.qly cannot be written: No space left on device. "
                              "Its unsaved changes are lost."),
                 !room);
    }
    if (!mounted)
        qInfo("No file system could be mounted here: the full disk was played by the fault seam.");
}

QLY_GUI_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
