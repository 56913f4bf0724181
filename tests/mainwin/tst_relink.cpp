// Relinking moved files through the real commands and dialogs: Locate with
// the question about the others found, Relink folder with its preview, the
// undo steps, and the catalog's bytes after it.
#include "support/AppFixture.h"
#include "support/Gate.h"
#include "support/MissingFiles.h"

#include "../catalog/CatalogBytes.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/RelinkForm.h"
#include "mainwin/ShortEdit.h"
#include "shell/FreedesktopShell.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QUndoStack>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Read from MainForm at each call and not kept, so the helpers below work on the tree of whichever
// main form the test at hand is using.
CatalogTree& tree() { return MainForm->Tree; }

// Puts the item straight into the tree without going through the editor, so it adds no undo step:
// locateOne adds two files, and its undo count is 1 after the relink. The tests hold the returned
// pointer while more items are added, so they depend on nodes staying where they are.
CatalogNode* addFile(CatalogNode* parent, const std::string& path, const std::string& text)
{
    return &tree().Item(tree().AddChild(tree().Index(*parent), text, TNodeData{"", 1, path}));
}

// The 0 and the empty path are what set a folder apart from a file, which addFile gives 1 and a
// path. The expected records further down follow the same split.
CatalogNode* addFolder(CatalogNode* parent, const std::string& text)
{
    return &tree().Item(tree().AddChild(tree().Index(*parent), text, TNodeData{"", 0, ""}));
}

// Gives a copy, so a test can keep an old path in a variable and compare with it after the node's
// own path has changed.
std::string pathOf(const CatalogNode* n) { return n->Data()->Path.str(); }

// Made current where it can be seen, as a click on its row would.
void select(CatalogNode* n)
{
    // Every ancestor below the root is expanded, since an item inside a closed folder has no
    // visible row that could be clicked. The root itself is skipped.
    for (CatalogNode* p = n->Parent(); p && !p->IsRoot(); p = p->Parent())
        tree().SetExpanded(*p, true);
    MainForm->SelectNode(n);
    MainForm->OutlineClick();
}

// Answers the next file dialog: chooses path (a name the dialog could not
// check, as a native dialog might give back, is taken without its checks).
void chooseInDialog(const QString& path, QString* startedIn = nullptr, bool checkedByDialog = true)
{
    // Only registers the answer; it runs later, inside the dialog's own event loop. The lambda
    // therefore copies its captures. startedIn is copied as a pointer, so the string behind it
    // must live until the dialog has closed.
    AppFixture::whenModal([=](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("LocateDialog"));
        // Read before a name is typed, because it should show the folder the command chose to
        // start in.
        if (startedIn)
            *startedIn = dialog->directory().absolutePath();
        // An empty path stands for the user's Cancel; the "cancelled" row of locateRefused leaves
        // its path empty for this.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into its name field, as a user may (selectFile leaves a focused field alone).
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // As the user's Open button: with the dialog's own check that the file is there.
        QDialog* asDialog = dialog;
        // QFileDialog makes accept() and done() protected, so both are called through the QDialog
        // base, and virtual dispatch still reaches the file dialog's versions. accept() keeps the
        // dialog open when the typed file does not exist; done() closes it with whatever name was
        // typed, which lets a test hand the command a name that is not there.
        if (checkedByDialog)
            asDialog->accept();
        else
            asDialog->done(QDialog::Accepted);
    });
}

// Runs the event loop while it waits, so results and questions that come from the worker can be
// delivered meanwhile. Gives false if the search still runs after 10 seconds.
bool searchOver() { return QTest::qWaitFor([] { return !MainForm->RelinkSearching(); }, 10000); }

// The catalog as saved, read back record by record.
QByteArray saved(const AppFixture& app)
{
    // The same file name is used for each call, so a later save replaces the earlier one; callers
    // compare the returned bytes, not files. A failed save gives an empty array, which then fails
    // the comparison with the expected catalog.
    const std::string file = app.path(QStringLiteral("saved.qly")).toStdString();
    if (!SaveForm->SaveFile(file))
        return {};
    return app.readFile(QStringLiteral("saved.qly"));
}
} // namespace

// Each test builds its own AppFixture and its own small catalog, then triggers commands by their
// action names. Commands that open a dialog do not return until it closes, so answers for dialogs
// and message boxes have to be set up before the trigger. The _data slots supply the rows their
// test runs through.
class TestRelink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void enabledOnAMissingFileOnly();
    void locateOne_data();
    void locateOne();
    void movedFolderOfMany_data();
    void movedFolderOfMany();
    void locateRefused_data();
    void locateRefused();
    void searchCancelledByChange_data();
    void searchCancelledByChange();
    void changeWhileRelinking_data();
    void changeWhileRelinking();
    void relinkFolder();
    void relinkFolderTooLong();
    void relinkFolderLooksFirst_data();
    void relinkFolderLooksFirst();
    void relinkFolderCountsInSlices_data();
    void relinkFolderCountsInSlices();
};

// Without a fixed default, QLocale() would follow the machine's settings, and the message that
// movedFolderOfMany expects to start with "1,203 " could be grouped another way.
void TestRelink::initTestCase()
{
    // Numbers grouped as a user's locale groups them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

// Qt Test runs this before each test and each data row, so an answer or message left over from one
// row cannot serve the next.
void TestRelink::init() { MsgBoxScript::clear(); }

void TestRelink::enabledOnAMissingFileOnly()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* folder = addFolder(&tree().Root(), "Photos");
    CatalogNode* here = addFile(folder, makeFile(app, QStringLiteral("here.jpg")), "here.jpg");
    // Same folder, but no file is made on disk for this one: the look-up alone tells it from
    // here.jpg.
    CatalogNode* gone = addFile(folder, PathBytes(app.path(QStringLiteral("gone.jpg"))), "gone.jpg");
    // Before the check has said so, no file is missing.
    select(gone);
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    QVERIFY(checked());
    // The marks changed under the current item: no click needed.
    QVERIFY(AppFixture::enabled("IDM_Locate"));
    QVERIFY(AppFixture::enabled("IDM_FLocate"));
    QVERIFY(!AppFixture::enabled("IDM_Relink"));
    QCOMPARE(MainForm->PopupMenu, MainForm->FilePopup);
    select(here);
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    QVERIFY(!AppFixture::enabled("IDM_FLocate"));
    // The two commands divide by the kind of item: Locate is for a missing file, Relink for a
    // folder. The folder holds a missing file, yet that does not turn Locate on.
    select(folder);
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    QVERIFY(AppFixture::enabled("IDM_Relink"));
    QVERIFY(AppFixture::enabled("IDM_PRelink"));
    // New takes the current folder away, so Relink, which was on a moment ago, must go off as
    // well.
    AppFixture::trigger("IDM_New");
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    QVERIFY(!AppFixture::enabled("IDM_Relink"));
}

void TestRelink::locateOne_data()
{
    QTest::addColumn<QString>("text");     // the item's text
    QTest::addColumn<QString>("chosen");   // the file chosen, in the working directory
    QTest::addColumn<QString>("newText");  // the item's text after
    QTest::addColumn<bool>("fromPopup");
    // The text follows the file only where it equals the old file name: "a.txt" was the name in
    // old/gone/a.txt, so it becomes "b.txt", while "My letter" stays. In the third row the name is
    // the same in both places, so the path changes and the text does not.
    QTest::newRow("its own name follows the file") << "a.txt" << "new/b.txt" << "b.txt" << false;
    QTest::newRow("a name of the user's stays") << "My letter" << "new/b.txt" << "My letter" << true;
    QTest::newRow("same name elsewhere") << "a.txt" << "new/a.txt" << "a.txt" << false;
}

void TestRelink::locateOne()
{
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(QString, newText);
    QFETCH(bool, fromPopup);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // Only "old" is made, not "old/gone". The stored path is old/gone/a.txt, so the dialog has to
    // go up two steps, past the file and its lost folder, to find a place to start in.
    QDir(app.dir()).mkpath(QStringLiteral("old"));
    const std::string oldPath = PathBytes(app.path(QStringLiteral("old/gone/a.txt")));
    CatalogNode* n = addFile(&tree().Root(), oldPath, text.toStdString());
    const std::string newPath = makeFile(app, chosen);
    // A file that stays where it is: not looked up again for the relink of another.
    const std::string stays = makeFile(app, QStringLiteral("stays.txt"));
    addFile(&tree().Root(), stays, "stays.txt");
    QVERIFY(checked());
    std::mutex m;
    std::vector<std::string> lookedUp;
    // Set after the first check, so that lookedUp holds just what the relink causes to be looked
    // up. The look-ups come from a worker thread, hence the mutex around the list; the answers are
    // the disk's real ones.
    app.shell.lookUp = [&](const std::string& path) {
        std::lock_guard lock(m);
        lookedUp.push_back(path);
        return ::access(path.c_str(), F_OK) == 0 ? FileState::Present : FileState::Missing;
    };
    select(n);
    QString startedIn;
    // Has to come before the trigger, which blocks until the dialog is closed. That is also why
    // startedIn can be compared right after it.
    chooseInDialog(PathString(newPath), &startedIn);
    AppFixture::trigger(fromPopup ? "IDM_FLocate" : "IDM_Locate");
    // The nearest folder of the old path that is still there.
    QCOMPARE(startedIn, app.path(QStringLiteral("old")));
    QCOMPARE(pathOf(n), newPath);
    QCOMPARE(ToQString(n->Text().view()), newText);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(searchOver());
    // Checked again: the file is there now.
    QVERIFY(QTest::qWaitFor([&] { return !MainForm->Marks->checking() && MainForm->Marks->missing() == 0; }, 10000));
    QVERIFY(!AppFixture::enabled("IDM_Locate"));
    QCOMPARE(MainForm->Marks->files(), 2); // looked up again, not counted again
    {
        // The braces give the lock back before Undo below. Undo causes another look-up, and the
        // worker would block on the mutex if this thread still held it.
        std::lock_guard lock(m);
        QVERIFY(std::find(lookedUp.begin(), lookedUp.end(), newPath) != lookedUp.end());
        QVERIFY(std::find(lookedUp.begin(), lookedUp.end(), stays) == lookedUp.end());
    }
    QCOMPARE(MainForm->UndoStack->count(), 1);
    QVERIFY(Modified);

    // The record's first number is the level, 1 for an item directly below the root and 2 for one
    // inside a folder. This record is the same in all states, so a relink that touched the wrong
    // item shows up in the saved bytes.
    const Rec staysRec{1, "stays.txt", 1, QByteArray::fromStdString(stays)};
    const QByteArray after = catalogFile({{1, newText.toUtf8(), 1, QByteArray::fromStdString(newPath)}, staysRec});
    QCOMPARE(saved(app), after);
    // One undo step brings back both path and text. The old path is then looked up again, which
    // takes the missing count from 0 back to 1 while the number of files stays 2.
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(pathOf(n), oldPath);
    QCOMPARE(ToQString(n->Text().view()), text);
    QCOMPARE(saved(app), catalogFile({{1, text.toUtf8(), 1, QByteArray::fromStdString(oldPath)}, staysRec}));
    QVERIFY(QTest::qWaitFor([&] { return !MainForm->Marks->checking() && MainForm->Marks->missing() == 1; }, 10000));
    QCOMPARE(MainForm->Marks->files(), 2);
    AppFixture::trigger("IDM_Redo");
    QCOMPARE(saved(app), after);
}

void TestRelink::movedFolderOfMany_data()
{
    QTest::addColumn<int>("others");  // missing files that moved with the located one
    QTest::addColumn<bool>("yes");
    // One other file needs the singular wording, and 1203 is large enough to need a thousands
    // separator. The declined row shows that No leaves the others alone but keeps the located
    // file's relink.
    QTest::newRow("one other") << 1 << true;
    QTest::newRow("many, grouped") << 1203 << true;
    QTest::newRow("many, declined") << 30 << false;
}

void TestRelink::movedFolderOfMany()
{
    QFETCH(int, others);
    QFETCH(bool, yes);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // /home/a/Photos moved to /media/usb2/Photos, in the working directory.
    const QString from = QStringLiteral("home/a/Photos/");
    // Old and new path share the tail Photos/2019/x.jpg, and the part before it is what changed.
    // The others lie in different year folders, so a search that merely swapped one 2019 folder
    // for the other would not find them.
    const QString to = QStringLiteral("media/usb2/Photos/");
    CatalogNode* folder = addFolder(&tree().Root(), "Photos");
    CatalogNode* located = addFile(folder, PathBytes(app.path(from + QStringLiteral("2019/x.jpg"))), "x.jpg");
    makeFile(app, to + QStringLiteral("2019/x.jpg"));
    std::vector<CatalogNode*> moved;
    // Both lists follow the order of the tree: index 0 is the folder, 1 the located file, and
    // other number k sits at k + 2. With 30 others the last of them is at index 31, which is why
    // the checks below use others + 1.
    Recs before{{1, "Photos"}, {2, "x.jpg", 1, QByteArray::fromStdString(pathOf(located))}};
    Recs after{{1, "Photos"}, {2, "x.jpg", 1, PathBytes(app.path(to + QStringLiteral("2019/x.jpg"))).c_str()}};
    for (int k = 0; k < others; ++k) {
        // The remainder spreads the files over three folders: k = 0 gives "2020/0.jpg", 1 gives
        // "2021/1.jpg", 2 gives "2022/2.jpg" and 3 starts again with "2020/3.jpg".
        const QString name = QStringLiteral("%1/%2.jpg").arg(2020 + k % 3).arg(k);
        moved.push_back(addFile(folder, PathBytes(app.path(from + name)), name.toStdString()));
        makeFile(app, to + name);
        before.push_back({2, name.toUtf8(), 1, QByteArray::fromStdString(pathOf(moved.back()))});
        // The text is the same as before the relink. It reads "2020/0.jpg", not the bare file name
        // "0.jpg", so it counts as a text of the user's own and stays.
        after.push_back({2, name.toUtf8(), 1, QByteArray::fromStdString(PathBytes(app.path(to + name)))});
    }
    // Missing too, but not found at the new place: left as it is.
    CatalogNode* lost = addFile(folder, PathBytes(app.path(from + QStringLiteral("lost.jpg"))), "lost.jpg");
    before.push_back({2, "lost.jpg", 1, QByteArray::fromStdString(pathOf(lost))});
    after.push_back(before.back());
    // Missing, but from elsewhere: not under the old folder.
    CatalogNode* elsewhere = addFile(folder, PathBytes(app.path(QStringLiteral("srv/x.jpg"))), "x.jpg");
    // A file does exist at the matching place under the new disk, so the item is left out because
    // of where its old path lies, not because the look-up failed.
    makeFile(app, QStringLiteral("media/usb2/srv/x.jpg"));
    before.push_back({2, "x.jpg", 1, QByteArray::fromStdString(pathOf(elsewhere))});
    after.push_back(before.back());
    QVERIFY(checked());
    // The three besides the others are the located file, lost.jpg and the one under srv.
    QCOMPARE(MainForm->Marks->missing(), others + 3);

    select(located);
    chooseInDialog(app.path(to + QStringLiteral("2019/x.jpg")));
    // Set before the command, since the question comes up while searchOver() runs the event loop
    // and needs its answer ready.
    MsgBoxScript::setNextAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    AppFixture::trigger("IDM_Locate");
    QVERIFY(searchOver());
    const QString where = app.path(QStringLiteral("media/usb2/Photos"));
    // The count leaves out the located file, which is relinked already, as well as lost.jpg and
    // the one under srv. The folder named is the new Photos folder, not the 2019 folder the file
    // was chosen in.
    const QString question =
        others == 1 ? QStringLiteral("1 other missing file was found under %1. Relink it too?").arg(where)
                    : QStringLiteral("%1 other missing files were found under %2. Relink them too?")
                          .arg(QLocale().toString(others), where);
    QCOMPARE(AppFixture::takeMessages(), QStringList{question});
    if (others == 1203)
        QVERIFY(question.startsWith(QStringLiteral("1,203 ")));
    QCOMPARE(MsgBoxScript::shown().isEmpty(), true);

    if (!yes) {
        // The single step is the located file's own relink, made before the question was asked.
        QCOMPARE(MainForm->UndoStack->count(), 1);
        QCOMPARE(pathOf(moved.front()), std::string(before[2].path.constData()));
        return;
    }
    // The located file and the others found: two steps, the others one of them.
    QCOMPARE(MainForm->UndoStack->count(), 2);
    // A step with one file is named by the item's text, a larger one by its count. The count is
    // not grouped here: the question says "1,203", the undo text "Relink 1203 files".
    QCOMPARE(MainForm->UndoStack->undoText(), others == 1 ? QStringLiteral("Relink \u201C2020/0.jpg\u201D")
                                                          : QStringLiteral("Relink %1 files").arg(others));
    QCOMPARE(saved(app), catalogFile(after));
    QVERIFY(QTest::qWaitFor([&] { return !MainForm->Marks->checking() && MainForm->Marks->missing() == 2; }, 10000));
    // The first undo takes back the others and leaves the located file at its new path; the second
    // takes that back too, and the saved bytes equal the catalog as it was at the start.
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(pathOf(moved.back()), std::string(before[std::size_t(others) + 1].path.constData()));
    QCOMPARE(pathOf(located), std::string(after[1].path.constData()));
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(saved(app), catalogFile(before));
    AppFixture::trigger("IDM_Redo");
    AppFixture::trigger("IDM_Redo");
    QCOMPARE(saved(app), catalogFile(after));
}

void TestRelink::locateRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("too long") << "too long";
    QTest::newRow("not the same bytes") << "odd bytes";
    QTest::newRow("gone since the dialog saw it") << "gone";
    QTest::newRow("cancelled") << "cancel";
}

void TestRelink::locateRefused()
{
    QFETCH(QString, kind);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    const std::string oldPath = PathBytes(app.path(QStringLiteral("a.txt")));
    CatalogNode* n = addFile(&tree().Root(), oldPath, "a.txt");
    QVERIFY(checked());
    select(n);
    QString chosen;
    QString expected;
    bool byDialog = true;
    if (kind == QLatin1String("too long")) {
        // Folders of 100 bytes each: the path passes 255 bytes.
        const QString deep = QString(100, QLatin1Char('d')) + QLatin1Char('/') + QString(100, QLatin1Char('e')) +
                             QLatin1Char('/') + QString(60, QLatin1Char('f')) + QStringLiteral("/a.txt");
        const std::string bytes = makeFile(app, deep);
        // Already certain from the part below the working directory: 100 + 1 + 100 + 1 + 60 + 6 =
        // 268 bytes, however short the directory's own path is.
        QVERIFY(bytes.size() > 255);
        chosen = PathString(bytes);
        expected = TMainForm::TooLongMessage({bytes}, true);
        QVERIFY(expected.startsWith(QStringLiteral("Not relinked, because the path is longer than 255 bytes:\n")));
    } else if (kind == QLatin1String("odd bytes")) {
        // A name that is not UTF-8: what a dialog gives back names no file.
        const std::string bytes = PathBytes(app.dir()) + "/caf\xe9.txt";
        // Opened with the raw bytes, because a QString cannot carry this name: 0xE9 followed by a
        // dot is not valid UTF-8. Decoding it loses the byte, and encoding the result again gives
        // a different name.
        const int fd = ::open(bytes.c_str(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        chosen = QFile::decodeName(QByteArray::fromStdString(bytes));
        // The decoded name matches no file, so the dialog's own check would keep the dialog open
        // and the command would not get to see it.
        byDialog = false;
        expected = QStringLiteral("The file dialog cannot give back the name of this file exactly as the disk "
                                  "stores it, so the reference would name another file. Rename the file, then "
                                  "try again.\n") + chosen;
    } else if (kind == QLatin1String("gone")) {
        // No such file is made, which stands for one that vanished between the dialog's check and
        // the command's own.
        chosen = app.path(QStringLiteral("elsewhere/a.txt"));
        byDialog = false;
        expected = QStringLiteral("File not found.\n") + chosen;
    }
    chooseInDialog(chosen, nullptr, byDialog);
    AppFixture::trigger("IDM_Locate");
    // When the dialog was cancelled, expected is still empty and no message at all may appear. In
    // the other rows there must be exactly one.
    QCOMPARE(AppFixture::takeMessages(), expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(pathOf(n), oldPath);
    QCOMPARE(MainForm->UndoStack->count(), 0);
    QVERIFY(!Modified);
}

void TestRelink::searchCancelledByChange_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "IDM_New";
    QTest::newRow("a change of the catalog") << "rename";
}

void TestRelink::searchCancelledByChange()
{
    QFETCH(QString, command);
    AppFixture app;
    Gate gate;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* folder = addFolder(&tree().Root(), "Photos");
    CatalogNode* located = addFile(folder, PathBytes(app.path(QStringLiteral("old/x.jpg"))), "x.jpg");
    CatalogNode* other = addFile(folder, PathBytes(app.path(QStringLiteral("old/y.jpg"))), "y.jpg");
    const std::string otherOld = pathOf(other);
    const std::string newPath = makeFile(app, QStringLiteral("new/x.jpg"));
    makeFile(app, QStringLiteral("new/y.jpg"));
    QVERIFY(checked());
    // The look-up of the others hangs until the test lets it go.
    app.shell.lookUp = [&gate, newPath](const std::string& path) {
        // The chosen file gets its answer at once, so the locate itself can finish; y.jpg is what
        // keeps the search open. The gate is captured by reference and must outlive the worker's
        // use of it.
        if (path != newPath)
            gate.wait();
        return FileState::Present;
    };
    select(located);
    chooseInDialog(PathString(newPath));
    AppFixture::trigger("IDM_Locate");
    QVERIFY(MainForm->RelinkSearching());
    // The window goes on meanwhile.
    QTest::qWait(50);
    if (command == QLatin1String("rename")) {
        MainForm->RenameInPlace(folder, QStringLiteral("Pictures"));
        // One step for the located file, one for the rename. The search is dropped because the
        // catalog it was started for has changed.
        QCOMPARE(MainForm->UndoStack->count(), 2);
    } else {
        // The relink of the located file has modified the catalog, so New asks whether to save it
        // first.
        MsgBoxScript::setNextAnswer(MsgAnswer::No); // not saved
        AppFixture::trigger("IDM_New");
    }
    QVERIFY(!MainForm->RelinkSearching());
    // Opened after the search is reported as over, which shows that cancelling does not wait for
    // the hanging look-up. The wait that follows gives a late result time to arrive, so that a
    // wrong question would be noticed.
    gate.open();
    QTest::qWait(100);
    // No question about the others.
    for (const QString& m : AppFixture::takeMessages())
        QVERIFY2(!m.contains(QStringLiteral("Relink")), qPrintable(m));
    // Not read after New, which removed the tree this node belonged to.
    if (command == QLatin1String("rename"))
        QCOMPARE(pathOf(other), otherOld);
    // The gate is declared after the fixture and so is destroyed before it. The worker has to be
    // done by then, or a look-up could still be using the gate.
    QVERIFY(MainForm->Marks->worker().settle(std::chrono::seconds(10)));
}

void TestRelink::changeWhileRelinking_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("one of them deleted") << "delete";
    QTest::newRow("another catalog") << "New";
}

// After Yes the new paths are made off the window thread; what happens to
// the catalog meanwhile wins.
void TestRelink::changeWhileRelinking()
{
    QFETCH(QString, change);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* folder = addFolder(&tree().Root(), "Photos");
    CatalogNode* located = addFile(folder, PathBytes(app.path(QStringLiteral("old/x.jpg"))), "x.jpg");
    CatalogNode* gone = addFile(folder, PathBytes(app.path(QStringLiteral("old/y.jpg"))), "y.jpg");
    CatalogNode* kept = addFile(folder, PathBytes(app.path(QStringLiteral("old/z.jpg"))), "z.jpg");
    const std::string newPath = makeFile(app, QStringLiteral("new/x.jpg"));
    makeFile(app, QStringLiteral("new/y.jpg"));
    const std::string keptNew = makeFile(app, QStringLiteral("new/z.jpg"));
    const std::string keptOld = pathOf(kept);
    // Kept as a reference and not as a node pointer, because the "another catalog" row compares it
    // after the old tree has gone.
    const ItemRef keptRef = tree().Ref(*kept);
    QVERIFY(checked());
    // The change comes while the worker makes the paths.
    Gate gate;
    // Runs on the worker. It queues the change to the window thread, which owns the tree, and then
    // holds the worker at the gate until the change is done. The new paths can therefore not
    // arrive before the change.
    OffThreadFault = [&] {
        QMetaObject::invokeMethod(MainForm, [&] {
            if (change == QLatin1String("delete")) {
                // Goes through Record, so unlike the items added by the helpers the delete is an
                // undo step and is counted below.
                MainForm->Record(MainForm->Editor.Delete(*gone));
            } else {
                MsgBoxScript::setNextAnswer(MsgAnswer::No); // not saved
                AppFixture::trigger("IDM_New");
                // The same items again, which the new tree gives the same identities.
                CatalogNode* again = addFolder(&tree().Root(), "Photos");
                // The order matters: the folder is item 1, x.jpg 2, y.jpg 3 and z.jpg 4, just as
                // in the first catalog.
                for (const char* name : {"x.jpg", "y.jpg", "z.jpg"})
                    addFile(again, PathBytes(app.path(QStringLiteral("old/") + QLatin1String(name))), name);
            }
            gate.open();
        }, Qt::QueuedConnection);
        gate.wait();
    };
    // The hook is global and refers to locals of this test, so it is cleared on each way out,
    // including the early returns a failed check makes. Declared after the gate, the guard runs
    // before the gate is destroyed.
    const auto cleanup = qScopeGuard([] { OffThreadFault = {}; });
    select(located);
    chooseInDialog(PathString(newPath));
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Locate");
    QVERIFY(searchOver());
    AppFixture::takeMessages();
    if (change == QLatin1String("New")) {
        // Item 4 of the new catalog is z.jpg and has the same reference as z.jpg had in the old
        // one. A result matched by reference alone would thus be applied here; the old path and
        // the empty undo stack show that it was not.
        QCOMPARE(tree().Ref(tree().Item(4)), keptRef);
        QCOMPARE(pathOf(&tree().Item(4)), keptOld);
        QCOMPARE(MainForm->UndoStack->count(), 0);
        return;
    }
    // The located file, the delete, and the one left to relink.
    QCOMPARE(MainForm->UndoStack->count(), 3);
    // Named after a single file: y.jpg was deleted in the meantime, so z.jpg is all that is left
    // of the two others that were found.
    QCOMPARE(MainForm->UndoStack->undoText(), QStringLiteral("Relink \u201Cz.jpg\u201D"));
    QCOMPARE(pathOf(kept), keptNew);
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(pathOf(kept), keptOld);
}

void TestRelink::relinkFolder()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* disk = addFolder(&tree().Root(), "Disk");
    CatalogNode* sub = addFolder(disk, "Sub");
    CatalogNode* outside = addFile(&tree().Root(), "/mnt/old/Photos/out.jpg", "out.jpg");
    // Even numbers go into Disk and odd ones into Sub, so the relink has to reach nested folders.
    // With elsewhere.jpg the branch holds 7 references; out.jpg lies outside it and is not
    // counted.
    for (int k = 0; k < 6; ++k) {
        const std::string p = "/mnt/old/Photos/" + std::to_string(k) + ".jpg";
        addFile(k % 2 ? sub : disk, p, std::to_string(k));
    }
    addFile(disk, "/home/u/elsewhere.jpg", "elsewhere");
    QVERIFY(checked());
    select(disk);
    const QString shownBefore = QString::fromStdString(tree().FullPath(*disk));
    AppFixture::whenModal([](QWidget* w) {
        auto* form = qobject_cast<TRelinkForm*>(w);
        QVERIFY(form);
        QCOMPARE(form->parentWidget(), static_cast<QWidget*>(MainForm));
        // Where the missing files were.
        QCOMPARE(form->FromEdit->text(), QStringLiteral("/mnt/old/Photos"));
        QCOMPARE(form->PreviewLabel->text(), QStringLiteral("0 of 7 references in this folder would change"));
        QVERIFY(!form->OkBitBtn->isEnabled());
        // One folder is given with a slash at its end and the other without. The result must still
        // be joined with a single slash: /mnt/old/Photos/0.jpg becomes /media/new/Photos/0.jpg.
        form->FromEdit->setText(QStringLiteral("/mnt/old/"));
        form->ToEdit->setText(QStringLiteral("/media/new"));
        // Nothing counts until typing pauses; then the count comes.
        QVERIFY(!form->OkBitBtn->isEnabled());
        QVERIFY(QTest::qWaitFor([form] { return form->OkBitBtn->isEnabled(); }, 5000));
        // Nothing can be found there: all are relinked, as the user asks.
        QCOMPARE(form->PreviewLabel->text(),
                 QStringLiteral("6 of 7 references in this folder would change\n"
                                "The disk of the new folder is not mounted, so the files cannot be looked for there."));
        // There is nothing to choose between when no look-up is possible, so the choice of found
        // or all is not shown and OK relinks all 6.
        QVERIFY(!form->AllRadioButton->isVisible());
        form->OkBitBtn->click();
    });
    AppFixture::trigger("IDM_PRelink");
    // The form may be deleted a little after the command returns, so a short wait with the event
    // loop running is allowed.
    QVERIFY(MainForm->findChildren<TRelinkForm*>().isEmpty() ||
            QTest::qWaitFor([] { return MainForm->findChildren<TRelinkForm*>().isEmpty(); }, 1000));
    QCOMPARE(MainForm->UndoStack->count(), 1);
    QCOMPARE(MainForm->UndoStack->undoText(), QStringLiteral("Relink 6 files"));
    // Only the branch, and only below the old folder.
    QCOMPARE(pathOf(outside), std::string("/mnt/old/Photos/out.jpg"));
    // Child 0 is the folder Sub, which was added first, so child 1 is the file numbered 0.
    QCOMPARE(pathOf(disk->Child(1)), std::string("/media/new/Photos/0.jpg"));
    // The place in the catalog is made of item texts, which relinking a folder leaves alone; what
    // changes is the path stored with each file.
    QCOMPARE(QString::fromStdString(tree().FullPath(*disk)), shownBefore);
    const QByteArray relinked = saved(app);
    QVERIFY(relinked.contains("/media/new/Photos/5.jpg"));
    QVERIFY(!relinked.contains("/mnt/old/Photos/5.jpg"));
    QVERIFY(relinked.contains("/home/u/elsewhere.jpg"));
    AppFixture::trigger("IDM_Undo");
    const QByteArray undone = saved(app);
    QVERIFY(undone.contains("/mnt/old/Photos/5.jpg"));
    QVERIFY(!undone.contains("/media/new"));
    AppFixture::trigger("IDM_Redo");
    QCOMPARE(saved(app), relinked);

    // Cancel changes nothing; so does a prefix that is no full path.
    AppFixture::whenModal([](QWidget* w) {
        auto* form = qobject_cast<TRelinkForm*>(w);
        // This prefix matches six files after the redo, so it is the relative new folder that
        // keeps OK disabled.
        form->FromEdit->setText(QStringLiteral("/media/new"));
        form->ToEdit->setText(QStringLiteral("relative"));
        // Called directly so that the test need not wait for the pause in typing that normally
        // starts the count.
        form->UpdatePreview();
        QVERIFY(!form->OkBitBtn->isEnabled());
        form->CancelBitBtn->click();
    });
    AppFixture::trigger("IDM_Relink");
    QCOMPARE(MainForm->UndoStack->count(), 1);
    QCOMPARE(saved(app), relinked);

    // A folder without files has nothing to relink.
    select(addFolder(&tree().Root(), "Empty"));
    AppFixture::whenModal([](QWidget* w) {
        auto* form = qobject_cast<TRelinkForm*>(w);
        // Has its own wording in place of "0 of 0", and OK stays disabled even once a valid new
        // folder is given.
        QCOMPARE(form->PreviewLabel->text(), QStringLiteral("This folder holds no file references."));
        form->ToEdit->setText(QStringLiteral("/x"));
        form->UpdatePreview();
        QVERIFY(!form->OkBitBtn->isEnabled());
        form->reject();
    });
    AppFixture::trigger("IDM_Relink");
}

void TestRelink::relinkFolderTooLong()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* disk = addFolder(&tree().Root(), "Disk");
    // 3 + 200 + 4 = 207 bytes, which fits. Replacing "/o" by a slash and 60 letters makes it 207 -
    // 2 + 61 = 266, over the limit of 255, while "/o/short.jpg" grows to just 71.
    const std::string longName = "/o/" + std::string(200, 'n') + ".jpg";
    CatalogNode* tooLong = addFile(disk, longName, "long");
    CatalogNode* fits = addFile(disk, "/o/short.jpg", "short");
    select(disk);
    const std::string grown = "/" + std::string(60, 'g') + longName.substr(2);
    AppFixture::whenModal([&](QWidget* w) {
        auto* form = qobject_cast<TRelinkForm*>(w);
        form->FromEdit->setText(QStringLiteral("/o"));
        form->ToEdit->setText(QLatin1Char('/') + QString(60, QLatin1Char('g')));
        form->UpdatePreview();
        QVERIFY(QTest::qWaitFor([form] { return form->OkBitBtn->isEnabled(); }, 5000));
        QCOMPARE(form->PreviewLabel->text(), QStringLiteral("1 of 2 references in this folder would change\n"
                                                            "1 would be longer than 255 bytes and stay as they are.\n"
                                                            "The new folder does not exist."));
        // None to relink alone: all of them it is.
        QVERIFY(form->AllRadioButton->isChecked());
        // The new folder does not exist, so no file was found in it and the choice of the found
        // ones would relink nothing.
        QVERIFY(!form->FoundRadioButton->isEnabled());
        form->OkBitBtn->click();
    });
    AppFixture::trigger("IDM_Relink");
    QCOMPARE(pathOf(tooLong), longName);
    QCOMPARE(pathOf(fits), "/" + std::string(60, 'g') + "/short.jpg");
    // The message lists the path as it would have become, not the one the item still has.
    QCOMPARE(AppFixture::takeMessages(), QStringList{TMainForm::TooLongMessage({grown}, true)});
}

void TestRelink::relinkFolderLooksFirst_data()
{
    QTest::addColumn<QString>("choice"); // "found", "all", or "hang": the new folder does not answer
    QTest::addColumn<int>("relinked");
    QTest::newRow("only those found, as offered") << "found" << 1;
    QTest::newRow("all of them") << "all" << 6;
    QTest::newRow("the new folder does not answer") << "hang" << 6;
}

// One file of six moved to another folder: Relink folder looks there first,
// and offers to relink the one found there, not the five still in place.
void TestRelink::relinkFolderLooksFirst()
{
    QFETCH(QString, choice);
    QFETCH(int, relinked);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* music = addFolder(&tree().Root(), "Music");
    std::vector<CatalogNode*> files;
    for (int k = 0; k < 6; ++k) {
        const QString name = QStringLiteral("Music/%1.ogg").arg(k);
        // Number 3 gets a path but no file, so it is the one missing; the other five exist where
        // the catalog says they are.
        files.push_back(addFile(music, k == 3 ? PathBytes(app.path(name)) : makeFile(app, name), "song"));
    }
    makeFile(app, QStringLiteral("Archive/3.ogg"));
    const std::string archive = PathBytes(app.path(QStringLiteral("Archive")));
    Gate gate;
    // Opens the gate on each way out, early returns included. A look-up still hanging on it would
    // otherwise keep the worker from finishing.
    const auto release = qScopeGuard([&gate] { gate.open(); });
    if (choice == QLatin1String("hang"))
        app.shell.lookUp = [&gate, archive](const std::string& path) {
            // Paths that begin with the new folder hang; the rest, such as those in Music, get the
            // real answer from the disk, so the first check can finish.
            if (path.rfind(archive, 0) == 0)
                gate.wait();
            return FreedesktopShell().fileState(path);
        };
    QVERIFY(checked());
    select(music);
    const QString dir = app.dir();
    AppFixture::whenModal([&](QWidget* w) {
        auto* form = qobject_cast<TRelinkForm*>(w);
        QVERIFY(form);
        // Shortens how long the form waits for the new folder before it reports that it does not
        // answer; the test then gets there well within its 5 seconds.
        form->hangBound = std::chrono::milliseconds(200);
        QVERIFY(QTest::qWaitFor([form] { return !form->FromEdit->text().isEmpty(); }, 5000));
        // The guess comes from the one missing file, Music/3.ogg, and arrives after the form is
        // shown, hence the wait before it.
        QCOMPARE(form->FromEdit->text(), dir + QStringLiteral("/Music"));
        form->ToEdit->setText(dir + QStringLiteral("/Archive"));
        form->UpdatePreview();
        QVERIFY(!form->OkBitBtn->isEnabled()); // till it has looked
        QVERIFY(QTest::qWaitFor([form] { return form->OkBitBtn->isEnabled(); }, 5000));
        const QString changes = QStringLiteral("6 of 6 references in this folder would change\n");
        if (choice == QLatin1String("hang")) {
            QCOMPARE(form->PreviewLabel->text(),
                     changes + "The new folder does not answer, so the files cannot be looked for there.");
            QVERIFY(!form->AllRadioButton->isVisible());
        } else {
            // Archive holds 3.ogg alone. The other five exist in Music and not in Archive, so
            // moving their references as well would break 5 that work now.
            QCOMPARE(form->PreviewLabel->text(),
                     changes + "Found in the new folder: 1 of 6.\n"
                               "Relinking all would break 5 references to files that are there now.");
            QVERIFY(form->FoundRadioButton->isVisible());
            QVERIFY(form->FoundRadioButton->isChecked());
            if (choice == QLatin1String("all"))
                form->AllRadioButton->click();
        }
        form->OkBitBtn->click();
    });
    AppFixture::trigger("IDM_PRelink");
    QVERIFY(QTest::qWaitFor([] { return MainForm->findChildren<TRelinkForm*>().isEmpty(); }, 5000));
    int moved = 0;
    for (int k = 0; k < 6; ++k) {
        // The slash is added so that a folder whose name merely begins with "Archive" would not
        // count.
        const bool toArchive = pathOf(files[k]).rfind(archive + '/', 0) == 0;
        moved += toArchive ? 1 : 0;
        // A total of 1 would not tell which file was relinked, so each one is checked when only
        // the found ones were chosen.
        if (relinked == 1)
            QCOMPARE(toArchive, k == 3);
    }
    QCOMPARE(moved, relinked);
    QCOMPARE(MainForm->UndoStack->count(), 1);
}

void TestRelink::relinkFolderCountsInSlices_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("the old folder typed") << "type";
    QTest::newRow("the old folder guessed") << "guess";
    QTest::newRow("another catalog") << "New";
}

// A big branch is read a slice at a time while the dialog shows.
void TestRelink::relinkFolderCountsInSlices()
{
    QFETCH(QString, meanwhile);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* disk = addFolder(&tree().Root(), "Disk");
    // Large enough that the count cannot be over when the form is first shown, so the states in
    // between can be tested.
    constexpr int Files = 500000;
    std::vector<CatalogTree::NewItem> items;
    items.reserve(Files);
    for (int k = 0; k < Files; ++k)
        items.push_back({tree().Intern("f"), TNodeData{"", 1, "/mnt/disk/" + std::to_string(k)}});
    // Added in one call and with one interned text, to keep the setup of half a million items
    // quick.
    tree().AddChildren(tree().Index(*disk), std::move(items));
    select(disk);
    // Made as the command makes it, but shown without its own loop, to see it while it counts.
    QPointer<TRelinkForm> form = new TRelinkForm(*MainForm, *disk);
    // Makes closing the form delete it, and the QPointer then turns null; the "another catalog"
    // row waits for just that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    // Checked right after show(), before the test has let the event loop run, so the count has not
    // finished.
    QCOMPARE(form->PreviewLabel->text(), QStringLiteral("Counting the references in this folder\u2026"));
    QVERIFY(!form->OkBitBtn->isEnabled());
    if (meanwhile == QLatin1String("New")) {
        bool closed = false;
        connect(form, &QDialog::finished, [&closed] { closed = true; });
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_New");
        // New has to close the form itself, because the form was built on a node of the tree that
        // is being emptied.
        QVERIFY(closed);
        QCOMPARE(tree().ItemCount(), 0);
        // Nothing of the old tree is read after it went.
        QVERIFY(QTest::qWaitFor([&form] { return form.isNull(); }, 5000));
        return;
    }
    const QString all = QLocale().toString(Files);
    if (meanwhile == QLatin1String("guess")) {
        // None is known to be missing: the folder that holds them all, gathered slice by slice.
        const QString none = QStringLiteral("0 of %1 references in this folder would change").arg(all);
        // No check was run in this test, so no file is marked missing and the guess cannot start
        // from those. The new folder is still empty, which is why none of the references would
        // change.
        QVERIFY(QTest::qWaitFor([&form, &none] { return form->PreviewLabel->text() == none; }, 30000));
        QCOMPARE(form->FromEdit->text(), QStringLiteral("/mnt/disk"));
        form->close();
        return;
    }
    // What the user typed is not replaced by the guess.
    form->FromEdit->setFocus();
    // Real key events, sent while the count still runs. They make the field emit textEdited, which
    // setText does not, and so count as the user's typing; the guess that is ready later must
    // leave the field alone.
    QTest::keyClicks(form->FromEdit, QStringLiteral("/mnt"));
    form->ToEdit->setText(QStringLiteral("/media"));
    QVERIFY(QTest::qWaitFor([&form] { return form->OkBitBtn->isEnabled(); }, 30000));
    QCOMPARE(form->FromEdit->text(), QStringLiteral("/mnt"));
    // Both numbers come from the single arg call, which replaces each %1: "500,000 of 500,000".
    // The typed /mnt covers them all, since they lie under /mnt/disk.
    QCOMPARE(form->PreviewLabel->text(),
             QStringLiteral("%1 of %1 references in this folder would change\n"
                            "The disk of the new folder is not mounted, so the files cannot be looked for there.")
                 .arg(all));
    form->close();
}

QLY_GUI_TEST_MAIN(TestRelink)
#include "tst_relink.moc"

