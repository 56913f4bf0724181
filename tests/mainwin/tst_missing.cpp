// The missing-file check: its states, the marks and counts it leaves, and
// that it never trusts a tree that changed under it or waits for a hung disk.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"
#include "support/Gate.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "shell/Filef.h"
#include "shell/FreedesktopShell.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <set>
#include <thread>

namespace {

// The default text matters: navigation() expects the path bar to end in "file" once such an item
// is current. The 1 and the path in the data make it a file item; addFolder passes 0 and no path.
CatalogNode* addFile(CatalogNode* parent, const std::string& path, const std::string& text = "file")
{
    CatalogTree& t = MainForm->Tree;
    return &t.Item(t.AddChild(t.Index(*parent), text, TNodeData{"", 1, path}));
}

CatalogNode* addFolder(CatalogNode* parent, const std::string& text)
{
    CatalogTree& t = MainForm->Tree;
    return &t.Item(t.AddChild(t.Index(*parent), text, TNodeData{"", 0, ""}));
}

CatalogNode* root() { return &MainForm->Tree.Root(); }

FileState stateOf(CatalogNode* n) { return MainForm->Marks->stateOf(n); }

// Asks the model through the item's index, as a view would, so a test that uses it covers the path
// from the marks to what is shown and not only MissingMarks itself.
QVariant role(CatalogNode* n, int r) { return MainForm->OutlineItems->data(MainForm->IndexOf(n), r); }

// Starts a check and runs the event loop till it ends; false means it was still going after ms.
// The loop has to run, since a test that merely blocked would hold up the window thread that takes
// in the results.
bool waitForCheck(int ms = 10000)
{
    MainForm->Marks->check();
    // One turn of the event loop before the first poll, so that events already queued are handled
    // before checking() is asked.
    QTest::qWait(0);
    return QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, ms);
}

// Paths under /net/ do not answer, those in present are there, all others are missing;
// every look-up is counted.
struct Disk {
    std::set<std::string> present;
    // Shared with the look-up made by use(), so the test can set the count back to 0 between two
    // steps and still read what the fake counts. Atomic because the look-ups run on the check's
    // threads.
    std::shared_ptr<std::atomic<int>> lookUps = std::make_shared<std::atomic<int>>(0);
    void use(FakeShell& shell) const
    {
        // The set is copied here, so paths put into present after use() are not seen by the fake;
        // fill it first. The counter is the one shared object, and nothing in the lambda refers
        // back to the Disk.
        shell.lookUp = [present = present, count = lookUps](const std::string& path) {
            ++*count;
            // rfind with position 0 can match only at the start, so this is a test for a prefix:
            // "/net/u1" fits, "/home/net/u1" does not.
            if (path.rfind("/net/", 0) == 0)
                return FileState::Unreachable;
            return present.count(path) ? FileState::Present : FileState::Missing;
        };
    }
};

// Writes the tree as a catalog file in the fixture's folder and gives back its bytes, so that two
// states can be compared whole. A failed write gives an empty array, and two failures would
// compare equal, so callers first check that the array they compare with is not empty.
QByteArray savedBytes(AppFixture& app, const QString& name)
{
    const CatalogWriteResult r = WriteCatalog(MainForm->Tree, app.path(name).toStdString());
    return r.ok() ? app.readFile(name) : QByteArray();
}

// Lets held look-ups go and waits till no thread of the check is in one: run
// before what the fake's look-ups use goes, when a test ends or fails early.
void letGo(std::initializer_list<Gate*> gates)
{
    // The gates open first: settle() waits for the very threads the gates hold, so the other order
    // would wait out the whole 30 seconds.
    for (Gate* gate : gates)
        gate->open();
    // Ends the whole program rather than failing one test, because a thread still in a look-up
    // would go on using gates and counters that the caller is about to free.
    if (MainForm && !MainForm->Marks->worker().settle(std::chrono::seconds(30)))
        qFatal("A file check's thread is still in a look-up the test held");
}

// A dead network mount at /net/dead: its look-ups never come back till the
// gate opens. Elsewhere paths under /home/ok are there and the others are
// missing; with holdHome set the first two of them wait at gates of their own.
// It goes before the fixture and lets the look-ups go, so that no thread is
// left in it when it is freed.
struct DeadMount {
    enum Order { DeadFirst, Alternate }; // of the files of the root
    // Three gates, so that a test can let the two held home look-ups go one by one while the dead
    // mount stays stuck.
    Gate gate, firstHome, secondHome;
    bool holdHome = false; // set before the check starts
    // Counted on the check's threads and read by the test, hence atomic. onHung counts look-ups
    // that went into the dead mount, whether or not they ever came back.
    std::atomic<int> onHung{0}, homeAsked{0};
    std::vector<CatalogNode*> dead, home; // each in the order of the root's files
    // Sets up the fake shell and a new catalog with all its files in the root, but starts no
    // check, so a test can still set holdHome and the worker's bounds.
    DeadMount(FakeShell& shell, int deadFiles, int homeFiles, Order order = DeadFirst) : m_shell(shell)
    {
        shell.mounts = {"/", "/net/dead"};
        shell.lookUp = [this](const std::string& path) {
            if (path.rfind("/net/dead/", 0) == 0) {
                // Counted before the wait, so a look-up that is stuck is already in the number
                // when the test reads it.
                ++onHung;
                gate.wait();
            } else if (holdHome) {
                // The old value decides: the first home look-up gets 0 and waits at firstHome, the
                // second gets 1 and waits at secondHome, and from the third on none waits. The
                // atomic increment keeps two threads from getting the same number.
                const int n = homeAsked++;
                if (n < 2)
                    (n == 0 ? firstHome : secondHome).wait();
            }
            // A look-up of the dead mount ends here too once the gate is open, and then answers
            // missing; tests that expect unreachable there look at the states while the gate is
            // still closed.
            return path.rfind("/home/ok", 0) == 0 ? FileState::Present : FileState::Missing;
        };
        MainForm->ApplyEnabling(EnableEvent::NewCatalog);
        const auto addDead = [&](int i) { dead.push_back(addFile(root(), "/net/dead/" + std::to_string(i))); };
        const auto addHome = [&](int i) {
            // Odd numbers are there and even ones are missing: 0 gives /home/gone0, 1 gives
            // /home/ok1. The tests work out the state they expect of home[i] from i % 2 in the
            // same way.
            home.push_back(addFile(root(), (i % 2 ? "/home/ok" : "/home/gone") + std::to_string(i)));
        };
        // With Alternate, 50 and 50 give 50 pairs and the two loops below add nothing. With
        // DeadFirst it is 0, so all dead files come before all home files. With unequal numbers
        // the surplus would follow the pairs.
        const int alternating = order == Alternate ? std::min(deadFiles, homeFiles) : 0;
        for (int i = 0; i < alternating; ++i) {
            addDead(i);
            addHome(i);
        }
        for (int i = alternating; i < deadFiles; ++i)
            addDead(i);
        for (int i = alternating; i < homeFiles; ++i)
            addHome(i);
    }
    ~DeadMount()
    {
        // The threads must be out of the look-up before it is cleared, since the lambda uses this
        // object's gates, counters and holdHome through its captured pointer.
        letGo({&gate, &firstHome, &secondHome});
        m_shell.lookUp = {};
    }
    // The look-up holds a pointer to this object, so a copy would leave the shell calling into the
    // first one, and both would clear it.
    DeadMount(const DeadMount&) = delete;
    DeadMount& operator=(const DeadMount&) = delete;

private:
    FakeShell& m_shell;
};

} // namespace

// QTest runs a slot once for each row of the slot of the same name with _data, where there is one.
// Tests that need the window make their own AppFixture first; whatever the look-ups use has to
// outlast the check's threads, which is what letGo() and DeadMount see to.
class TestMissing : public QObject {
    Q_OBJECT
private slots:
    void mountTable_data();
    void mountTable();
    void states_data();
    void states();
    void realFiles();
    void marksAndCounts();
    void emptyFolderIsALeaf();
    void navigation();
    void navigationFollowsEdits_data();
    void navigationFollowsEdits();
    void cancelledByNewAndOpen_data();
    void cancelledByNewAndOpen();
    void resultsAfterDelete();
    void hungLookUp();
    void threadRefused_data();
    void threadRefused();
    void checkAfterDrop();
    void checkOnComingBack();
    void removedBranchDropsItsMarks();
    void mountNamesWithBlanks_data();
    void mountNamesWithBlanks();
    void removeMissing();
    void removeMissingQuestion_data();
    void removeMissingQuestion();
    void marksOutliveFilterAndEdits();
    void movedBranchTakesItsMarks();
    void marksInSlices();
    void folderOnDisk();
    void countFollowsEdits_data();
    void countFollowsEdits();
};

void TestMissing::mountTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mount"); // "" for none
    QTest::addColumn<bool>("unmountedMedia");
    QTest::newRow("root") << "/home/a.txt" << "/" << false;
    QTest::newRow("longest wins") << "/media/usb/x/a.txt" << "/media/usb" << false;
    // "/media/usb" is the start of this text but not a folder above the file, so the nearest mount
    // is "/". A path under /media that lies on the root's mount counts as media that is not
    // mounted.
    QTest::newRow("a longer name is another place") << "/media/usb2/a.txt" << "/" << true;
    // The table is given "/srv/net/", yet the path must fall under it and "/srv/net" must lead to
    // the same entry.
    QTest::newRow("trailing slash of a mount") << "/srv/net/a.txt" << "/srv/net" << false;
    QTest::newRow("run media mounted") << "/run/media/u/disk/a" << "/run/media/u/disk" << false;
    QTest::newRow("run media gone") << "/run/media/u/other/a" << "/" << true;
    // A path that does not start at the root lies under no mount, not even "/"; mountOf() then
    // gives count().
    QTest::newRow("relative") << "a.txt" << "" << false;
}

void TestMissing::mountTable()
{
    QFETCH(QString, path);
    QFETCH(QString, mount);
    QFETCH(bool, unmountedMedia);
    // "/media/usb" stands in the list twice and one entry ends in a slash, as a check that neither
    // upsets the search.
    const MountTable table({"/", "/media/usb", "/srv/net/", "/run/media/u/disk", "/media/usb"});
    const std::size_t m = table.mountOf(path.toStdString());
    QCOMPARE(m == table.count(), mount.isEmpty());
    // mountOf() gives a position in the table, not a name. Asking it for the mount's own path and
    // comparing the positions keeps the test free of how the table is ordered and whether it drops
    // the double.
    if (!mount.isEmpty())
        QCOMPARE(table.mountOf(mount.toStdString()), m);
    QCOMPARE(table.unmountedMedia(path.toStdString(), m), unmountedMedia);
    // The system's own table holds the root at least.
    const std::vector<std::string> own = FreedesktopShell().mountPoints();
    QVERIFY(std::find(own.begin(), own.end(), "/") != own.end());
}

void TestMissing::states_data()
{
    QTest::addColumn<QStringList>("mounts");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer"); // what the look-up says
    QTest::addColumn<int>("state");
    const QStringList plain{"/"};
    const QStringList usb{"/", "/media/usb"};
    QTest::newRow("present") << plain << "/home/u/a.txt" << "present" << int(FileState::Present);
    QTest::newRow("missing") << plain << "/home/u/a.txt" << "missing" << int(FileState::Missing);
    QTest::newRow("no answer") << plain << "/net/a.txt" << "unreachable" << int(FileState::Unreachable);
    // The look-up alone would say missing. With only "/" mounted, the file's disk is away rather
    // than the file, so the check has to turn the answer into unreachable.
    QTest::newRow("media not mounted") << plain << "/media/usb/a.txt" << "missing" << int(FileState::Unreachable);
    QTest::newRow("run media not mounted") << plain << "/run/media/u/usb/a.txt" << "missing"
                                           << int(FileState::Unreachable);
    // The same path and the same answer as two rows above, but now /media/usb is mounted, so
    // missing is believed.
    QTest::newRow("media mounted, gone") << usb << "/media/usb/a.txt" << "missing" << int(FileState::Missing);
    // Only an answer of missing is put in doubt by the place of the path; a file that was found is
    // present even under /media without a mount there.
    QTest::newRow("media on the root disk, there") << plain << "/media/a.txt" << "present"
                                                   << int(FileState::Present);
    // /mediafoo shares its first letters with /media and with the mount, but is neither on that
    // mount nor under the media folder, so missing stands.
    QTest::newRow("mediafoo is no media") << QStringList{"/", "/media"} << "/mediafoo/a.txt" << "missing"
                                          << int(FileState::Missing);
}

void TestMissing::states()
{
    QFETCH(QStringList, mounts);
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(int, state);
    AppFixture app;
    app.shell.mounts.clear();
    for (const QString& m : mounts)
        app.shell.mounts.push_back(m.toStdString());
    // answer is captured by value, since the look-up is called from the check's threads.
    app.shell.lookUp = [answer](const std::string&) {
        return answer == u"present" ? FileState::Present
               : answer == u"missing" ? FileState::Missing
                                      : FileState::Unreachable;
    };
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* n = addFile(root(), PathBytes(path));
    QVERIFY(waitForCheck());
    QCOMPARE(int(stateOf(n)), state);
    // The same state is read in three ways, from the marks, through the model's role and from the
    // counters, so that none of them can drift from the others unnoticed.
    QCOMPARE(role(n, OutlineModel::FileStateRole).toInt(), state);
    QCOMPARE(MainForm->Marks->missing(), state == int(FileState::Missing) ? 1 : 0);
    QCOMPARE(MainForm->Marks->unreachable(), state == int(FileState::Unreachable) ? 1 : 0);
}

void TestMissing::realFiles()
{
    AppFixture app;
    // From here the look-ups go to the disk itself and no longer to the fake's lists, so the paths
    // must be real ones in the fixture's folder.
    app.shell.useRealFiles = true;
    QDir(app.dir()).mkdir(QStringLiteral("sub"));
    app.writeFile(QStringLiteral("here.txt"), "x");
    app.writeFile(QStringLiteral("name with blanks ä.txt"), "x");
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* here = addFile(root(), PathBytes(app.path(QStringLiteral("here.txt"))));
    CatalogNode* blanks = addFile(root(), PathBytes(app.path(QStringLiteral("name with blanks ä.txt"))));
    CatalogNode* gone = addFile(root(), PathBytes(app.path(QStringLiteral("gone.txt"))));
    CatalogNode* dir = addFile(root(), PathBytes(app.path(QStringLiteral("sub"))));
    // A path that goes on below a plain file: the system reports an error other than the usual "no
    // such file", and it must still count as missing and not as unreachable.
    CatalogNode* under = addFile(root(), PathBytes(app.path(QStringLiteral("here.txt/inside"))));
    QVERIFY(waitForCheck());
    QCOMPARE(stateOf(here), FileState::Present);
    QCOMPARE(stateOf(blanks), FileState::Present);
    QCOMPARE(stateOf(gone), FileState::Missing);
    QCOMPARE(stateOf(dir), FileState::Folder);
    QCOMPARE(stateOf(under), FileState::Missing);

    // The file comes back: Check files finds it.
    app.writeFile(QStringLiteral("gone.txt"), "x");
    AppFixture::trigger("IDM_CheckFiles");
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    QCOMPARE(stateOf(gone), FileState::Present);
    // Only here.txt/inside is left; gone.txt was taken off the count when it was found.
    QCOMPARE(MainForm->Marks->missing(), 1);
}

void TestMissing::marksAndCounts()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* photos = addFolder(root(), "Photos");
    CatalogNode* y2019 = addFolder(photos, "2019");
    CatalogNode* other = addFolder(root(), "Other");
    CatalogNode* lost = addFile(y2019, "/home/a/Photos/2019/x.jpg");
    // With the lost file that makes 1,204 files, enough for the count in the status area to need a
    // group separator.
    for (int i = 0; i < 1203; ++i) {
        const std::string p = "/home/a/Other/" + std::to_string(i);
        app.shell.files.insert(p);
        addFile(other, p);
    }
    QVERIFY(waitForCheck());
    QCOMPARE(stateOf(lost), FileState::Missing);
    QCOMPARE(role(lost, Qt::ToolTipRole).toString(), QStringLiteral("File not found: /home/a/Photos/2019/x.jpg"));
    QVERIFY(role(other->Child(0), Qt::ToolTipRole).isNull());
    // The mark reaches every folder above, however collapsed, and no other.
    QVERIFY(role(photos, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(y2019, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(!role(other, OutlineModel::HoldsMissingRole).toBool());
    // Copies of one QIcon keep its cacheKey, so equal keys mean the same picture and different
    // keys mean different ones, without comparing pixels.
    const qint64 markedFolder = role(photos, Qt::DecorationRole).value<QIcon>().cacheKey();
    QVERIFY(markedFolder != role(other, Qt::DecorationRole).value<QIcon>().cacheKey());
    QVERIFY(role(lost, Qt::DecorationRole).value<QIcon>().cacheKey() !=
            role(other->Child(0), Qt::DecorationRole).value<QIcon>().cacheKey());

    // The default locale is changed before the check, because the text of the status area is read
    // after it and has to be built with the new separators: 1,204 here and 1.204 in German below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->MissingPanel->text(), QStringLiteral("1 of 1,204 files missing"));
    // Two more files go, so 1 missing becomes 3 while the total stays at 1,204.
    for (int i = 0; i < 2; ++i)
        app.shell.files.erase("/home/a/Other/" + std::to_string(i));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->MissingPanel->text(), QStringLiteral("3 of 1.204 files missing"));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
    QVERIFY(AppFixture::enabled("IDM_NextMissing"));

    // All found again: the marks go and the status says nothing.
    app.shell.files.insert("/home/a/Photos/2019/x.jpg");
    app.shell.files.insert("/home/a/Other/0");
    app.shell.files.insert("/home/a/Other/1");
    QVERIFY(waitForCheck());
    QVERIFY(!role(photos, OutlineModel::HoldsMissingRole).toBool());
    QCOMPARE(role(photos, Qt::DecorationRole).value<QIcon>().cacheKey(),
             role(other, Qt::DecorationRole).value<QIcon>().cacheKey());
    QCOMPARE(MainForm->MissingPanel->text(), QString());
    QVERIFY(!AppFixture::enabled("IDM_NextMissing"));
    QVERIFY(!AppFixture::enabled("IDM_PrevMissing"));
}

void TestMissing::emptyFolderIsALeaf()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    app.shell.files.insert("/here");
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* empty = addFolder(root(), "Empty");
    CatalogNode* full = addFolder(root(), "Full");
    CatalogNode* present = addFile(full, "/here");
    // Gives "Full" a child that is missing, so three pictures can be told apart: a plain file's, a
    // missing file's and a folder's with children.
    CatalogNode* gone = addFile(full, "/gone");
    QVERIFY(waitForCheck());
    const auto picture = [](CatalogNode* n) { return role(n, Qt::DecorationRole).value<QIcon>().cacheKey(); };
    // Pictured by its state, as any item without children; the marks stay the files' own.
    QCOMPARE(picture(empty), picture(present));
    QVERIFY(picture(empty) != picture(full));
    QCOMPARE(stateOf(gone), FileState::Missing);
    QVERIFY(picture(gone) != picture(empty));
    QVERIFY(!MainForm->OutlineItems->hasChildren(MainForm->IndexOf(empty))); // no expander
}

void TestMissing::navigation()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    app.shell.files = {"/ok1", "/ok2"};
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* a = addFolder(root(), "A");
    CatalogNode* ok1 = addFile(a, "/ok1");
    CatalogNode* m1 = addFile(a, "/m1");
    CatalogNode* b = addFolder(root(), "B");
    CatalogNode* inner = addFolder(b, "Inner");
    CatalogNode* m2 = addFile(inner, "/m2");
    addFile(root(), "/ok2");
    QVERIFY(waitForCheck());
    // The commands start from the tree's current item, so selecting alone is not taken for
    // granted: the click is played as well. In the order of the tree the files are ok1, m1, m2,
    // ok2.
    MainForm->SelectNode(ok1);
    MainForm->OutlineClick();
    AppFixture::trigger("IDM_NextMissing");
    QCOMPARE(MainForm->Tree.Current(), m1);
    AppFixture::trigger("IDM_NextMissing");
    QCOMPARE(MainForm->Tree.Current(), m2);
    // Its branch opened, the path bar follows.
    QVERIFY(b->Expanded() && inner->Expanded());
    QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(m2)).isValid());
    QVERIFY(MainForm->PathPanel->text().endsWith(QStringLiteral("file")));
    AppFixture::trigger("IDM_NextMissing"); // wraps around
    QCOMPARE(MainForm->Tree.Current(), m1);
    AppFixture::trigger("IDM_PrevMissing");
    QCOMPARE(MainForm->Tree.Current(), m2);
    AppFixture::trigger("IDM_PrevMissing");
    QCOMPARE(MainForm->Tree.Current(), m1);
    // The key does what the Next missing command does: from m1 it goes on to m2.
    QTest::keyClick(MainForm->Outline, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(MainForm->Tree.Current(), m2);
}

void TestMissing::navigationFollowsEdits_data()
{
    QTest::addColumn<QString>("edit");
    // The row's name is also the edit to make. "none" fits no branch of the test, so there the
    // tree is compared as it was first checked.
    for (const char* e : {"none", "delete a missing file", "delete a folder holding some", "move a missing file up",
                          "move a folder holding some down", "undo a delete", "undo and redo a delete",
                          "undo a move", "remove missing and undo", "copy a folder holding some",
                          "drop a missing file first", "found again", "filtered"})
        QTest::newRow(e) << QString::fromLatin1(e);
}

// After each edit, Next and Previous missing from every item (and from none)
// give what a walk of the whole tree would, wrapping at both ends.
void TestMissing::navigationFollowsEdits()
{
    QFETCH(QString, edit);
    AppFixture app;
    app.shell.useRealFiles = false;
    app.shell.files = {"/ok1", "/ok2", "/ok3"};
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // In the order of the tree: A 1, ok1 2, m1 3, Sub 4, m2 5, ok2 6, B 7, m3 8, m4 9, C 10, ok3
    // 11. The edits below change this order, add to it or take from it, and the index of an item
    // follows its place.
    CatalogNode* a = addFolder(root(), "A");
    addFile(a, "/ok1");
    addFile(a, "/m1");
    CatalogNode* sub = addFolder(a, "Sub");
    CatalogNode* m2 = addFile(sub, "/m2");
    addFile(sub, "/ok2");
    CatalogNode* b = addFolder(root(), "B");
    CatalogNode* m3 = addFile(b, "/m3");
    CatalogNode* m4 = addFile(root(), "/m4");
    CatalogNode* c = addFolder(root(), "C");
    addFile(c, "/ok3");
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->Marks->missing(), 4);

    // Record() is how the window takes an edit in, so that Undo has a step to take back. Editor
    // makes the edit and hands over the step, whose ownership passes on.
    auto record = [](std::unique_ptr<EditStep> step) { MainForm->Record(std::move(step)); };
    if (edit == "delete a missing file") {
        record(MainForm->Editor.Delete(*m2));
    } else if (edit == "delete a folder holding some") {
        record(MainForm->Editor.Delete(*sub));
    } else if (edit == "move a missing file up") {
        // m4 was the last missing file and becomes the first child of A, in front of m1, so the
        // order of the missing files changes although their number does not.
        record(MainForm->Editor.Move(*m4, *a, 0));
    } else if (edit == "move a folder holding some down") {
        // A goes behind ok3 in C with everything in it, so m1 and m2, until now the first two,
        // come after m3 and m4.
        record(MainForm->Editor.Move(*a, *c, 1));
    } else if (edit == "undo a delete" || edit == "undo and redo a delete") {
        record(MainForm->Editor.Delete(*a));
        AppFixture::trigger("IDM_Undo");
        if (edit == "undo and redo a delete")
            AppFixture::trigger("IDM_Redo");
    } else if (edit == "undo a move") {
        // B with m3 goes into Sub in front of m2, and Undo has to restore the order as well as the
        // places.
        record(MainForm->Editor.Move(*b, *sub, 0));
        AppFixture::trigger("IDM_Undo");
    } else if (edit == "remove missing and undo") {
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_RemoveMissing");
        QCOMPARE(MainForm->Marks->missing(), 0);
        AppFixture::trigger("IDM_Undo");
    } else if (edit == "copy a folder holding some") {
        // The copy of m2 is a new item with a state of its own, so the missing files become five;
        // the wait after the edits gives its look-up time to end.
        record(MainForm->Editor.Copy(*sub, *b, 0));
    } else if (edit == "drop a missing file first") {
        // A drop adds at the end of the folder. Moving the new item to the front then makes the
        // file that was marked last the first of all missing ones.
        std::vector<CatalogTree::NewItem> items{{MainForm->Tree.Intern("new"), MainForm->Tree.MakeData(1, "/m0", "")}};
        record(MainForm->Editor.Drop(*a, std::move(items)));
        record(MainForm->Editor.Move(*a->Child(a->ChildCount() - 1), *a, 0));
    } else if (edit == "found again") {
        app.shell.files.insert("/m3");
        QVERIFY(waitForCheck());
    } else if (edit == "filtered") {
        MainForm->FindBar->Open(QStringLiteral("m"));
        MainForm->FindBar->WaitForSearch();
        // The delete below is made with the filter on, when the model shows only a part of the
        // tree; Next and Previous still go by the whole tree.
        MainForm->FindBar->FindFilter->setChecked(true);
        record(MainForm->Editor.Delete(*m3));
    }
    // Edits that bring files in start look-ups of their own, so the marks are compared only when
    // no check is under way.
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));

    CatalogTree& t = MainForm->Tree;
    // The yardstick: the missing files as one pass over the tree finds them, taking nothing from
    // the ordered list that MissingMarks keeps.
    std::vector<CatalogNode*> walk;
    for (CatalogNode* n = t.First(); n; n = t.Next(n))
        if (stateOf(n) == FileState::Missing)
            walk.push_back(n);
    QCOMPARE(MainForm->Marks->allMissing(), walk);
    QCOMPARE(MainForm->Marks->missing(), std::int64_t(walk.size()));
    // front() and back() are used below and need at least one; each edit in the list leaves some
    // files missing.
    QVERIFY(!walk.empty());
    std::vector<CatalogNode*> froms{nullptr};
    for (CatalogNode* n = t.First(); n; n = t.Next(n))
        froms.push_back(n);
    for (CatalogNode* from : froms) {
        // The first missing after from, round the end; the last before it, round the top.
        const int at = from ? t.Index(*from) : 0;
        // The two ends are the answers when the search goes round, and the loops replace them only
        // if something nearer is found. From m4 at 9 in the unedited tree, nothing lies above 9,
        // so next stays m1, while previous becomes m3 at 8.
        CatalogNode* next = walk.front();
        CatalogNode* previous = walk.back();
        for (CatalogNode* m : walk)
            if (t.Index(*m) > at) {
                // The list is in the order of the tree, so the first item past the start is the
                // nearest; the loop for previous has no break because there the last hit is the
                // nearest.
                next = m;
                break;
            }
        for (CatalogNode* m : walk)
            if (from && t.Index(*m) < at)
                previous = m;
        const QByteArray where = from ? QByteArray::number(at) : QByteArray("none");
        QVERIFY2(MainForm->Marks->nextMissing(from, false) == next, where);
        QVERIFY2(MainForm->Marks->nextMissing(from, true) == previous, where);
    }
    // Through the commands from the first item: each in turn, round past the
    // last to the first, and back round the top to the last.
    QVERIFY(stateOf(t.First()) != FileState::Missing);
    MainForm->SelectNode(t.First());
    MainForm->OutlineClick();
    // One step more than there are files: with four, k = 4 gives walk[0], the wrap from the last
    // to the first. Previous then wraps back from there.
    for (std::size_t k = 0; k <= walk.size(); ++k) {
        AppFixture::trigger("IDM_NextMissing");
        QCOMPARE(MainForm->Tree.Current(), walk[k % walk.size()]);
        QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(walk[k % walk.size()])).isValid());
    }
    AppFixture::trigger("IDM_PrevMissing");
    QCOMPARE(MainForm->Tree.Current(), walk.back());
}

void TestMissing::cancelledByNewAndOpen_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("New") << false;
    QTest::newRow("Open") << true;
}

void TestMissing::cancelledByNewAndOpen()
{
    QFETCH(bool, open);
    AppFixture app;
    Gate gate;
    std::atomic<int> calls{0};
    app.shell.lookUp = [&](const std::string&) {
        // Only the first look-up waits; any later one answers at once. The counter is atomic
        // because several threads may ask.
        if (calls++ == 0)
            gate.wait();
        return FileState::Missing;
    };
    // Made after the gate and the counter, so it runs before they are freed, however the test
    // ends; the fixture, made first, is still there then.
    auto release = qScopeGuard([&] { letGo({&gate}); });
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    for (int i = 0; i < 3; ++i)
        addFile(root(), "/f" + std::to_string(i));
    // With one thread the whole check stands still at the first of the three files, so New or Open
    // comes while all its results are outstanding.
    MainForm->Marks->worker().threads = 1;
    MainForm->Marks->check();
    QVERIFY(QTest::qWaitFor([&] { return gate.waiting() == 1; }));
    QVERIFY(MainForm->Marks->checking());
    if (open) {
        // Another catalog, read from disk, through the reader the Open dialog uses.
        CatalogTree other;
        other.AddChild(0, "other", TNodeData{"", 1, "/other"});
        MainForm->DisposeNodes();
        MainForm->Tree.ReplaceWith(other);
    } else {
        MainForm->IDM_NewClick();
    }
    // No check may be left, or at most one of the single file the opened catalog holds; a total of
    // 3 would mean the old check had gone on.
    QVERIFY(!MainForm->Marks->checking() || MainForm->Marks->worker().total() <= 1);
    gate.open();
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    // The old look-up has only just been let go. This gives its late answer time to arrive, so
    // that the counts below would show it if it were taken in.
    QTest::qWait(100);
    // Only what the new catalog holds was counted.
    QCOMPARE(MainForm->Marks->missing(), open ? 1 : 0);
    QCOMPARE(MainForm->Marks->files(), open ? 1 : 0);
}

void TestMissing::resultsAfterDelete()
{
    AppFixture app;
    Gate gate;
    app.shell.lookUp = [&](const std::string&) {
        gate.wait();
        return FileState::Missing;
    };
    auto release = qScopeGuard([&] { letGo({&gate}); });
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* folder = addFolder(root(), "F");
    addFile(folder, "/a");
    addFile(folder, "/a2");
    CatalogNode* keep = addFile(root(), "/b");
    MainForm->Marks->check();
    // At least one and not a fixed number, since the test leaves the number of threads as it is.
    QVERIFY(QTest::qWaitFor([&] { return gate.waiting() >= 1; }));
    // The folder goes with its files while their look-ups are under way.
    MainForm->Tree.Remove(MainForm->Tree.Index(*folder));
    gate.open();
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    QCOMPARE(stateOf(keep), FileState::Missing);
    // Three answers of missing come in, but two belong to items that are gone by then. They must
    // be dropped by more than their position: /b has moved up into the place where the folder was.
    QCOMPARE(MainForm->Marks->missing(), 1);
    QCOMPARE(MainForm->Marks->files(), 1);
    QVERIFY(!role(keep, OutlineModel::HoldsMissingRole).toBool());
}

void TestMissing::hungLookUp()
{
    AppFixture app;
    // Alternate, so that a chunk holds paths passed over and paths asked.
    DeadMount disk(app.shell, 50, 50, DeadMount::Alternate);
    const std::vector<CatalogNode*>& dead = disk.dead;
    const std::vector<CatalogNode*>& home = disk.home;
    // Short, so that the test need not wait long; it is how long a look-up may take before the
    // check gives it up.
    MainForm->Marks->worker().hangBound = std::chrono::milliseconds(100);
    MainForm->Marks->worker().threads = 2;
    // The window thread goes on meanwhile.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QVERIFY(waitForCheck(10000));
    QVERIFY(ticks > 5);
    for (CatalogNode* n : dead)
        QCOMPARE(stateOf(n), FileState::Unreachable);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(stateOf(home[i]), i % 2 ? FileState::Present : FileState::Missing);
    // All 50 files of the dead mount, including the many that were never asked, and the 25 even
    // numbers of the 50 home files.
    QCOMPARE(MainForm->Marks->unreachable(), 50);
    QCOMPARE(MainForm->Marks->missing(), 25);
    // Once given up, the rest of the mount was not asked: at most one stuck
    // look-up for each thread that was there.
    QVERIFY2(disk.onHung <= 2, qPrintable(QString::number(disk.onHung)));
    QCOMPARE(role(dead[0], Qt::ToolTipRole).toString(), QStringLiteral("Not reachable: /net/dead/0"));

    // Its properties, Open and Quick View say it is not found without asking the mount again.
    select(dead[0]);
    // The marks already say that the file cannot be reached, so the commands must answer from
    // them: if this count went up, the window thread itself would have asked the dead mount.
    const int asked = app.shell.existsAsked;
    for (const char* command : {"IDM_FProp", "IDM_FOpen", "IDM_QuickView"}) {
        AppFixture::trigger(command);
        QCOMPARE(AppFixture::takeMessages(), QStringList{"File not found."});
    }
    QCOMPARE(app.shell.existsAsked, asked);

    // New does not wait for the stuck threads either.
    QElapsedTimer t;
    // The gate is still closed, so the look-ups are still stuck; a New that joined their threads
    // would never come back.
    t.start();
    MainForm->IDM_NewClick();
    QVERIFY(t.elapsed() < 1000);
}

void TestMissing::threadRefused_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("starts"); // threads the system gives before it refuses
    QTest::addColumn<bool>("homeAnswered"); // else the look-ups not made count as not reachable
    // The only thread is stuck and a new one is refused, so nobody is left to look anything up.
    // The check still has to end, with every file not yet asked marked as unreachable.
    QTest::newRow("the only worker hangs, none replaces it") << 1 << 1 << false;
    // One of the two threads gets stuck; the other has to take over all the work that is left, so
    // the home files get true answers although no new thread is to be had.
    QTest::newRow("a worker left takes the rest") << 2 << 2 << true;
    // No look-up is made at all, but the check must end here too, with all files unreachable,
    // instead of waiting for results that cannot come.
    QTest::newRow("no thread at all") << 2 << 0 << false;
}

void TestMissing::threadRefused()
{
    QFETCH(int, threads);
    QFETCH(int, starts);
    QFETCH(bool, homeAnswered);
    AppFixture app;
    // The dead mount fills the first chunk that a worker takes, the rest is on the root disk.
    DeadMount disk(app.shell, 256, 600);
    disk.holdHome = homeAnswered;
    FileCheck& worker = MainForm->Marks->worker();
    worker.hangBound = std::chrono::milliseconds(100);
    worker.threads = static_cast<unsigned>(threads);
    int started = 0;
    // Stands in for the system's starting of threads: it gives the set number and then refuses by
    // returning false, which the check has to cope with as with a real refusal.
    worker.startThread = [&](std::function<void()> work) {
        if (started >= starts)
            return false;
        ++started;
        // Detached, because a thread stuck in a look-up could not be joined without waiting for
        // it.
        std::thread(std::move(work)).detach();
        return true;
    };
    // The hook refers to locals of this test, so it is taken out before they go; the worker
    // belongs to the window and outlives them.
    auto forget = qScopeGuard([&] { worker.startThread = {}; });
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    if (homeAnswered) {
        // The other worker is in a look-up of its own when the hung one is
        // given up, so it is still there to take the rest.
        MainForm->Marks->check();
        // Now each thread is in a look-up of its own, one on the dead mount and one at home. Only
        // from this state is it sure which one is given up.
        QVERIFY(QTest::qWaitFor([&] { return disk.gate.waiting() == 1 && disk.firstHome.waiting() == 1; }));
        // Nothing is given up while the window thread sleeps: the dead look-up
        // passes its bound, then the other one starts afresh, well inside it.
        std::this_thread::sleep_for(worker.hangBound * 3 / 2);
        disk.firstHome.open();
        QElapsedTimer held;
        held.start();
        // Sleeps instead of using qWait: running the event loop here could give up the look-ups
        // before the second home one has begun, and the fresh start is the point of the wait.
        while (disk.secondHome.waiting() == 0 && held.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCOMPARE(disk.secondHome.waiting(), 1);
        // The event loop runs again and gives up the dead look-up, while the other thread, only
        // just begun on its second file, is kept.
        QVERIFY(QTest::qWaitFor([&] { return stateOf(disk.dead[0]) == FileState::Unreachable; }));
        disk.secondHome.open();
        QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    } else {
        QVERIFY(waitForCheck(10000));
        // The window went on while a look-up hung (above, the test itself held it).
        if (starts > 0)
            QVERIFY(ticks > 5);
    }
    // Exactly as many threads as were allowed, so none was handed out unused and none was got
    // round the hook.
    QCOMPARE(started, starts);
    QVERIFY2(disk.onHung <= 1, qPrintable(QString::number(disk.onHung)));
    for (CatalogNode* n : disk.dead)
        QCOMPARE(stateOf(n), FileState::Unreachable);
    for (int i = 0; i < 600; ++i) {
        const FileState answer = i % 2 ? FileState::Present : FileState::Missing;
        QCOMPARE(stateOf(disk.home[i]), homeAnswered ? answer : FileState::Unreachable);
    }
    // Half of the 600 home files are missing, 300. If nobody was left to ask, all 256 + 600 = 856
    // files are unreachable and none counts as missing, since nothing is known of them.
    QCOMPARE(MainForm->Marks->missing(), homeAnswered ? 300 : 0);
    QCOMPARE(MainForm->Marks->unreachable(), homeAnswered ? 256 : 856);
    QVERIFY(AppFixture::enabled("IDM_CheckFiles"));
}

void TestMissing::checkAfterDrop()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* folder = addFolder(root(), "F");
    MainForm->SelectNode(folder);
    std::vector<CatalogTree::NewItem> items;
    items.push_back({MainForm->Tree.Intern("x"), MainForm->Tree.MakeData(1, "/dropped/x", "")});
    // No check is asked for here; adding the items to the tree must by itself bring about the
    // look-up of the new file.
    MainForm->Tree.AddChildren(MainForm->Tree.Index(*folder), std::move(items));
    QVERIFY(QTest::qWaitFor([&] { return MainForm->Marks->missing() == 1; }, 10000));
    QVERIFY(role(folder, OutlineModel::HoldsMissingRole).toBool());
}

void TestMissing::checkOnComingBack()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    app.shell.files = {"/back"};
    CatalogNode* n = addFile(root(), "/back");
    QVERIFY(waitForCheck());
    app.shell.files.clear(); // gone while the user was in another window
    // Plays the window losing and regaining the focus. Both events are sent and handled at once,
    // so the time away is close to nothing and only the bound decides whether it was long enough.
    auto away = [](qint64 bound) {
        MainForm->RecheckAfterMs = bound;
        QEvent out(QEvent::WindowDeactivate), in(QEvent::WindowActivate);
        QCoreApplication::sendEvent(MainForm, &out);
        QCoreApplication::sendEvent(MainForm, &in);
        QTest::qWait(0);
        QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    };
    away(60 * 1000); // not long enough
    QCOMPARE(stateOf(n), FileState::Present);
    // With a bound of 0 any time away is enough, so now the file's loss is noticed without a
    // command.
    away(0);
    QCOMPARE(stateOf(n), FileState::Missing);
}

void TestMissing::removedBranchDropsItsMarks()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* top = addFolder(root(), "Top");
    CatalogNode* mid = addFolder(top, "Mid");
    CatalogNode* low = addFolder(mid, "Low");
    addFile(low, "/gone1");
    addFile(mid, "/gone2");
    addFile(top, "/gone3");
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->Marks->missing(), 3);
    MainForm->Tree.Remove(MainForm->Tree.Index(*mid));
    // Read straight after the removal, with no wait: the files of Mid and of Low inside it leave
    // the counts together with the branch, and only /gone3 is left.
    QCOMPARE(MainForm->Marks->missing(), 1);
    QCOMPARE(MainForm->Marks->files(), 1);
    QVERIFY(role(top, OutlineModel::HoldsMissingRole).toBool());
    // The item after Top in the order of the tree is its first child, which is /gone3 now that Mid
    // is gone. With the last missing file Top loses its mark as well.
    MainForm->Tree.Remove(MainForm->Tree.Index(*top) + 1);
    QCOMPARE(MainForm->Marks->missing(), 0);
    QVERIFY(!role(top, OutlineModel::HoldsMissingRole).toBool());
    QTest::qWait(0);
}

void TestMissing::mountNamesWithBlanks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("state"); // every look-up that answers says missing
    QTest::newRow("root disk") << "/home/u/a.txt" << int(FileState::Missing);
    QTest::newRow("blank in the mount's name") << "/media/u/My Disk/a.txt" << int(FileState::Missing);
    // In the path these are the four characters backslash, 0, 4, 0 and not a blank. No mount has
    // that name once the table is read, so the file lies on the root's mount under /media and
    // counts as unreachable.
    QTest::newRow("the name as escaped is no mount") << "/media/u/My\\040Disk/a.txt" << int(FileState::Unreachable);
    QTest::newRow("the part before the blank is no mount") << "/media/u/My/a.txt" << int(FileState::Unreachable);
    QTest::newRow("tab and backslash") << "/run/media/u/Back\tUp\\x/a.txt" << int(FileState::Missing);
    QTest::newRow("another disk not mounted") << "/run/media/u/Other/a.txt" << int(FileState::Unreachable);
}

void TestMissing::mountNamesWithBlanks()
{
    QFETCH(QString, path);
    QFETCH(int, state);
    // The kernel's table writes blanks, tabs and backslashes in octal.
    const std::string table = "/dev/sda1 / ext4 rw,relatime 0 0\n"
                              "/dev/sdb1 /media/u/My\\040Disk vfat rw,nosuid 0 0\n"
                              "/dev/sdc1 /run/media/u/Back\\011Up\\134x ext4 rw 0 0\n";
    const std::vector<std::string> points = MountTable::Parse(table);
    QCOMPARE(points, (std::vector<std::string>{"/", "/media/u/My Disk", "/run/media/u/Back\tUp\\x"}));
    AppFixture app;
    app.shell.mounts = points;
    app.shell.lookUp = [](const std::string&) { return FileState::Missing; };
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* n = addFile(root(), PathBytes(path));
    QVERIFY(waitForCheck());
    QCOMPARE(int(stateOf(n)), state);
}

void TestMissing::removeMissing()
{
    AppFixture app;
    // Watches the model's signals and indexes through every removal, undo and redo below and fails
    // the test if they contradict each other.
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Disk disk;
    disk.present = {"/ok1", "/ok2"};
    disk.use(app.shell);
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* a = addFolder(root(), "A");
    addFile(a, "/ok1", "ok1");
    addFile(a, "/m1", "m1");
    CatalogNode* net = addFile(a, "/net/u1", "u1");
    CatalogNode* b = addFolder(root(), "B");
    CatalogNode* inner = addFolder(b, "Inner");
    addFile(inner, "/m2", "m2");
    addFile(inner, "/m3", "m3");
    addFile(b, "/ok2", "ok2");
    addFile(root(), "/m4", "m4");
    MainForm->Tree.SetExpanded(*a, true);
    MainForm->Tree.SetExpanded(*b, true);
    MainForm->Tree.SetExpanded(*inner, true);
    // The current item is /m3, one of those to be removed, so the command also has to find another
    // current item that the view can show.
    MainForm->SelectNode(inner->Child(1));
    MainForm->OutlineClick();
    QVERIFY(!AppFixture::enabled("IDM_RemoveMissing")); // nothing checked yet
    QVERIFY(waitForCheck());
    QVERIFY(AppFixture::enabled("IDM_RemoveMissing"));
    const QByteArray before = savedBytes(app, QStringLiteral("before.qly"));
    QVERIFY(!before.isEmpty());
    // Ten items: three folders and seven files. Four of the files are missing, so six items stay
    // after Yes.
    const int items = MainForm->Tree.ItemCount();

    // No: nothing changes.
    (void)AppFixture::takeMessages();
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_RemoveMissing");
    QCOMPARE(AppFixture::takeMessages(), QStringList{"Remove 4 missing file references from the catalog?"});
    QCOMPARE(MainForm->Tree.ItemCount(), items);
    QCOMPARE(MainForm->UndoStack->count(), 0);

    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_RemoveMissing");
    QCOMPARE(MainForm->Tree.ItemCount(), items - 4);
    QCOMPARE(MainForm->UndoStack->count(), 1);
    QCOMPARE(MainForm->UndoStack->undoText(), QStringLiteral("Remove 4 missing files"));
    QVERIFY(Modified);
    // The file that does not answer stays, with its mark; the emptied folder closes.
    QCOMPARE(MainForm->Tree.Find(MainForm->Tree.Ref(*net)), net);
    QCOMPARE(stateOf(net), FileState::Unreachable);
    QCOMPARE(MainForm->Marks->missing(), 0);
    QCOMPARE(MainForm->Marks->unreachable(), 1);
    QCOMPARE(inner->ChildCount(), 0);
    QVERIFY(!inner->Expanded());
    QVERIFY(!role(b, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(!AppFixture::enabled("IDM_RemoveMissing"));
    QVERIFY(!AppFixture::enabled("IDM_NextMissing"));
    // The view follows the tree: its open folders, and a shown current item.
    QVERIFY(MainForm->Outline->isExpanded(MainForm->IndexOf(a)));
    QVERIFY(MainForm->Outline->isExpanded(MainForm->IndexOf(b)));
    QCOMPARE(MainForm->NodeAt(MainForm->Outline->currentIndex()), MainForm->Tree.Current());
    const QByteArray after = savedBytes(app, QStringLiteral("after.qly"));
    QVERIFY(!after.isEmpty() && after != before);

    // Undo puts every one back where it was, and only they are looked up again.
    disk.lookUps->store(0);
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(savedBytes(app, QStringLiteral("undone.qly")), before);
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking() && MainForm->Marks->missing() == 4; }, 10000));
    // The four files put back and no others: looking up all seven again would give 7.
    QCOMPARE(disk.lookUps->load(), 4);
    QCOMPARE(MainForm->Marks->files(), 7);
    QVERIFY(role(inner, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(MainForm->Outline->isExpanded(MainForm->IndexOf(inner)));
    // Undo leads back to the state in which nothing had been changed, so the catalog no longer
    // counts as modified.
    QVERIFY(!Modified);
    AppFixture::trigger("IDM_Redo");
    QCOMPARE(savedBytes(app, QStringLiteral("redone.qly")), after);
    QCOMPARE(MainForm->Marks->missing(), 0);
    QCOMPARE(MainForm->Marks->files(), 3);
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(savedBytes(app, QStringLiteral("undone2.qly")), before);
}

void TestMissing::removeMissingQuestion_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("question");
    QTest::newRow("one") << 1 << "Remove 1 missing file reference from the catalog?";
    QTest::newRow("two") << 2 << "Remove 2 missing file references from the catalog?";
    QTest::newRow("grouped") << 1204 << "Remove 1,204 missing file references from the catalog?";
}

void TestMissing::removeMissingQuestion()
{
    QFETCH(int, missing);
    QFETCH(QString, question);
    AppFixture app;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Puts the process's default locale back even if a check fails and leaves the test early.
    auto c = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Disk disk;
    disk.present = {"/there"};
    disk.use(app.shell);
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    addFile(root(), "/there");
    addFile(root(), "/net/share/x");
    CatalogNode* folder = addFolder(root(), "Gone");
    std::vector<CatalogTree::NewItem> items;
    for (int i = 0; i < missing; ++i)
        items.push_back({MainForm->Tree.Intern(std::to_string(i)), MainForm->Tree.MakeData(1, "/gone/" + std::to_string(i), "")});
    MainForm->Tree.AddChildren(MainForm->Tree.Index(*folder), std::move(items));
    QVERIFY(waitForCheck());
    (void)AppFixture::takeMessages();
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_RemoveMissing");
    QCOMPARE(AppFixture::takeMessages(), QStringList{question});
    // The file that is there, the one that does not answer and the emptied folder stay; a folder
    // is not removed for having lost all its files.
    QCOMPARE(MainForm->Tree.ItemCount(), 3);
    QCOMPARE(MainForm->UndoStack->undoText(),
             missing == 1 ? QStringLiteral("Remove 1 missing file") : QStringLiteral("Remove %1 missing files").arg(QLocale().toString(missing)));
}

void TestMissing::marksOutliveFilterAndEdits()
{
    AppFixture app;
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Disk disk;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* docs = addFolder(root(), "Docs");
    CatalogNode* other = addFolder(root(), "Other");
    std::vector<CatalogNode*> files;
    for (int i = 0; i < 40; ++i) {
        const std::string path = "/d/" + std::to_string(i);
        // Every third path is left out, so 0, 3 and so on to 39 are missing: 14 of 40. Odd numbers
        // go to Docs as "report", even ones to Other as "note".
        if (i % 3 != 0)
            disk.present.insert(path);
        files.push_back(addFile(i % 2 ? docs : other, path, (i % 2 ? "report " : "note ") + std::to_string(i)));
    }
    disk.use(app.shell);
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->Marks->missing(), 14);
    disk.lookUps->store(0);
    // Waits 50 ms so that a check wrongly started by the last step has time to show, then wants
    // neither a running check nor a single look-up since the counter was set to 0.
    auto noCheck = [&] {
        QTest::qWait(50);
        return !MainForm->Marks->checking() && disk.lookUps->load() == 0;
    };

    // The filter comes on and goes off: the model resets, the marks stay.
    AppFixture::trigger("IDM_Find");
    QTest::keyClicks(MainForm->FindBar->FindEdit, QStringLiteral("report"));
    MainForm->FindBar->WaitForSearch();
    MainForm->FindBar->FindFilter->setChecked(true);
    QVERIFY(MainForm->FindBar->Filtering());
    QVERIFY(noCheck());
    QCOMPARE(MainForm->Marks->missing(), 14);
    // "note 0" is hidden by the filter and "report 3" is shown; the state belongs to the item and
    // not to a row of the model.
    QCOMPARE(stateOf(files[0]), FileState::Missing);
    QCOMPARE(stateOf(files[3]), FileState::Missing);
    QVERIFY(role(docs, OutlineModel::HoldsMissingRole).toBool());

    // Edits while filtered reset the model too; still no look-up but of what is new.
    MainForm->Record(MainForm->Editor.Change(*files[3], ShortString("report three"), std::nullopt));
    QVERIFY(noCheck());
    // Number 9 is a missing file, so both counts go down by one, to 13 of 39.
    MainForm->Record(MainForm->Editor.Delete(*files[9]));
    QVERIFY(noCheck());
    QCOMPARE(MainForm->Marks->missing(), 13);
    QCOMPARE(MainForm->Marks->files(), 39);
    std::vector<CatalogTree::NewItem> dropped;
    dropped.push_back({ShortString("report new"), MainForm->Tree.MakeData(1, "/d/new", "")});
    MainForm->Record(MainForm->Editor.Drop(*docs, std::move(dropped)));
    // Exactly one look-up, of /d/new. It is not among the paths present, so the counts return to
    // 14 of 40.
    QVERIFY(QTest::qWaitFor([&] { return !MainForm->Marks->checking() && disk.lookUps->load() == 1; }, 10000));
    QCOMPARE(MainForm->Marks->missing(), 14);
    QCOMPARE(MainForm->Marks->files(), 40);
    QCOMPARE(stateOf(docs->Child(docs->ChildCount() - 1)), FileState::Missing);
    // The rows the filter shows carry their marks.
    const QModelIndex shownMissing = MainForm->IndexOf(files[3]);
    QVERIFY(shownMissing.isValid());
    QCOMPARE(shownMissing.data(OutlineModel::FileStateRole).toInt(), int(FileState::Missing));

    // Remove missing while filtered takes the hidden ones too; the current item stays a shown one.
    disk.lookUps->store(0);
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_RemoveMissing");
    QCOMPARE(MainForm->Marks->missing(), 0);
    // 40 files less all 14 missing ones, of which the "note" files were not even shown.
    QCOMPARE(MainForm->Marks->files(), 26);
    QVERIFY(MainForm->FindBar->Filtering());
    QVERIFY(MainForm->IndexOf(MainForm->Tree.Current()).isValid());
    AppFixture::trigger("IDM_Undo");
    QVERIFY(QTest::qWaitFor([&] { return !MainForm->Marks->checking() && disk.lookUps->load() == 14; }, 10000));
    QCOMPARE(MainForm->Marks->missing(), 14);
    // Undo may bring back hidden items too; the current item must still be one the filter lets
    // through.
    QVERIFY(MainForm->IndexOf(MainForm->Tree.Current()).isValid());

    disk.lookUps->store(0);
    MainForm->FindBar->Close();
    QVERIFY(!MainForm->FindBar->Filtering());
    QVERIFY(noCheck());
    QCOMPARE(MainForm->Marks->missing(), 14);
    QCOMPARE(stateOf(files[0]), FileState::Missing);
}

void TestMissing::movedBranchTakesItsMarks()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* from = addFolder(root(), "From");
    CatalogNode* branch = addFolder(from, "Branch");
    addFile(branch, "/gone");
    CatalogNode* to = addFolder(root(), "To");
    CatalogNode* lone = addFile(to, "/gone too");
    QVERIFY(waitForCheck());
    QVERIFY(role(from, OutlineModel::HoldsMissingRole).toBool());
    MainForm->Record(MainForm->Editor.Move(*branch, *to, 0));
    // No check runs between the move and this line: the folders' marks must follow the branch at
    // once, from the states already known.
    QVERIFY(!role(from, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(to, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(branch, OutlineModel::HoldsMissingRole).toBool());
    // A missing file on its own moves its mark too.
    MainForm->Record(MainForm->Editor.Move(*lone, *from, 0));
    QVERIFY(role(from, OutlineModel::HoldsMissingRole).toBool());
    // The first Undo takes the lone file back to To and the second the branch back to From, so
    // each folder again holds one missing file.
    AppFixture::trigger("IDM_Undo");
    AppFixture::trigger("IDM_Undo");
    QVERIFY(role(from, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(to, OutlineModel::HoldsMissingRole).toBool());
    MainForm->Record(MainForm->Editor.Delete(*lone));
    QVERIFY(!role(to, OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(from, OutlineModel::HoldsMissingRole).toBool());
    QCOMPARE(MainForm->Marks->missing(), 1);
}

// A dropped folder that is there: a mark of its own, and not one of the missing.
void TestMissing::folderOnDisk()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    app.shell.files = {"/home/u/a.txt"};
    app.shell.folders = {"/home/u/Photos"};
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* top = addFolder(root(), "Top");
    CatalogNode* present = addFile(top, "/home/u/a.txt");
    // A file item whose path turns out to be a folder on the disk; that differs from the items
    // made by addFolder, which have no path and are never looked up.
    CatalogNode* folder = addFile(top, "/home/u/Photos", "Photos");
    CatalogNode* gone = addFile(top, "/home/u/gone.txt");
    QVERIFY(waitForCheck());
    QCOMPARE(stateOf(folder), FileState::Folder);
    QCOMPARE(role(folder, OutlineModel::FileStateRole).toInt(), int(FileState::Folder));
    QCOMPARE(role(folder, Qt::ToolTipRole).toString(), QStringLiteral("Folder on disk: /home/u/Photos"));
    QCOMPARE(role(folder, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Folder on disk, level 2"));
    const auto picture = [](CatalogNode* n) { return role(n, Qt::DecorationRole).value<QIcon>().cacheKey(); };
    QVERIFY(picture(folder) != picture(present));
    QVERIFY(picture(folder) != picture(gone));
    QCOMPARE(MainForm->Marks->missing(), 1);
    QCOMPARE(MainForm->Marks->unreachable(), 0);
    // The folder counts in the total of 3, being a file item of the catalog, but not among the
    // missing.
    QCOMPARE(MainForm->MissingPanel->text(), QStringLiteral("1 of 3 files missing"));
    QCOMPARE(MainForm->Marks->allMissing(), std::vector<CatalogNode*>{gone});

    // Next and Previous missing pass it by.
    select(present);
    AppFixture::trigger("IDM_NextMissing");
    QCOMPARE(MainForm->Tree.Current(), gone);
    // With a single missing file Previous goes right round and ends where it started.
    AppFixture::trigger("IDM_PrevMissing");
    QCOMPARE(MainForm->Tree.Current(), gone);

    // What the commands on a file say of it is as before: it is no file.
    select(folder);
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    for (const char* command : {"IDM_FProp", "IDM_FOpen", "IDM_QuickView"}) {
        AppFixture::trigger(command);
        QCOMPARE(AppFixture::takeMessages(), QStringList{"File not found."});
    }

    // Remove missing leaves it.
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_RemoveMissing");
    QCOMPARE(AppFixture::takeMessages(), QStringList{"Remove 1 missing file reference from the catalog?"});
    QCOMPARE(top->ChildCount(), 2);
    QCOMPARE(top->Child(1), folder);
    QCOMPARE(MainForm->MissingPanel->text(), QString());

    // It goes with its folder and leaves the counts of the others as they were.
    CatalogNode* far = addFile(root(), "/net/far.txt");
    app.shell.lookUp = [](const std::string& path) {
        return path == "/home/u/Photos" ? FileState::Folder : FileState::Unreachable;
    };
    QVERIFY(waitForCheck());
    QCOMPARE(stateOf(far), FileState::Unreachable);
    // The new look-up calls everything but the folder unreachable, so a.txt joins far.txt.
    // Deleting the folder must then leave this 2 untouched.
    QCOMPARE(MainForm->Marks->unreachable(), 2);
    MainForm->Record(MainForm->Editor.Delete(*folder));
    QCOMPARE(MainForm->Marks->unreachable(), 2);
    app.shell.lookUp = {};
}

void TestMissing::countFollowsEdits_data()
{
    QTest::addColumn<QString>("edit");
    for (const char* e : {"delete a file", "delete a file of the top level", "drop two files", "delete a folder of files", "remove missing",
                          "copy a folder", "delete the missing file"})
        QTest::newRow(e) << QString::fromLatin1(e);
}

// The status area counts what the tree holds after each change, its undo and
// its redo, without a check of all the files in between.
void TestMissing::countFollowsEdits()
{
    QFETCH(QString, edit);
    AppFixture app;
    app.shell.useRealFiles = false;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* music = addFolder(root(), "Music");
    CatalogNode* gone = addFile(music, "/music/gone.ogg");
    for (int i = 0; i < 48; ++i) {
        const std::string p = "/music/" + std::to_string(i) + ".ogg";
        app.shell.files.insert(p);
        // The first 40 go into Music beside the lost file, the last 8 into the root: 49 files in
        // all.
        addFile(i < 40 ? music : root(), p);
    }
    app.shell.files.insert("/new/a");
    app.shell.files.insert("/new/b");
    QVERIFY(waitForCheck());
    QCOMPARE(MainForm->MissingPanel->text(), QStringLiteral("1 of 49 files missing"));

    // Counts the tree afresh against the fake's list of files and compares that with the running
    // counts and the status text. The checks inside leave only the lambda when they fail, which is
    // why the loop at the end asks currentTestFailed().
    const auto agrees = [&app](const char* when) {
        QVERIFY2(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000), when);
        int files = 0, missing = 0;
        CatalogTree& t = MainForm->Tree;
        for (CatalogNode* n = t.First(); n; n = t.Next(n))
            if (MissingMarks::isFile(n)) {
                ++files;
                missing += app.shell.files.count(n->Data()->Path.str()) ? 0 : 1;
            }
        // With nothing missing the status area is empty, whatever the number of files.
        const QString want = missing == 0 ? QString() : QStringLiteral("%1 of %2 files missing").arg(missing).arg(files);
        QCOMPARE(MainForm->MissingPanel->text(), want);
        QCOMPARE(MainForm->Marks->files(), files);
    };
    const auto record = [](std::unique_ptr<EditStep> step) { MainForm->Record(std::move(step)); };
    if (edit == "delete a file" || edit == "delete the missing file") {
        // Child 0 of Music is the missing file, so child 5 is one that is there, /music/4.ogg.
        select(edit == "delete a file" ? music->Child(5) : gone);
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_Delete");
    } else if (edit == "delete a file of the top level") {
        record(MainForm->Editor.Delete(*root()->Child(root()->ChildCount() - 1)));
    } else if (edit == "drop two files") {
        std::vector<CatalogTree::NewItem> items;
        for (const char* p : {"/new/a", "/new/b"})
            items.push_back({MainForm->Tree.Intern("new"), MainForm->Tree.MakeData(1, p, "")});
        record(MainForm->Editor.Drop(*music, std::move(items)));
    } else if (edit == "delete a folder of files") {
        // Takes the missing file along, so 8 files are left with none missing and the text goes;
        // Undo must bring back 1 of 49.
        record(MainForm->Editor.Delete(*music));
    } else if (edit == "remove missing") {
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_RemoveMissing");
    } else if (edit == "copy a folder") {
        // The copy adds 41 files, one of them missing again: 2 of 90.
        record(MainForm->Editor.Copy(*music, MainForm->Tree.Root(), 1));
    }
    for (const char* step : {"done", "IDM_Undo", "IDM_Redo"}) {
        // "done" stands for the edit itself and triggers nothing; the other two are names of
        // commands and begin with I.
        if (step[0] == 'I')
            AppFixture::trigger(step);
        agrees(step);
        if (QTest::currentTestFailed())
            return;
    }
}

QLY_GUI_TEST_MAIN(TestMissing)

// Many missing files are marked a slice at a time, with the window's other
// events between the slices; the view hears of each changed row once, in
// runs of neighbouring rows; an edit between two slices and its undo leave
// what one pass over the tree would.
void TestMissing::marksInSlices()
{
    AppFixture app;
    app.shell.useRealFiles = false;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto english = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogTree& t = MainForm->Tree;
    // 30,000 files, of which the 29,000 outside the first folder are missing.
    constexpr int Folders = 30, PerFolder = 1000;
    // The first folder's files are there, all others missing.
    for (int f = 0; f < Folders; ++f) {
        const std::int32_t folder = t.AddChild(0, "F" + std::to_string(f), TNodeData{"", 0, ""});
        std::vector<CatalogTree::NewItem> items;
        for (int k = 0; k < PerFolder; ++k) {
            const std::string path = "/d" + std::to_string(f) + "/" + std::to_string(k);
            if (f == 0)
                app.shell.files.insert(path);
            items.push_back({t.Intern("file"), t.MakeData(1, path, "")});
        }
        t.AddChildren(folder, std::move(items));
    }
    MissingMarks& marks = *MainForm->Marks;
    CatalogNode* last = root()->Child(Folders - 1);

    QTimer other;
    // A timer of 0 ms fires on each turn of the event loop, so ticks goes up between two slices
    // only if the window got its turn there.
    other.setInterval(0);
    int ticks = 0;
    connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start();
    std::vector<std::int64_t> missingAt;
    std::vector<int> ticksAt;
    connect(&marks, &MissingMarks::marksChanged, this, [&] {
        missingAt.push_back(marks.missing());
        ticksAt.push_back(ticks);
        // Between the first two slices: the last folder goes, its results still to come.
        if (missingAt.size() == 1)
            MainForm->Record(MainForm->Editor.Delete(*last));
    });
    std::int64_t told = 0;
    bool toldUnmarked = false;
    connect(MainForm->OutlineItems, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex& to) {
                // One signal may cover a run of neighbouring rows, so the rows are counted one by
                // one and not the signals.
                for (int row = from.row(); row <= to.row(); ++row) {
                    const QModelIndex i = from.sibling(row, 0);
                    ++told;
                    // Notes any row reported as changed that has neither a missing file's state
                    // nor a folder's mark, which would be a needless repaint.
                    toldUnmarked = toldUnmarked || (i.data(OutlineModel::FileStateRole).toInt() !=
                                                        int(FileState::Missing) &&
                                                    !i.data(OutlineModel::HoldsMissingRole).toBool());
                }
            });
    QVERIFY(waitForCheck());
    other.stop();
    QVERIFY(missingAt.size() > 2);
    // The largest slice; an edit's own change of the marks (a decrease) is no slice.
    std::int64_t step = missingAt.front();
    for (std::size_t k = 1; k < missingAt.size(); ++k) {
        if (missingAt[k] <= missingAt[k - 1])
            continue;
        step = std::max(step, missingAt[k] - missingAt[k - 1]);
        QVERIFY2(ticksAt[k] > ticksAt[k - 1], "no other event ran between two slices");
    }
    QVERIFY2(step <= std::int64_t(MissingMarks::MostPerSlice), qPrintable(QString::number(step)));

    // All folders but the first, whose files are there, and the last, which was deleted: 28 times
    // 1,000 = 28,000.
    const std::int64_t left = std::int64_t(Folders - 2) * PerFolder;
    QCOMPARE(marks.missing(), left);
    QCOMPARE(marks.files(), std::int64_t(Folders - 1) * PerFolder);
    QVERIFY(!toldUnmarked);
    // Each changed row once: the missing files and their folders, the deleted folder's none.
    QCOMPARE(told, left + Folders - 2);
    std::vector<CatalogNode*> walk;
    for (CatalogNode* n = t.First(); n; n = t.Next(n))
        if (stateOf(n) == FileState::Missing)
            walk.push_back(n);
    QCOMPARE(marks.allMissing(), walk);
    QVERIFY(!role(root()->Child(0), OutlineModel::HoldsMissingRole).toBool());
    QVERIFY(role(root()->Child(1), OutlineModel::HoldsMissingRole).toBool());
    QCOMPARE(MainForm->MissingPanel->text(), QStringLiteral("28,000 of 29,000 files missing"));

    // The folder put back is looked up again and counted as before.
    AppFixture::trigger("IDM_Undo");
    // The 1,000 files of the restored folder are added to the 28,000, which makes 29,000 missing
    // of 30,000.
    QVERIFY(QTest::qWaitFor([&] { return !marks.checking() && marks.missing() == left + PerFolder; }, 20000));
    QCOMPARE(marks.files(), std::int64_t(Folders) * PerFolder);
    QVERIFY(role(root()->Child(Folders - 1), OutlineModel::HoldsMissingRole).toBool());
    MainForm->SelectNode(root()->Child(0));
    AppFixture::trigger("IDM_PrevMissing");
    // Nothing missing comes before the first folder, so Previous goes round to the very last file
    // of the tree, which lies in the folder that was put back.
    QCOMPARE(t.Current(), root()->Child(Folders - 1)->Child(PerFolder - 1));
}

#include "tst_missing.moc"
