// A catalog that another program changes while it is open here, or that is
// open in another copy of the program: the question before a save, the
// reload of an unchanged catalog, the lock, and catalogs too big to open.
#include "support/AppFixture.h"

#include "CatalogBytes.h"

#include "catalog/CatalogMemory.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/Openf.h"
#include "mainwin/Addf.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/ShortEdit.h"
#include "report/Reportf.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QListWidget>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Recs)

namespace {
const Recs Sample{{1, "Docs", 0, "", "My documents"}, {2, "Letters", 0, "", ""}, {3, "a.txt", 1, "/home/u/a.txt", "A"},
                  {1, "b.txt", 1, "/b.txt", ""}};

void openThroughDialog(const QString& name)
{
    bool seen = false;
    AppFixture::whenModal([&](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        QVERIFY(f);
        seen = true;
        f->FileListBox->setCurrentItem(f->FileListBox->findItems(name, Qt::MatchExactly).value(0));
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Open");
    QVERIFY(seen);
}

// A change made as the user makes one: a new top-level folder.
void addFolder(const QString& name)
{
    AppFixture::whenModal([name](QWidget* w) {
        auto* f = qobject_cast<TAddForm*>(w);
        QVERIFY(f);
        f->AddRadioButton->setChecked(true);
        f->NameEdit->setText(name);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Add");
}

// Another program's save: a new file renamed over the old one.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    QVERIFY(f.commit());
}

// Another program that rewrites the file in place and puts its time back,
// so that only the bytes tell.
void rewriteInPlaceKeepingTime(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    QCOMPARE(::stat(name.constData(), &before), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QCOMPARE(f.size(), bytes.size());
    f.write(bytes);
    f.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
}

QStringList tree() { return dumpTree(MainForm->Tree); }
QString currentPath() { return MainForm->PathPanel->text(); }

void selectPath(const QStringList& texts)
{
    CatalogNode* at = &MainForm->Tree.Root();
    for (const QString& t : texts) {
        CatalogNode* next = nullptr;
        for (int r = 0; r < at->ChildCount() && !next; ++r)
            if (QString::fromStdString(std::string(at->Child(r)->Text().view())) == t)
                next = at->Child(r);
        QVERIFY2(next, qPrintable(t));
        if (at != &MainForm->Tree.Root())
            MainForm->Tree.SetExpanded(*at, true);
        at = next;
    }
    MainForm->SelectNode(at);
    MainForm->OutlineClick();
}

// A process id that no process has: one that has just ended.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}
} // namespace

class TestChanged : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        // The runtime directory that this test and the real program it starts share.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void cleanup()
    {
        AvailableMemoryFault = {};
        OffThreadFault = {};
    }
    void saveOverChangedFile_data();
    void saveOverChangedFile();
    void reloadKeepsPlace_data();
    void reloadKeepsPlace();
    void reloadRefusedFile();
    void reloadAfterDialog();
    void changedWithUnsavedChanges();
    void watchFollowsRenames();
    void watchLooksOffThread_data();
    void watchLooksOffThread();
    void openTwice_data();
    void openTwice();
    void runningCopy();
    void lockFollowsTheSavedFile();
    void tooBigForMemory();
    void bigOpen_data();
    void bigOpen();
    void bigOpenRunsOutOfMemory();
    void bigSave_data();
    void bigSave();
    void bigReport_data();
    void bigReport();

private:
    QTemporaryDir m_runtime;
};

void TestChanged::saveOverChangedFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    for (int answer : {int(MsgAnswer::Yes), int(MsgAnswer::No)}) {
        const char* a = answer == int(MsgAnswer::Yes) ? ", Yes" : ", No";
        QTest::newRow(qPrintable(QStringLiteral("replaced by a rename") + QLatin1String(a))) << "rename" << true << answer;
        QTest::newRow(qPrintable(QStringLiteral("same size and time, other bytes") + QLatin1String(a))) << "in place" << true << answer;
    }
    QTest::newRow("unchanged") << "none" << false << int(MsgAnswer::Yes);
    QTest::newRow("touched only") << "touch" << false << int(MsgAnswer::Yes);
    QTest::newRow("deleted") << "delete" << false << int(MsgAnswer::Yes);
}

void TestChanged::saveOverChangedFile()
{
    QFETCH(QString, how);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    addFolder(QStringLiteral("mine"));
    QVERIFY(Modified);

    // The other program's version has as many items, so the size stays.
    Recs theirs = Sample;
    theirs[3].name = "c.txt";
    const QByteArray other = catalogFile(theirs);
    const QString path = app.path(QStringLiteral("cat.qly"));
    if (how == QLatin1String("rename"))
        replaceFile(path, other);
    else if (how == QLatin1String("in place"))
        rewriteInPlaceKeepingTime(path, other);
    else if (how == QLatin1String("touch"))
        rewriteInPlaceKeepingTime(path, catalogFile(Sample)); // the same bytes again
    else if (how == QLatin1String("delete"))
        QVERIFY(QFile::remove(path));
    const QByteArray onDisk = app.readFile(QStringLiteral("cat.qly"));

    AppFixture::takeMessages();
    MsgBoxScript::setNextAnswer(MsgAnswer(answer));
    AppFixture::trigger("IDM_Save");
    const auto shown = MsgBoxScript::shown();
    if (!asked) {
        QCOMPARE(shown.size(), 0);
        QVERIFY(!Modified);
        QCOMPARE(MainForm->Tree.ItemCount(), 5);
        QCOMPARE(app.readFile(QStringLiteral("cat.qly")).size(), 26 + 5 * 771);
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("cat.qly was changed by another program since it was opened. Overwrite it?"));
    QCOMPARE(shown[0].caption, QStringLiteral("Confirm"));
    QVERIFY(shown[0].icon == MsgIcon::Question && shown[0].buttons == MsgButtons::YesNo && shown[0].defaultAnswer == MsgAnswer::No);
    if (answer == int(MsgAnswer::No)) {
        QVERIFY(Modified);
        QCOMPARE(app.readFile(QStringLiteral("cat.qly")), onDisk);
        // Asked again at the next save: nothing has changed the file since.
        MsgBoxScript::clear();
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_Save");
        QCOMPARE(AppFixture::takeMessages().size(), 1);
        return;
    }
    QVERIFY(!Modified);
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")).size(), 26 + 5 * 771);
    // What this copy wrote is what it knows now: the next save asks nothing.
    MsgBoxScript::clear();
    addFolder(QStringLiteral("more"));
    AppFixture::trigger("IDM_Save");
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(!Modified);
}

void TestChanged::reloadKeepsPlace_data()
{
    QTest::addColumn<Recs>("theirs");
    QTest::addColumn<QString>("current"); // the path bar afterwards
    Recs added = Sample;
    added.insert(added.begin(), Rec{1, "First", 0, "", ""});
    added.push_back({3, "new.txt", 1, "/new.txt", ""});
    QTest::newRow("the item is still there") << added << QStringLiteral("Docs\\Letters\\a.txt");
    Recs gone = Sample;
    gone.erase(gone.begin() + 2);
    QTest::newRow("the item is gone: the one above it") << gone << QStringLiteral("Docs\\Letters");
    QTest::newRow("its branch is gone: nothing above it is left") << Recs{{1, "Other"}} << QStringLiteral("Other");
}

void TestChanged::reloadKeepsPlace()
{
    QFETCH(Recs, theirs);
    QFETCH(QString, current);
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    selectPath({QStringLiteral("Docs"), QStringLiteral("Letters"), QStringLiteral("a.txt")});
    QCOMPARE(currentPath(), QStringLiteral("Docs\\Letters\\a.txt"));

    replaceFile(app.path(QStringLiteral("cat.qly")), catalogFile(theirs));
    QTRY_COMPARE(MainForm->StatusText(), QStringLiteral("cat.qly was changed by another program and has been read again."));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(MainForm->Tree.ItemCount(), std::int32_t(theirs.size()));
    QCOMPARE(currentPath(), current);
    QVERIFY(!Modified);
    QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillery - cat.qly"));
    // The current item is a shown row of the view.
    const QModelIndex shown = MainForm->Outline->currentIndex();
    QVERIFY(shown.isValid());
    QCOMPARE(MainForm->NodeAt(shown), MainForm->Tree.Current());
    for (QModelIndex up = shown.parent(); up.isValid(); up = up.parent())
        QVERIFY(MainForm->Outline->isExpanded(up));
}

void TestChanged::reloadRefusedFile()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    const QStringList before = tree();
    replaceFile(app.path(QStringLiteral("cat.qly")), "not a catalog any more, only a line of text");
    QTRY_COMPARE(MainForm->StatusText(), QStringLiteral("cat.qly was changed by another program, but could not be read again: "
                                                        "Invalid file format. Wrong file version."));
    QVERIFY(AppFixture::takeMessages().isEmpty()); // no box the user did not ask for
    QCOMPARE(tree(), before);
    // The file is not what this copy read: a save asks first.
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_Save");
    QCOMPARE(AppFixture::takeMessages().size(), 1);
}

// A change seen while a dialog is open, which may hold an item of the tree,
// is read once the dialog is closed.
void TestChanged::reloadAfterDialog()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    const QStringList before = tree();
    const Recs theirs{{1, "Theirs"}, {2, "t.txt", 1, "/t.txt", ""}};
    bool seen = false;
    AppFixture::whenModal([&](QWidget* w) {
        seen = true;
        replaceFile(app.path(QStringLiteral("cat.qly")), catalogFile(theirs));
        QTest::qWait(1000);
        QCOMPARE(tree(), before);
        QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
    });
    AppFixture::trigger("IDM_Add");
    QVERIFY(seen);
    QTRY_COMPARE(MainForm->StatusText(), QStringLiteral("cat.qly was changed by another program and has been read again."));
    QCOMPARE(tree(), dumpRecs(theirs));
    QVERIFY(!Modified);
}

void TestChanged::changedWithUnsavedChanges()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    addFolder(QStringLiteral("mine"));
    const QStringList mine = tree();
    replaceFile(app.path(QStringLiteral("cat.qly")), catalogFile(Recs{{1, "Theirs"}}));
    QTRY_COMPARE(MainForm->StatusText(),
                 QStringLiteral("cat.qly was changed by another program. Saving will ask before overwriting it."));
    QCOMPARE(tree(), mine);
    QVERIFY(Modified);

    // Exit asks to save; the save asks before overwriting; No there stops the exit.
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_Exit");
    QCOMPARE(AppFixture::takeMessages(), (QStringList{QStringLiteral("Save changes to cat.qly?"),
                                                      QStringLiteral("cat.qly was changed by another program since it was "
                                                                     "opened. Overwrite it?")}));
    QVERIFY(MainForm->isVisible());
    QVERIFY(Modified);
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")), catalogFile(Recs{{1, "Theirs"}}));
}

void TestChanged::watchFollowsRenames()
{
    AppFixture app;
    const QString path = app.path(QStringLiteral("cat.qly"));
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    // Each replace is a new file under the name; the watch must follow it.
    for (const QByteArray& name : {QByteArray("one"), QByteArray("two")}) {
        MainForm->ShowStatus(QString());
        replaceFile(path, catalogFile(Recs{{1, name}}));
        QTRY_VERIFY(!MainForm->StatusText().isEmpty());
        QCOMPARE(tree(), dumpRecs(Recs{{1, name}}));
    }
    // This copy's own save is no change by another program.
    MainForm->ShowStatus(QString());
    addFolder(QStringLiteral("mine"));
    AppFixture::trigger("IDM_Save");
    QTest::qWait(600);
    QVERIFY(MainForm->StatusText().isEmpty());
    QVERIFY(AppFixture::takeMessages().isEmpty());
    // And after it the watch is still on.
    replaceFile(path, catalogFile(Recs{{1, "three"}}));
    QTRY_VERIFY(!MainForm->StatusText().isEmpty());
    QCOMPARE(tree(), dumpRecs(Recs{{1, "three"}}));

    // A catalog saved under a new name is the one watched.
    AppFixture::whenModal([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("SaveEdit"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("new.qly"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    AppFixture::trigger("IDM_Saveas");
    MainForm->ShowStatus(QString());
    replaceFile(path, catalogFile(Recs{{1, "old one changed"}}));
    replaceFile(app.path(QStringLiteral("new.qly")), catalogFile(Recs{{1, "four"}}));
    QTRY_VERIFY(!MainForm->StatusText().isEmpty());
    QCOMPARE(MainForm->StatusText(), QStringLiteral("new.qly was changed by another program and has been read again."));
    QCOMPARE(tree(), dumpRecs(Recs{{1, "four"}}));

    // A new catalog has no file to watch.
    AppFixture::trigger("IDM_New");
    replaceFile(app.path(QStringLiteral("new.qly")), catalogFile(Recs{{1, "five"}}));
    QTest::qWait(600);
    QCOMPARE(MainForm->Tree.ItemCount(), 0);
    QVERIFY(MainForm->StatusText().isEmpty());
}

void TestChanged::watchLooksOffThread_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another program's change") << "theirs";
    QTest::newRow("this copy's own save") << "ours";
    QTest::newRow("own save while their change is being looked at") << "ours after theirs";
    QTest::newRow("the watch gone while it looks") << "gone";
}

// The stamp reads the file: it is taken on a worker, and what it says of a
// state of the file that has been left meanwhile is dropped.
void TestChanged::watchLooksOffThread()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cat.qly"));
    replaceFile(path, catalogFile(Sample));
    Recs theirs = Sample;
    theirs[3].name = "t.txt";
    Recs ours = Sample;
    ours[3].name = "o.txt";

    std::atomic<int> calls{0};
    std::atomic<bool> slow{false}, release{false}, onWindowThread{false};
    QThread* const window = QThread::currentThread();
    {
        CatalogWatch watch;
        watch.SetStamper([&](const std::string& file) {
            onWindowThread = onWindowThread || QThread::currentThread() == window;
            const FileStamp now = StampFile(file);
            ++calls;
            for (int i = 0; i < 10000 && slow && !release; ++i)
                QThread::msleep(1);
            return now;
        });
        watch.Follow(path, StampFile(QFile::encodeName(path).toStdString()), nullptr);
        QSignalSpy changed(&watch, &CatalogWatch::Changed);
        auto save = [&] { // as Save does it
            watch.Hold(true);
            replaceFile(path, catalogFile(ours));
            watch.Saved(StampFile(QFile::encodeName(path).toStdString()));
            watch.Hold(false);
        };
        if (how == QLatin1String("theirs")) {
            replaceFile(path, catalogFile(theirs));
            QVERIFY(changed.wait(5000));
            QVERIFY(watch.SeenChanged());
        } else if (how == QLatin1String("ours")) {
            save();
            QTRY_VERIFY(calls >= 1);
        } else if (how == QLatin1String("gone")) {
            // Its look is held on the worker while the watch goes; what it
            // finds reaches no watch.
            slow = true;
            replaceFile(path, catalogFile(theirs));
            QTRY_VERIFY(calls == 1);
        } else {
            slow = true;
            replaceFile(path, catalogFile(theirs));
            QTRY_VERIFY(calls == 1); // the stamp of their version, held on its worker
            save();
            slow = false;
            release = true;
            QTRY_VERIFY(calls >= 2); // the look after the save
        }
        if (how != QLatin1String("gone")) {
            QTest::qWait(400);
            QCOMPARE(changed.size(), how == QLatin1String("theirs") ? 1 : 0);
            QCOMPARE(watch.SeenChanged(), how == QLatin1String("theirs"));
        }
        QVERIFY(!onWindowThread);
    }
    // The stamper's locals outlive its last call.
    release = true;
    QThreadPool::globalInstance()->waitForDone();
    // A result posted for a watch that went is dropped.
    QTest::qWait(50);
}

void TestChanged::openTwice_data()
{
    QTest::addColumn<QString>("holder"); // "running", "dead", "none"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("open in a running copy, No") << "running" << int(MsgAnswer::No) << false;
    QTest::newRow("open in a running copy, Yes") << "running" << int(MsgAnswer::Yes) << true;
    QTest::newRow("lock of a copy that died") << "dead" << -1 << true;
    QTest::newRow("not open elsewhere") << "none" << -1 << true;
}

void TestChanged::openTwice()
{
    QFETCH(QString, holder);
    QFETCH(int, answer);
    QFETCH(bool, opened);
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), catalogFile(Recs{{1, "previous"}}));
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("prev.qly"));
    const QString path = app.path(QStringLiteral("cat.qly"));
    const QString lockName = CatalogWatch::LockFileName(path);
    // Every spelling of the name finds the same lock.
    QCOMPARE(CatalogWatch::LockFileName(app.dir() + QStringLiteral("/./cat.qly")), lockName);
    QVERIFY(QFile::link(path, app.path(QStringLiteral("link.qly"))));
    QCOMPARE(CatalogWatch::LockFileName(app.path(QStringLiteral("link.qly"))), lockName);

    QLockFile other(lockName); // the other copy, in this process for the test
    if (holder == QLatin1String("running")) {
        QVERIFY(other.tryLock(0));
    } else if (holder == QLatin1String("dead")) {
        QFile f(lockName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(deadPid()) + "\nquillery\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    AppFixture::takeMessages();
    if (answer >= 0)
        MsgBoxScript::setNextAnswer(MsgAnswer(answer));
    openThroughDialog(QStringLiteral("cat.qly"));
    const auto shown = MsgBoxScript::shown();
    if (holder == QLatin1String("running")) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("cat.qly is open in another Quillery window. Open it here too?"));
        QCOMPARE(shown[0].caption, QStringLiteral("Confirm"));
        QVERIFY(shown[0].buttons == MsgButtons::YesNo && shown[0].defaultAnswer == MsgAnswer::No);
    } else {
        QCOMPARE(shown.size(), 0);
    }
    QCOMPARE(QString::fromStdString(CurrentFile), opened ? QStringLiteral("cat.qly") : QStringLiteral("prev.qly"));
    QCOMPARE(tree(), opened ? dumpRecs(Sample) : dumpRecs(Recs{{1, "previous"}}));
    if (holder == QLatin1String("running"))
        return;
    // This copy holds the lock now; the previous catalog's lock is given up.
    qint64 pid = 0;
    QString host, appName;
    QVERIFY(QLockFile(lockName).getLockInfo(&pid, &host, &appName));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    QVERIFY(!QFile::exists(CatalogWatch::LockFileName(app.path(QStringLiteral("prev.qly")))));
    // Opening it again here is no second copy.
    openThroughDialog(QStringLiteral("cat.qly"));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(QFile::exists(lockName));
    AppFixture::trigger("IDM_New");
    QVERIFY(!QFile::exists(lockName));
}

// The real program holds the catalog open, under both of its names (a hard
// link too); then it is killed, and its lock is taken over.
void TestChanged::runningCopy()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    // Options that reopen cat.qly at start-up.
    QByteArray options(30, '\0');
    options[0] = 1;
    options[15] = 1;
    options[16] = 7;
    options.replace(17, 7, "cat.qly");
    app.writeFile(QStringLiteral("options.dat"), options);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString sub = app.path(QStringLiteral("env/") + QString::fromLatin1(var));
        QVERIFY(QDir().mkpath(sub));
        env.insert(QString::fromLatin1(var), sub);
    }
    QProcess other;
    other.setProgram(QStringLiteral(QLY_PROGRAM));
    other.setWorkingDirectory(app.dir());
    other.setProcessEnvironment(env);
    other.start();
    QVERIFY2(other.waitForStarted(10000), qPrintable(other.errorString()));
    const QString lockName = CatalogWatch::LockFileName(app.path(QStringLiteral("cat.qly")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockName), 20000);

    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    openThroughDialog(QStringLiteral("cat.qly"));
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("cat.qly is open in another Quillery window. Open it here too?")});
    QCOMPARE(MainForm->Tree.ItemCount(), 0);
    // Under another name of the same file, a hard link, it is the same catalog.
    QCOMPARE(::link(QFile::encodeName(app.path(QStringLiteral("cat.qly"))).constData(),
                    QFile::encodeName(app.path(QStringLiteral("hard.qly"))).constData()), 0);
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    openThroughDialog(QStringLiteral("hard.qly"));
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("hard.qly is open in another Quillery window. Open it here too?")});
    QCOMPARE(MainForm->Tree.ItemCount(), 0);

    // A copy that dies keeps no catalog locked.
    other.kill();
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(QFile::exists(lockName));
    openThroughDialog(QStringLiteral("cat.qly"));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(tree(), dumpRecs(Sample));
    qint64 pid = 0;
    QString host, appName;
    QVERIFY(QLockFile(lockName).getLockInfo(&pid, &host, &appName));
    QCOMPARE(pid, QCoreApplication::applicationPid());
}

// A save by rename makes a new file under the catalog's name: the lock by
// file goes over to it, so that a hard link made later still finds it.
void TestChanged::lockFollowsTheSavedFile()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("cat.qly"));
    const QString path = app.path(QStringLiteral("cat.qly"));
    const QString before = CatalogWatch::FileLockName(path);
    QVERIFY(QFile::exists(before));
    MainForm->Tree.AddChild(0, "added", TNodeData{"", 0, ""});
    AppFixture::trigger("IDM_Save");
    const QString after = CatalogWatch::FileLockName(path);
    QVERIFY(after != before); // written beside and renamed over
    QVERIFY(QFile::exists(after));
    QVERIFY(!QFile::exists(before));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(app.path(QStringLiteral("hard.qly"))).constData()), 0);
    QCOMPARE(CatalogWatch::FileLockName(app.path(QStringLiteral("hard.qly"))), after);
}

void TestChanged::tooBigForMemory()
{
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("prev.qly"));
    const QStringList before = tree();
    // Made in an instant: a header that claims the most items a file can hold, then holes.
    const QString path = app.path(QStringLiteral("huge.qly"));
    app.writeFile(QStringLiteral("huge.qly"), catalogHeader(2147483647) + catalogRecord({1, "a"}));
    if (::truncate(QFile::encodeName(path).constData(), 1700LL * 1024 * 1024 * 1024) != 0)
        QSKIP("the file system takes no sparse file of 1700 GB");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AvailableMemoryFault = [] { return std::optional<std::uint64_t>(std::uint64_t(7) << 30); };
    AppFixture::takeMessages();
    openThroughDialog(QStringLiteral("huge.qly"));
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("huge.qly cannot be opened: it would take about 512.0 GB "
                                                                    "of memory, and only 7.0 GB is available.")});
    QCOMPARE(tree(), before);
    QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("prev.qly"));
    QVERIFY(!QFile::exists(CatalogWatch::LockFileName(path))); // nothing of it is kept
}

namespace {
// A catalog of more items than are read on the window thread, made in an
// instant: a first item, then records of zeros (level 0: top-level items).
constexpr qint32 BigCount = OffThreadItems + 1;
void writeBig(AppFixture& app, const QString& name)
{
    const QString path = app.path(name);
    app.writeFile(name, catalogHeader(BigCount) + catalogRecord({1, "first"}));
    QCOMPARE(::truncate(QFile::encodeName(path).constData(), 26 + qint64(BigCount) * 771), 0);
}

// Holds the worker until released, so that the progress dialog shows; acts
// on the dialog (Cancel or not) once it is showing, then lets the work go on.
// The first `pass` pieces of work go by at once (a save looks at the file first).
class SlowWork {
public:
    explicit SlowWork(bool cancel, int pass = 0)
    {
        OffThreadFault = [this, pass]() mutable {
            if (pass-- > 0)
                return;
            for (int i = 0; i < 20000 && !m_release; ++i)
                QThread::msleep(1);
        };
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this, cancel] {
            ++ticks;
            auto* progress = MainForm->findChild<QProgressDialog*>(QStringLiteral("OffThreadProgress"));
            if (!progress || !progress->isVisible() || m_release)
                return;
            shown = true;
            label = progress->labelText();
            maximum = progress->maximum();
            if (cancel)
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            m_release = true;
        });
        m_poll.start();
    }
    ~SlowWork() { OffThreadFault = {}; }
    int ticks = 0; // the window thread's timers fire all the while
    bool shown = false;
    QString label;
    int maximum = -1; // 0: a busy bar, without a figure

private:
    QTimer m_poll;
    std::atomic<bool> m_release{false};
};
} // namespace

void TestChanged::bigOpen_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("let run") << false;
}

void TestChanged::bigOpen()
{
    QFETCH(bool, cancel);
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("prev.qly"));
    selectPath({QStringLiteral("b.txt")});
    const QStringList before = tree();
    writeBig(app, QStringLiteral("big.qly"));

    SlowWork slow(cancel);
    openThroughDialog(QStringLiteral("big.qly"));
    QVERIFY(slow.shown);
    QCOMPARE(slow.label, QStringLiteral("Opening big.qly..."));
    QCOMPARE(slow.maximum, 1000);
    QVERIFY2(slow.ticks >= 25, qPrintable(QString::number(slow.ticks)));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    if (cancel) {
        QCOMPARE(tree(), before);
        QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("prev.qly"));
        QCOMPARE(currentPath(), QStringLiteral("b.txt"));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillery - prev.qly"));
        QVERIFY(!QFile::exists(CatalogWatch::LockFileName(app.path(QStringLiteral("big.qly")))));
    } else {
        QCOMPARE(MainForm->Tree.ItemCount(), BigCount);
        QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("big.qly"));
    }
}

// What fails on the worker is shown as the same failure on the window thread would be.
void TestChanged::bigOpenRunsOutOfMemory()
{
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), catalogFile(Sample));
    openThroughDialog(QStringLiteral("prev.qly"));
    const QStringList before = tree();
    writeBig(app, QStringLiteral("big.qly"));
    OffThreadFault = [] { throw std::bad_alloc(); };
    AppFixture::takeMessages();
    openThroughDialog(QStringLiteral("big.qly"));
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("Out of memory.")});
    QCOMPARE(tree(), before);
    QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("prev.qly"));
}

void TestChanged::bigSave_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("let run") << false;
}

void TestChanged::bigSave()
{
    QFETCH(bool, cancel);
    AppFixture app;
    writeBig(app, QStringLiteral("big.qly"));
    openThroughDialog(QStringLiteral("big.qly"));
    QCOMPARE(MainForm->Tree.ItemCount(), BigCount);
    addFolder(QStringLiteral("mine"));
    const QByteArray before = app.readFile(QStringLiteral("big.qly"));

    SlowWork slow(cancel, 1);
    AppFixture::trigger("IDM_Save");
    QVERIFY(slow.shown);
    QCOMPARE(slow.label, QStringLiteral("Saving big.qly..."));
    QCOMPARE(slow.maximum, 1000);
    QVERIFY(AppFixture::takeMessages().isEmpty()); // a cancelled save is no failure to report
    QCOMPARE(Modified, cancel);
    const QByteArray after = app.readFile(QStringLiteral("big.qly"));
    if (cancel) {
        QVERIFY(after == before);
        QCOMPARE(QDir(app.dir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")), QStringList{});
    } else {
        QCOMPARE(after.size(), 26 + qint64(BigCount + 1) * 771);
    }
    // The watch took this copy's own write for no change by another program.
    QTest::qWait(400);
    QVERIFY(MainForm->StatusText().isEmpty());
}

void TestChanged::bigReport_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("let run") << false;
}

void TestChanged::bigReport()
{
    QFETCH(bool, cancel);
    AppFixture app;
    writeBig(app, QStringLiteral("big.qly"));
    openThroughDialog(QStringLiteral("big.qly"));
    app.writeFile(QStringLiteral("report.txt"), "an older report");

    SlowWork slow(cancel);
    bool stayedOpen = false;
    AppFixture::whenModal([&](QWidget* w) {
        auto* f = qobject_cast<TReportForm*>(w);
        QVERIFY(f);
        f->ReportEdit->setText(QStringLiteral("report.txt"));
        QTest::mouseClick(f->ReportBitBtn, Qt::LeftButton);
        stayedOpen = f->isVisible();
        if (!stayedOpen) // the report done dialog comes next
            AppFixture::whenModal([](QWidget* done) { QMetaObject::invokeMethod(done, "reject", Qt::QueuedConnection); });
        if (stayedOpen)
            QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Report");
    QVERIFY(slow.shown);
    QCOMPARE(slow.label, QStringLiteral("Writing the report report.txt..."));
    QCOMPARE(slow.maximum, 0);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(stayedOpen, cancel);
    const QByteArray report = app.readFile(QStringLiteral("report.txt"));
    if (cancel)
        QCOMPARE(report, QByteArray("an older report"));
    else
        QVERIFY(report.size() > BigCount);
}

QLY_GUI_TEST_MAIN(TestChanged)
#include "tst_changed.moc"
