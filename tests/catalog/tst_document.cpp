// The document through the real windows, offscreen: New, Open, Save, Save as,
// Exit and the close box, the question about changes, the open and save
// dialogs, refused files and failed saves.
#include "support/AppFixture.h"

#include "CatalogBytes.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Step = std::function<void(QWidget*)>;

// Acts, in order, on the modal dialogs that the steps of a test open. A
// dialog that nobody expected, or that its step left open, is cancelled and counted.
class Dialogs {
public:
    // A modal dialog runs its own event loop, so the call that opens it does not return until it
    // closes. The steps therefore run from a timer that keeps ticking inside that loop. Construct
    // the object before triggering the command; a dialog opened without one would wait for input
    // for ever.
    Dialogs()
    {
        m_timer.setInterval(5);
        // The connection ends with m_timer, which is a member, so the captured this cannot outlive
        // the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // m_handled marks the dialog whose step is under way. A tick that finds the same
            // dialog still modal must not take the next step, which is meant for the next dialog.
            if (!w || w == m_handled)
                return;
            m_handled = w;
            if (m_steps.empty()) {
                ++unexpected;
                QMetaObject::invokeMethod(w, "reject");
                m_handled = nullptr;
                return;
            }
            // The step leaves the queue before it runs, so allDone() says that each step was
            // started, not that it succeeded. A failed check inside a step is reported by Qt Test
            // itself.
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            s(w);
            // A step that failed half-way leaves its dialog open: close it, or the test hangs.
            if (w->isVisible()) {
                ++unexpected;
                QMetaObject::invokeMethod(w, "reject");
            }
            // The dialogs are made once and shown again: once closed, the next showing is new.
            m_handled = nullptr;
        });
        m_timer.start();
    }
    // Queues one step for one showing of a dialog. The same form shown twice needs two steps. More
    // may be added after earlier ones have run, so one object can serve several commands in a row.
    Dialogs& then(Step s)
    {
        m_steps.push_back(std::move(s));
        return *this;
    }
    // Catches a dialog that never came, while unexpected catches one too many or one left open. A
    // test that must rule out both checks both.
    bool allDone() const { return m_steps.empty(); }
    int unexpected = 0;

private:
    QTimer m_timer;
    std::deque<Step> m_steps;
    QWidget* m_handled = nullptr;
};

// Builds a step for the open dialog. The name is captured by value because the step runs later,
// from the timer. An empty name leaves the selection as the dialog made it.
Step pickAndOk(const QString& name)
{
    return [name](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        // QVERIFY and QCOMPARE return from the lambda only, not from the test. The dialog then
        // stays visible, and Dialogs rejects it and counts it as unexpected.
        QVERIFY(f);
        if (!name.isEmpty()) {
            const auto items = f->FileListBox->findItems(name, Qt::MatchExactly);
            // One exact match is required before front() is used, so a file missing from the list
            // fails here and not by reading an empty list.
            QCOMPARE(items.size(), 1);
            f->FileListBox->setCurrentItem(items.front());
        }
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    };
}

// Builds a step for the save dialog that replaces the whole offered name. If the program refuses
// the name and keeps the dialog open, Dialogs closes it and counts it, so tests of a refusal use a
// step of their own.
Step typeAndOk(const QString& name)
{
    return [name](QWidget* w) {
        auto* f = qobject_cast<TSaveForm*>(w);
        QVERIFY(f);
        f->SaveEdit->setText(name);
        QTest::keyClick(f->SaveEdit, Qt::Key_Return); // Ok is the default button
    };
}

Step cancel()
{
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
}

QString title() { return AppFixture::shownTitle(); }
// Reads CurrentFile as UTF-8. A name with other bytes would not survive this, so tests of such
// names compare CurrentFile itself.
QString current() { return QString::fromStdString(CurrentFile); }
QStringList tree() { return dumpTree(MainForm->Tree); }

void change()
{
    // Appends an item at the top level, which a save writes as the record {1, "added"} after those
    // already there. The tree is changed directly and not through a command, so Modified has to be
    // set by hand for the program to ask about changes.
    MainForm->Tree.AddChild(0, "added", TNodeData{"", 0, ""});
    Modified = true;
}

// The flags that say which of the three document states the program is in.
QString state()
{
    // Save as is disabled only before there is a catalog. With it enabled, Save decides: both its
    // menu item and its speed button must be on for "named", so a pair that disagrees reads as
    // "untitled" and fails a test that expects "named".
    if (!AppFixture::enabled("IDM_Saveas"))
        return QStringLiteral("no catalog");
    return AppFixture::enabled("IDM_Save") && AppFixture::enabled("SaveSpeedItem") ? QStringLiteral("named")
                                                                                    : QStringLiteral("untitled");
}

// The first number is the level: a.txt at 2 lies inside Docs at 1, and b.txt at 1 is back at the
// top. The size checks below count 26 bytes plus 771 for each record, so these three make 26 + 3 *
// 771 = 2339 bytes.
const Recs Sample{{1, "Docs", 0, "", "My documents"}, {2, "a.txt", 1, "/home/u/a.txt", "A"}, {1, "b.txt", 1, "/b.txt", ""}};
const QByteArray SampleFile = catalogFile(Sample);
const QString Shown = QStringLiteral("Save changes to %1?");
} // namespace

// Qt Test runs the private slots in the order declared, and a slot once for each row of its _data
// partner. Each run builds its own AppFixture, so files and windows start afresh, but globals such
// as ReplaceFault outlive a run and must be put back.
class TestDocument : public QObject {
    Q_OBJECT
private slots:
    // Several tests close the main window. By default Qt would then ask the application to quit,
    // with more tests still to run in the same process.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    // Runs after every test function and row, also when a failed check returned early and skipped
    // the reset in the test body. A fault left behind would break the saves of later tests.
    void cleanup() { ReplaceFault = {}; }
    void openDialog();
    void saveDialog();
    void openAccepted();
    void openEmptyCatalog();
    void openRefused_data();
    void openRefused();
    void okWithNothingSelected();
    void namesAsTheDirectoryHasThem();
    void reopenAtStartup_data();
    void reopenAtStartup();
    void newCatalog();
    void saveAsThenSave();
    void untitledNameStaysUntitled();
    void saveAsExtension_data();
    void saveAsExtension();
    void saveAsOverAnotherFile_data();
    void saveAsOverAnotherFile();
    void leaving_data();
    void leaving();
    void closeBoxFailingStaysOpen();
    void openAfterNoKeepsChanges_data();
    void openAfterNoKeepsChanges();
    void yesThenCancelStops_data();
    void yesThenCancelStops();
    void questionCancelled_data();
    void questionCancelled();
    void failedSave_data();
    void failedSave();
    void saveWhereNoFileCanBeMadeBeside();
    void speedButtons();
};

void TestDocument::openDialog()
{
    AppFixture app;
    app.writeFile(QStringLiteral("b.qly"), SampleFile);
    app.writeFile(QStringLiteral("a.qly"), SampleFile);
    app.writeFile(QStringLiteral("notes.txt"), "x");
    // A directory whose name fits the pattern must not be listed. It serves again below as a
    // working directory other than the one the dialog lists.
    QDir(app.dir()).mkdir(QStringLiteral("folder.qly"));
    QStringList listed;
    bool noneSelected = false;
    bool listHasFocus = false;
    QString firstDown;
    // Runs once for each of the two showings, so it clears listed first and leaves its findings in
    // the outer variables, to be compared after the dialog has closed.
    auto look = [&](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Open file"));
        QCOMPARE(f->SelectLabel->text(), QStringLiteral("Select the file to open (*.qly)"));
        QCOMPARE(f->OkBitBtn->text(), QStringLiteral("O&k"));
        QCOMPARE(f->CancelBitBtn->text(), QStringLiteral("&Cancel"));
        QVERIFY(f->OkBitBtn->isDefault());
        listed.clear();
        for (int i = 0; i < f->FileListBox->count(); ++i)
            listed << f->FileListBox->item(i)->text();
        // Both are checked because a list widget can have a current row without a selected one,
        // and a current row would change where the Down key goes.
        noneSelected = f->FileListBox->selectedItems().isEmpty() && f->FileListBox->currentRow() == -1;
        listHasFocus = f->focusWidget() == f->FileListBox;
        // Pick one, then cancel: the next showing starts without a selection again.
        QTest::keyClick(f->FileListBox, Qt::Key_Down);
        const QList<QListWidgetItem*> picked = f->FileListBox->selectedItems();
        firstDown = picked.isEmpty() ? QString() : picked.front()->text();
        QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
    };
    Dialogs d;
    d.then(look).then(look);
    AppFixture::trigger("IDM_Open");
    QCOMPARE(listed, (QStringList{QStringLiteral("a.qly"), QStringLiteral("b.qly")}));
    QVERIFY(noneSelected);
    QVERIFY(listHasFocus);
    QCOMPARE(firstDown, QStringLiteral("a.qly")); // Down from nothing picks the first file

    // Files saved meanwhile show up; the list stays on the start-up directory.
    app.writeFile(QStringLiteral("c.qly"), SampleFile);
    // The working directory is moved away only while the dialog is shown, to prove that the list
    // does not follow it. It is put back at once because catalog names without a directory are
    // resolved against it.
    QDir::setCurrent(app.path(QStringLiteral("folder.qly")));
    AppFixture::trigger("IDM_Open");
    QDir::setCurrent(app.dir());
    QCOMPARE(listed, (QStringList{QStringLiteral("a.qly"), QStringLiteral("b.qly"), QStringLiteral("c.qly")}));
    QVERIFY(noneSelected);
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    QCOMPARE(title(), QStringLiteral("Quillery ")); // cancelled: nothing changed
    QCOMPARE(state(), QStringLiteral("no catalog"));
}

// Cancelling Save as on a new catalog must leave no trace: no file beside options.dat, and the
// catalog still untitled. The dialog offers the current name, Untitled.qly, with the focus in the
// edit field so that it can be typed over.
void TestDocument::saveDialog()
{
    AppFixture app;
    AppFixture::trigger("IDM_New");
    Dialogs d;
    d.then([](QWidget* w) {
        auto* f = qobject_cast<TSaveForm*>(w);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Save file"));
        QCOMPARE(f->SaveLabel->text(), QStringLiteral("Enter the file name"));
        QCOMPARE(f->SaveEdit->text(), QStringLiteral("Untitled.qly"));
        QCOMPARE(f->focusWidget(), f->SaveEdit);
        QVERIFY(f->OkBitBtn->isDefault());
        QCOMPARE(f->CancelBitBtn->text(), QStringLiteral("&Cancel"));
        QTest::mouseClick(f->CancelBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Saveas");
    QVERIFY(d.allDone());
    QVERIFY(entries(app.dir()) == QStringList{QStringLiteral("options.dat")});
    QCOMPARE(state(), QStringLiteral("untitled"));
}

void TestDocument::openAccepted()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    Dialogs d;
    d.then(pickAndOk(QStringLiteral("cat.qly")));
    AppFixture::trigger("IDM_Open");
    QVERIFY(d.allDone());
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(tree(), dumpRecs(Sample));
    // The bare name matters for the Save further down, which resolves it against the working
    // directory.
    QCOMPARE(current(), QStringLiteral("cat.qly")); // without its directory
    QCOMPARE(title(), QStringLiteral("Quillery - cat.qly"));
    QCOMPARE(state(), QStringLiteral("named"));
    QVERIFY(AppFixture::enabled("IDM_Add") && AppFixture::enabled("IDM_Report"));
    // The selection refresh ran: the first item is current.
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("My documents"));
    QCOMPARE(MainForm->PopupMenu, MainForm->FolderPopup);
    QVERIFY(!Modified);

    // Save writes to the listed file: CurrentFile has no directory, and the working directory is the listed one.
    change();
    AppFixture::trigger("IDM_Save");
    QVERIFY(!Modified);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    // Three records from the sample and the one added by change(): 26 + 4 * 771 = 3110 bytes.
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")).size(), 26 + 4 * 771);
    QCOMPARE(title(), QStringLiteral("Quillery - cat.qly"));
}

// A catalog without records is valid. It counts as named, so the commands on the catalog are
// enabled, while those that need a selected item, the popup menu and dropping are off because
// there is no item to select.
void TestDocument::openEmptyCatalog()
{
    AppFixture app;
    app.writeFile(QStringLiteral("empty.qly"), catalogFile({}));
    Dialogs d;
    d.then(pickAndOk(QStringLiteral("empty.qly")));
    AppFixture::trigger("IDM_Open");
    QCOMPARE(MainForm->Tree.ItemCount(), 0);
    QCOMPARE(title(), QStringLiteral("Quillery - empty.qly"));
    for (const char* n : {"IDM_Save", "IDM_Saveas", "IDM_Add", "IDM_Report", "SaveSpeedItem", "AddSpeedItem", "ReportSpeedItem"})
        QVERIFY2(AppFixture::enabled(n), n);
    for (const char* n : {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"})
        QVERIFY2(!AppFixture::enabled(n), n);
    QVERIFY(!MainForm->PopupMenu);
    QVERIFY(!MainForm->AcceptsDrops());
}

// Every message shown since the last call, after checking that each is a warning with the caption given.
QStringList warnings(const char* caption)
{
    // The boxes are inspected before takeMessages() empties the record. A wrong caption, icon or
    // button set is returned as text, since QCOMPARE cannot be used in a function that returns a
    // value; the caller's comparison then fails and shows which box was wrong.
    for (const auto& m : MsgBoxScript::shown()) {
        if (m.caption != QLatin1String(caption) || m.icon != MsgIcon::Warning || m.buttons != MsgButtons::Ok)
            return {QStringLiteral("wrong box for: ") + m.text};
    }
    return AppFixture::takeMessages();
}

// Opens a catalog as a user would, for tests that need a named one to start from. The QVERIFY
// leaves only this helper, so after a failure the calling test still runs on.
void openThroughDialog(const QString& name)
{
    Dialogs d;
    d.then(pickAndOk(name));
    AppFixture::trigger("IDM_Open");
    QVERIFY(d.allDone());
}

void TestDocument::openRefused_data()
{
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromNamed"); // else from the state "no catalog yet"
    QTest::addColumn<QStringList>("messages");
    const QString format = QStringLiteral("Invalid file format.");
    const QString version = QStringLiteral("Wrong file version.");
    // Adds each case twice, from the start-up state and with a named catalog open, since a refusal
    // has to preserve either. The suffix keeps the row names apart.
    auto row = [&](const char* name, const char* pick, const QByteArray& bytes, const QStringList& messages) {
        for (bool named : {false, true})
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (named ? QStringLiteral(", named") : QStringLiteral(", at start"))))
                << QString::fromLatin1(pick) << bytes << named << messages;
    };
    // Long enough to hold a whole header, this text fails the signature check and the version
    // check, and each gives its own message. The row "short" ends before a full header and gives
    // the format message only.
    row("text file", "t.qly", "Just a line of text, longer than a header.\n", {format, version});
    row("version 9", "v.qly", catalogHeader(0, "Virtual Folders File", 20, 9), {version});
    row("signature case", "s.qly", catalogHeader(0, "VIRTUAL Folders File"), {format});
    // The text is the right 20 characters, but the length byte before it says 19, so the signature
    // has to match in its length as well as its letters.
    row("signature length byte 19", "s19.qly", catalogHeader(0, "Virtual Folders File", 19), {format});
    row("short", "short.qly", "Virtual", {format});
    // The count must agree with the file in both directions: 5 announced with one record present
    // is refused here, and 0 announced with one record present in the next row.
    row("count beyond the file", "c.qly", catalogHeader(5) + catalogRecord({1, "a"}), {format});
    row("count 0 with a record after it", "z.qly", catalogHeader(0) + catalogRecord({1, "a"}), {format});
    row("first level 0", "l.qly", catalogFile(Recs{{0, "a"}}), {format});
    // The levels run 1, 4, 1. The jump to 4 skips levels 2 and 3, so b has only a above it, and
    // the way back up by three levels has no such parents to climb.
    row("climbs above the root", "up.qly", catalogFile(Recs{{1, "a"}, {4, "b"}, {1, "c"}}), {format});
    Recs deep;
    // Each record lies one level below the one before, which makes a single chain of 257 nested
    // items.
    for (int l = 1; l <= 257; ++l)
        deep.push_back({l, "L"});
    row("257 levels deep", "deep.qly", catalogFile(deep), {format});
    // The content does not matter here: openRefused() deletes the file after the dialog has listed
    // it and before Ok, so the open itself fails.
    row("removed after listing", "gone.qly", "x", {QStringLiteral("Cannot open gone.qly: No such file or directory")});
}

void TestDocument::openRefused()
{
    QFETCH(QString, pick);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromNamed);
    QFETCH(QStringList, messages);
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), SampleFile);
    app.writeFile(pick, bytes);
    if (fromNamed)
        openThroughDialog(QStringLiteral("prev.qly"));
    // Everything the user can see or save is recorded first. A file found bad half-way through
    // must not have touched the tree, the title, the enabled commands or CurrentFile.
    const QStringList before = tree();
    const QString titleBefore = title();
    const QString stateBefore = state();
    const std::string fileBefore = CurrentFile;

    Dialogs d;
    // pickAndOk() does not fit here because one row removes the file between picking it and
    // pressing Ok. If the name is not listed, value(0) gives a null item and the next check fails.
    d.then([&](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        QVERIFY(f);
        f->FileListBox->setCurrentItem(f->FileListBox->findItems(pick, Qt::MatchExactly).value(0));
        QVERIFY(f->FileListBox->currentItem());
        if (pick == QLatin1String("gone.qly"))
            QFile::remove(app.path(pick));
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Open");
    QVERIFY(d.allDone());
    // A refused file still closes the dialog, unlike Ok with nothing selected, which keeps it
    // open.
    QVERIFY(!OpenForm->isVisible());
    QCOMPARE(warnings("Attention"), messages);
    QCOMPARE(tree(), before);
    QCOMPARE(title(), titleBefore);
    QCOMPARE(state(), stateBefore);
    QCOMPARE(CurrentFile, fileBefore);
}

void TestDocument::okWithNothingSelected()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    bool stillOpen = false;
    QList<MsgBoxScript::Shown> shown;
    Dialogs d;
    d.then([&](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        QVERIFY(f);
        QTest::keyClick(f->FileListBox, Qt::Key_Return); // Ok is the default button
        // The messages are read and cleared inside the step, between the two presses of Return.
        // The check after the dialog has closed then proves that the second press, with a file
        // selected, gave no message.
        shown = MsgBoxScript::shown();
        MsgBoxScript::clearShown();
        stillOpen = f->isVisible() && f->focusWidget() == f->FileListBox;
        // The user does what the message says.
        QTest::keyClick(f->FileListBox, Qt::Key_Down);
        QTest::keyClick(f->FileListBox, Qt::Key_Return);
    });
    AppFixture::trigger("IDM_Open");
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Select a catalog to open."));
    QCOMPARE(shown[0].caption, QStringLiteral("Attention"));
    QCOMPARE(shown[0].icon, MsgIcon::Warning);
    QVERIFY(stillOpen);
    QVERIFY(MsgBoxScript::shown().isEmpty());
    QCOMPARE(current(), QStringLiteral("cat.qly"));
    QCOMPARE(tree(), dumpRecs(Sample));
}

void TestDocument::namesAsTheDirectoryHasThem()
{
    AppFixture app;
    // The directory is kept as raw bytes, so that names can be appended without passing through
    // QString.
    const std::string dir = QFile::encodeName(app.dir()).toStdString();
    // By bytes: QFile would take a name that is not UTF-8 for another one.
    const auto put = [&](const std::string& name, const QByteArray& bytes) {
        std::ofstream(dir + '/' + name, std::ios::binary) << bytes.toStdString();
    };
    const auto got = [&](const std::string& name) {
        std::ifstream in(dir + '/' + name, std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const std::string windows = "caf\xE9.qly"; // Windows-1252, not UTF-8
    const std::string utf8 = "\xC3\xA9t\xC3\xA9.qly";
    const QByteArray other = catalogFile(Recs{{1, "other"}});
    put(windows, SampleFile);
    // Beyond QTemporaryDir's clean-up, which knows UTF-8 names only.
    struct Remove {
        std::string path;
        // Runs on an early return from a failed check too. The object is declared after app and so
        // destroyed before it, which means the file is gone when the fixture goes.
        ~Remove() { std::remove(path.c_str()); }
    } remove{dir + '/' + windows};
    put(utf8, other);
    put("UPPER.QLY", other);
    // Of the names made here a hidden file and a link to nothing must stay off the list, while an
    // upper-case extension and a link to a real catalog must be on it.
    put(".hidden.qly", other);
    QCOMPARE(::symlink((dir + '/' + utf8).c_str(), (dir + "/link.qly").c_str()), 0);
    QCOMPARE(::symlink((dir + "/nowhere").c_str(), (dir + "/dangling.qly").c_str()), 0);

    QStringList listed;
    Dialogs d;
    d.then([&](QWidget* w) {
        auto* f = qobject_cast<TOpenForm*>(w);
        QVERIFY(f);
        for (int i = 0; i < f->FileListBox->count(); ++i)
            listed << f->FileListBox->item(i)->text();
        // The single byte E9 is shown as é although it is not valid UTF-8. The dialog has to
        // remember which bytes the shown text stands for, or it could not find the file again.
        const auto items = f->FileListBox->findItems(QStringLiteral("caf\u00e9.qly"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        f->FileListBox->setCurrentItem(items.front());
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Open");
    QVERIFY(d.allDone());
    // Upper case comes before lower case, and é after the plain letters.
    QCOMPARE(listed, (QStringList{"UPPER.QLY", "caf\u00e9.qly", "link.qly", "\u00e9t\u00e9.qly"}));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(tree(), dumpRecs(Sample)); // the file of exactly those bytes
    // Compared as bytes, because current() would decode the name and lose the difference.
    QCOMPARE(CurrentFile, windows);
    QCOMPARE(title(), QStringLiteral("Quillery - caf\u00e9.qly"));

    // Save as, left as offered, writes the same file again.
    change();
    // The same Dialogs object takes a further step after its first is done. The text typed is the
    // shown form of the name, not its bytes, and still has to lead back to the same file.
    d.then(typeAndOk(QStringLiteral("caf\u00e9.qly")));
    AppFixture::trigger("IDM_Saveas");
    QVERIFY(d.allDone());
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(CurrentFile, windows);
    Recs changed = Sample;
    changed.push_back({1, "added"});
    QCOMPARE(got(windows), catalogFile(changed));
    // Decoding E9 as UTF-8 gives the replacement character U+FFFD. A file of that name would mean
    // that the save had gone through the decoded name.
    QVERIFY(!QFile::exists(app.path(QStringLiteral("caf\ufffd.qly"))));
}

void TestDocument::reopenAtStartup_data()
{
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a catalog") << QStringLiteral("last.qly") << QStringList{};
    QTest::newRow("missing") << QStringLiteral("old.qly") << QStringList{QStringLiteral("Cannot open old.qly: No such file or directory")};
    QTest::newRow("a directory") << QStringLiteral("dir.qly") << QStringList{QStringLiteral("Cannot open dir.qly: Is a directory")};
    // Gives the same two messages as the text file opened through the dialog, so a start-up open
    // is checked just as strictly.
    QTest::newRow("a text file") << QStringLiteral("notes.txt")
                                 << QStringList{QStringLiteral("Invalid file format."), QStringLiteral("Wrong file version.")};
}

void TestDocument::reopenAtStartup()
{
    QFETCH(QString, lastFile);
    QFETCH(QStringList, messages);
    AppFixture app;
    app.writeFile(QStringLiteral("last.qly"), SampleFile);
    app.writeFile(QStringLiteral("notes.txt"), "Some notes, written as plain text.\n");
    QDir(app.dir()).mkdir(QStringLiteral("dir.qly"));
    // With AutoOpening set, the Ok handler takes its name from LastFile and not from the list, and
    // the form is never shown. Both are globals, so the flag is cleared before any check can
    // return early.
    AutoOpening = true;
    LastFile = lastFile.toStdString();
    const bool taken = OpenForm->OkBitBtnClick();
    AutoOpening = false;
    QCOMPARE(warnings("Attention"), messages);
    // The handler returns true only when the catalog was opened, so any message must go with
    // false.
    QCOMPARE(taken, messages.isEmpty());
    if (taken) {
        QCOMPARE(current(), lastFile);
        QCOMPARE(title(), QStringLiteral("Quillery - ") + lastFile);
        QCOMPARE(tree(), dumpRecs(Sample));
        QCOMPARE(state(), QStringLiteral("named"));
    } else {
        // After a refusal CurrentFile still reads Untitled.qly, yet the program has no catalog:
        // the title shows no name and Save as stays disabled. The name alone does not tell this
        // state from a new catalog.
        QCOMPARE(current(), QStringLiteral("Untitled.qly"));
        QCOMPARE(title(), QStringLiteral("Quillery "));
        QCOMPARE(MainForm->Tree.ItemCount(), 0);
        QCOMPARE(state(), QStringLiteral("no catalog"));
    }
}

void TestDocument::newCatalog()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    openThroughDialog(QStringLiteral("cat.qly"));
    QVERIFY(MainForm->AcceptsDrops());
    change();
    // The answer has to be set before the command is triggered, because the question is asked and
    // answered within that call.
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_New");
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, Shown.arg(QStringLiteral("cat.qly")));
    QCOMPARE(shown[0].caption, QStringLiteral("Confirm"));
    QVERIFY(shown[0].icon == MsgIcon::Question && shown[0].buttons == MsgButtons::YesNoCancel &&
            shown[0].defaultAnswer == MsgAnswer::Yes);
    MsgBoxScript::clearShown();

    QCOMPARE(MainForm->Tree.ItemCount(), 0);
    QVERIFY(MainForm->DMemo->toPlainText().isEmpty());
    QVERIFY(MainForm->PathPanel->text().isEmpty());
    QCOMPARE(title(), QStringLiteral("Quillery - Untitled.qly"));
    QCOMPARE(current(), QStringLiteral("Untitled.qly"));
    QCOMPARE(state(), QStringLiteral("untitled"));
    for (const char* n : {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"})
        QVERIFY2(!AppFixture::enabled(n), n);
    QVERIFY(!MainForm->PopupMenu);
    QVERIFY(MainForm->AcceptsDrops()); // as the last selection left it
    QVERIFY(!Modified);
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")), SampleFile); // No saved nothing
}

void TestDocument::saveAsThenSave()
{
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), "an older file");
    AppFixture::trigger("IDM_New");
    change();
    {
        // Each Dialogs lives only as long as its block. Two alive together would both poll, and
        // the one with no steps left would reject the dialog meant for the other.
        Dialogs d;
        d.then(typeAndOk(QStringLiteral("catalog")));
        AppFixture::trigger("IDM_Saveas");
        QVERIFY(d.allDone());
    }
    QVERIFY(AppFixture::takeMessages().isEmpty());
    const Recs one{{1, "added"}};
    QCOMPARE(app.readFile(QStringLiteral("catalog.qly")), catalogFile(one)); // the extension added
    QCOMPARE(title(), QStringLiteral("Quillery - catalog.qly"));
    QCOMPARE(state(), QStringLiteral("named"));
    QVERIFY(!Modified);

    // So Open lists it.
    QStringList listed;
    {
        Dialogs d;
        d.then([&](QWidget* w) {
            auto* f = qobject_cast<TOpenForm*>(w);
            for (int i = 0; i < f->FileListBox->count(); ++i)
                listed << f->FileListBox->item(i)->text();
            // Closes the dialog without choosing, since only the list is wanted. An open here
            // would replace the catalog that the next part saves again.
            f->reject();
        });
        AppFixture::trigger("IDM_Open");
    }
    // prev.qly is listed although it holds plain text: the list goes by name, and the content is
    // checked only on opening.
    QCOMPARE(listed, (QStringList{QStringLiteral("catalog.qly"), QStringLiteral("prev.qly")}));

    // Another existing file is replaced once the user says so.
    {
        Dialogs d;
        d.then(typeAndOk(QStringLiteral("prev.qly")));
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_Saveas");
    }
    QCOMPARE(AppFixture::takeMessages(), QStringList{QStringLiteral("prev.qly already exists. Replace it?")});
    QCOMPARE(app.readFile(QStringLiteral("prev.qly")), catalogFile(one));

    // Changing and saving under the same name keep the title.
    change();
    QCOMPARE(title(), QStringLiteral("Quillery - prev.qly"));
    AppFixture::trigger("SaveSpeedItem");
    QVERIFY(!Modified);
    QCOMPARE(title(), QStringLiteral("Quillery - prev.qly"));
    // The added item appears twice because change() has run twice, and the file is written anew
    // rather than extended.
    QCOMPARE(app.readFile(QStringLiteral("prev.qly")), catalogFile(Recs{{1, "added"}, {1, "added"}}));
    QVERIFY(AppFixture::takeMessages().isEmpty());
    // The exact listing also proves that the saves left no temporary or backup file behind.
    QCOMPARE(entries(app.dir()), (QStringList{QStringLiteral("catalog.qly"), QStringLiteral("options.dat"), QStringLiteral("prev.qly")}));
}

// A catalog saved as Untitled.qly counts as named for the menus, but the save that follows a Yes
// still asks for a name. The first step writes one record, the second, reached through New, writes
// two, and only then is the tree emptied.
void TestDocument::untitledNameStaysUntitled()
{
    AppFixture app;
    AppFixture::trigger("IDM_New");
    change();
    Dialogs d;
    d.then(typeAndOk(QStringLiteral("Untitled.qly"))).then(typeAndOk(QStringLiteral("Untitled.qly")));
    AppFixture::trigger("IDM_Saveas");
    QCOMPARE(state(), QStringLiteral("named"));
    change();
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_New"); // Yes shows the save dialog again
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    // Only the question about changes appears. The second save goes to the catalog's own file, so
    // there is no question about replacing it.
    QCOMPARE(AppFixture::takeMessages(), QStringList{Shown.arg(QStringLiteral("Untitled.qly"))});
    QCOMPARE(app.readFile(QStringLiteral("Untitled.qly")), catalogFile(Recs{{1, "added"}, {1, "added"}}));
    QCOMPARE(MainForm->Tree.ItemCount(), 0);
}

void TestDocument::saveAsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // empty: refused, the dialog stays open
    QTest::addColumn<QString>("refusal");
    const QString tooLong = QStringLiteral("The name is longer than 255 bytes. Please shorten it.");
    QTest::newRow("bare") << QStringLiteral("mycat") << QStringLiteral("mycat.qly") << QString();
    QTest::newRow("with .qly") << QStringLiteral("mycat.qly") << QStringLiteral("mycat.qly") << QString();
    // Any extension already typed is kept, in whatever case, so the file may end up with a name
    // that does not end in .qly.
    QTest::newRow("another extension") << QStringLiteral("my.cat") << QStringLiteral("my.cat") << QString();
    QTest::newRow("upper case") << QStringLiteral("MyCat.QLY") << QStringLiteral("MyCat.QLY") << QString();
    // A dot at the end counts as an extension and stops .qly from being added. A dot at the start
    // does not, nor does one in the directory part, as the rows below show.
    QTest::newRow("ending in a dot") << QStringLiteral("mycat.") << QStringLiteral("mycat.") << QString();
    QTest::newRow("a hidden name") << QStringLiteral(".mycat") << QStringLiteral(".mycat.qly") << QString();
    QTest::newRow("a blank inside") << QStringLiteral("my cat") << QStringLiteral("my cat.qly") << QString();
    QTest::newRow("a dot in the directory only") << QStringLiteral("sub.d/mycat") << QStringLiteral("sub.d/mycat.qly") << QString();
    QTest::newRow("in a directory, with .qly") << QStringLiteral("sub.d/mycat.qly") << QStringLiteral("sub.d/mycat.qly") << QString();
    // The limit applies to the name after the extension is added: 251 + 4 = 255 bytes just fits,
    // while 252 + 4 = 256 in the next row is refused although 252 bytes were typed.
    QTest::newRow("255 bytes with .qly") << QString(251, u'a') << QString(251, u'a') + QStringLiteral(".qly") << QString();
    QTest::newRow("256 bytes with .qly") << QString(252, u'a') << QString() << tooLong;
    QTest::newRow("256 bytes as typed") << QString(252, u'a') + QStringLiteral(".qly") << QString() << tooLong;
    // What the name already is, other than a file, is what the user pointed
    // at: it is refused as it is, and nothing is made beside it.
    QTest::newRow("a directory") << QStringLiteral("sub.d") << QString() << QStringLiteral("Cannot save sub.d: Is a directory");
    QTest::newRow("a directory with .qly") << QStringLiteral("dir.qly") << QString()
                                           << QStringLiteral("Cannot save dir.qly: Is a directory");
    QTest::newRow("a named pipe") << QStringLiteral("pipe") << QString() << QStringLiteral("Cannot save pipe: Is a named pipe");
    QTest::newRow("a device") << QStringLiteral("/dev/full") << QString() << QStringLiteral("Cannot save /dev/full: Is a device");
}

// A bare name gets ".qly", so that Open lists the catalog; any other name is
// taken as typed. A name too long to keep is refused, never cut.
void TestDocument::saveAsExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, refusal);
    AppFixture app;
    QDir(app.dir()).mkdir(QStringLiteral("sub.d"));
    QDir(app.dir()).mkdir(QStringLiteral("dir.qly"));
    // Opening a pipe for writing blocks until someone reads from it, so the save has to refuse it
    // before opening or the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(app.path(QStringLiteral("pipe"))).constData(), 0644), 0);
    const QStringList made{QStringLiteral("dir.qly"), QStringLiteral("options.dat"), QStringLiteral("pipe"),
                           QStringLiteral("sub.d")};
    AppFixture::trigger("IDM_New");
    change();
    bool stayedOpen = false;
    Dialogs d;
    d.then([&](QWidget* w) {
        auto* f = qobject_cast<TSaveForm*>(w);
        QVERIFY(f);
        f->SaveEdit->setText(typed);
        QTest::keyClick(f->SaveEdit, Qt::Key_Return);
        // Visibility is noted before the step cancels the dialog. A refused name must still be in
        // the field with the focus on it, ready to be corrected, and without an extension added to
        // it.
        stayedOpen = f->isVisible();
        if (stayedOpen) {
            QCOMPARE(f->SaveEdit->text(), typed);
            QCOMPARE(f->focusWidget(), f->SaveEdit);
            f->CancelBitBtn->click();
        }
    });
    AppFixture::trigger("IDM_Saveas");
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    if (saved.isEmpty()) {
        QVERIFY(stayedOpen);
        QCOMPARE(warnings("Error"), QStringList{refusal});
        QCOMPARE(entries(app.dir()), made);
        QVERIFY(entries(app.path(QStringLiteral("sub.d"))).isEmpty());
        QVERIFY(entries(app.path(QStringLiteral("dir.qly"))).isEmpty());
        // Had the extension been added before the check, sub.d would have turned into the free
        // name sub.d.qly and been saved there.
        QVERIFY(!QFileInfo::exists(typed + QStringLiteral(".qly")));
        QCOMPARE(state(), QStringLiteral("untitled"));
        QVERIFY(Modified);
        return;
    }
    QVERIFY(!stayedOpen);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(app.readFile(saved), catalogFile(Recs{{1, "added"}}));
    QCOMPARE(current(), saved);
    QCOMPARE(title(), QStringLiteral("Quillery - ") + saved);
    QCOMPARE(state(), QStringLiteral("named"));
    // Nothing else was written.
    QCOMPARE(entries(app.dir()).size() + entries(app.path(QStringLiteral("sub.d"))).size(), made.size() + 1);
}

void TestDocument::saveAsOverAnotherFile_data()
{
    QTest::addColumn<QString>("open");      // the catalog open before: empty for a new one
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("asked");     // the file named in the question; empty: no question
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedTo");   // empty: nothing saved
    const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No);
    const QString other = QStringLiteral("other.qly"), cat = QStringLiteral("cat.qly");
    // The question names the file that would really be written, so the bare name "other" in a
    // later row asks about other.qly.
    QTest::newRow("another catalog, Yes") << cat << other << other << yes << other;
    QTest::newRow("another catalog, No") << cat << other << other << no << QString();
    QTest::newRow("another catalog, bare name, Yes") << cat << QStringLiteral("other") << other << yes << other;
    QTest::newRow("another catalog, bare name, No") << cat << QStringLiteral("other") << other << no << QString();
    QTest::newRow("a file that is not a catalog") << cat << QStringLiteral("notes.txt") << QStringLiteral("notes.txt") << no
                                                  << QString();
    QTest::newRow("from a new catalog") << QString() << other << other << no << QString();
    // CurrentFile is already Untitled.qly for a new catalog, but the file on disk is not its own,
    // so an equal name alone must not skip the question.
    QTest::newRow("a new catalog over Untitled.qly") << QString() << QStringLiteral("Untitled.qly")
                                                     << QStringLiteral("Untitled.qly") << no << QString();
    // No question is expected from here on, so the answer 0 is only a filler that the test never
    // uses.
    QTest::newRow("the open catalog's own file") << cat << cat << QString() << 0 << cat;
    // What counts is whether it is the same file, not whether the names are equal. Another
    // spelling or a link to the open catalog asks nothing, and CurrentFile then takes the name as
    // typed, plus any extension.
    QTest::newRow("the open catalog's own file, other spelling") << cat << QStringLiteral("./cat") << QString() << 0
                                                                 << QStringLiteral("./cat.qly");
    QTest::newRow("a link to the open catalog's file") << cat << QStringLiteral("link.qly") << QString() << 0
                                                       << QStringLiteral("link.qly");
    QTest::newRow("a link to nothing") << cat << QStringLiteral("dangling.qly") << QString() << 0
                                       << QStringLiteral("dangling.qly");
    QTest::newRow("a new name") << cat << QStringLiteral("new.qly") << QString() << 0 << QStringLiteral("new.qly");
}

// Saving over another file asks first, No being the default; No returns to
// the save dialog, where Cancel then saves nothing.
void TestDocument::saveAsOverAnotherFile()
{
    QFETCH(QString, open);
    QFETCH(QString, typed);
    QFETCH(QString, asked);
    QFETCH(int, answer);
    QFETCH(QString, savedTo);
    AppFixture app;
    const QByteArray otherFile = catalogFile(Recs{{1, "other"}});
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    app.writeFile(QStringLiteral("other.qly"), otherFile);
    app.writeFile(QStringLiteral("notes.txt"), "notes");
    app.writeFile(QStringLiteral("Untitled.qly"), otherFile);
    QVERIFY(QFile::link(QStringLiteral("cat.qly"), app.path(QStringLiteral("link.qly"))));
    // The target gone.qly does not exist, so there is no file to replace and the save asks
    // nothing.
    QVERIFY(QFile::link(QStringLiteral("gone.qly"), app.path(QStringLiteral("dangling.qly"))));
    if (open.isEmpty())
        AppFixture::trigger("IDM_New");
    else
        openThroughDialog(open);
    change();
    const QStringList changed = tree();
    const QString titleBefore = title();
    const std::string fileBefore = CurrentFile;
    // The content of each file that a save could hit by mistake, to be compared once the save is
    // over.
    const QMap<QString, QByteArray> before{{QStringLiteral("cat.qly"), SampleFile},
                                           {QStringLiteral("other.qly"), otherFile},
                                           {QStringLiteral("notes.txt"), "notes"},
                                           {QStringLiteral("Untitled.qly"), otherFile}};

    bool backInDialog = false;
    Dialogs d;
    d.then([&](QWidget* w) {
        auto* f = qobject_cast<TSaveForm*>(w);
        QVERIFY(f);
        f->SaveEdit->setText(typed);
        if (!asked.isEmpty())
            MsgBoxScript::setNextAnswer(MsgAnswer(answer));
        QTest::keyClick(f->SaveEdit, Qt::Key_Return);
        // After No the save dialog is still open with the text as typed; the step then cancels it.
        // After Yes, or with no question, it has closed by itself.
        backInDialog = f->isVisible();
        if (backInDialog) {
            QCOMPARE(f->SaveEdit->text(), typed);
            f->CancelBitBtn->click();
        }
    });
    AppFixture::trigger("IDM_Saveas");
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);

    const auto shown = MsgBoxScript::shown();
    if (asked.isEmpty()) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, asked + QStringLiteral(" already exists. Replace it?"));
        QCOMPARE(shown[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(shown[0].icon, MsgIcon::Question);
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QCOMPARE(shown[0].defaultAnswer, MsgAnswer::No);
    }
    QCOMPARE(backInDialog, savedTo.isEmpty());
    // Skips only the file that was meant to be written. Canonical paths resolve links and
    // spellings, so a save through link.qly or ./cat.qly exempts cat.qly, while the other three
    // are still compared.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (QFileInfo(app.path(it.key())).canonicalFilePath() != QFileInfo(app.path(savedTo)).canonicalFilePath())
            QCOMPARE(app.readFile(it.key()), it.value());
    if (savedTo.isEmpty()) {
        QVERIFY(Modified);
        QCOMPARE(CurrentFile, fileBefore);
        QCOMPARE(title(), titleBefore);
    } else {
        QVERIFY(!Modified);
        // dumpTree() gives one line for each item, so its size is the record count. From cat.qly
        // that is 3 + 1 = 4 items, 3110 bytes.
        QCOMPARE(app.readFile(savedTo).size(), 26 + 771 * qsizetype(changed.size()));
        QCOMPARE(current(), savedTo);
    }
    QCOMPARE(tree(), changed);
}

void TestDocument::leaving_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("catalog");   // "", "named" or "untitled"
    QTest::addColumn<int>("answer");        // -1: no question expected
    QTest::addColumn<QString>("saveAs");    // typed in the save dialog; empty: Cancel
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("savedTo");   // the file the changes went to
    // Every case runs through the Exit command and through the window's close box, which must
    // behave alike.
    for (bool box : {false, true}) {
        const QString how = box ? QStringLiteral("close box: ") : QStringLiteral("Exit: ");
        // Starts a row with its closeBox column filled in and returns it for the other columns.
        // The return type is spelled out because plain deduction would drop the reference and copy
        // the row.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(how + QLatin1String(name))) << box; };
        // The empty catalog name makes the test run New without a change. A new catalog that was
        // not touched closes without a question.
        row("no changes") << QString() << -1 << QString() << true << QString();
        row("named, Yes") << QStringLiteral("named") << int(MsgAnswer::Yes) << QString() << true << QStringLiteral("cat.qly");
        row("named, No") << QStringLiteral("named") << int(MsgAnswer::No) << QString() << true << QString();
        row("untitled, Yes, Ok") << QStringLiteral("untitled") << int(MsgAnswer::Yes) << QStringLiteral("kept.qly") << true
                                 << QStringLiteral("kept.qly");
        row("untitled, Yes, Cancel") << QStringLiteral("untitled") << int(MsgAnswer::Yes) << QString() << false << QString();
        row("untitled, No") << QStringLiteral("untitled") << int(MsgAnswer::No) << QString() << true << QString();
    }
}

void TestDocument::leaving()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, catalog);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFETCH(QString, savedTo);
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    if (catalog == QLatin1String("named"))
        openThroughDialog(QStringLiteral("cat.qly"));
    else
        AppFixture::trigger("IDM_New");
    if (!catalog.isEmpty())
        change();
    const QStringList before = tree();

    Dialogs d;
    // The save dialog follows only a Yes for an untitled catalog, since a named one is written
    // straight to its file. In the other rows no step is queued, so a dialog that did appear would
    // be counted as unexpected.
    const bool dialog = catalog == QLatin1String("untitled") && answer == int(MsgAnswer::Yes);
    if (dialog)
        d.then(saveAs.isEmpty() ? cancel() : typeAndOk(saveAs));
    if (answer >= 0)
        MsgBoxScript::setNextAnswer(MsgAnswer(answer));
    if (closeBox)
        MainForm->close();
    else
        AppFixture::trigger("IDM_Exit");
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    QCOMPARE(AppFixture::takeMessages(),
             answer < 0 ? QStringList{} : QStringList{Shown.arg(catalog == QLatin1String("named") ? QStringLiteral("cat.qly") : QStringLiteral("Untitled.qly"))});
    QCOMPARE(MainForm->isVisible(), !closes);
    // When nothing was saved, cat.qly must be as it was made, also in the rows that never opened
    // it.
    if (savedTo.isEmpty())
        QCOMPARE(app.readFile(QStringLiteral("cat.qly")), SampleFile);
    else
        QCOMPARE(app.readFile(savedTo).size(), 26 + 771 * qsizetype(before.size()));
    if (!closes) {
        // Nothing was lost: the changes are still there and still count as unsaved.
        QVERIFY(Modified);
        QCOMPARE(tree(), before);
    }
}

// An error inside the question or the save it leads to ends the close, not the program.
void TestDocument::closeBoxFailingStaysOpen()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    openThroughDialog(QStringLiteral("cat.qly"));
    change();
    // The hook throws where the writer would normally be told to go on or to fail, which puts the
    // exception in the middle of the save that the close has started.
    ReplaceFault = [](const ReplaceFaultPoint&) -> int { throw std::bad_alloc(); };
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    MainForm->close();
    ReplaceFault = {};
    // Only the first message is compared, so the wording of whatever follows the failure is left
    // open.
    QCOMPARE(AppFixture::takeMessages().value(0), Shown.arg(QStringLiteral("cat.qly")));
    QVERIFY(MainForm->isVisible());
    QVERIFY(Modified);
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")), SampleFile);
}

void TestDocument::openAfterNoKeepsChanges_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("open cancelled") << false;
    QTest::newRow("open refused") << true;
}

// No means that the changes may be dropped for the sake of another catalog. They are really
// dropped only once that catalog has loaded, so a cancelled or refused open leaves them in the
// tree and still unsaved.
void TestDocument::openAfterNoKeepsChanges()
{
    QFETCH(bool, refused);
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    app.writeFile(QStringLiteral("bad.qly"), "not a catalog at all, only some text");
    openThroughDialog(QStringLiteral("cat.qly"));
    change();
    const QStringList before = tree();

    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    {
        Dialogs d;
        d.then(refused ? pickAndOk(QStringLiteral("bad.qly")) : cancel());
        AppFixture::trigger("IDM_Open");
        QVERIFY(d.allDone());
    }
    // In the refused row the warnings about bad.qly follow, so only the first message is compared.
    QCOMPARE(AppFixture::takeMessages().value(0), Shown.arg(QStringLiteral("cat.qly")));
    QCOMPARE(tree(), before);
    QVERIFY(Modified);
    QVERIFY(!MainForm->PopupMenu); // until the next selection

    // So Exit still asks.
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Exit");
    QCOMPARE(AppFixture::takeMessages(), QStringList{Shown.arg(QStringLiteral("cat.qly"))});
    QVERIFY(!MainForm->isVisible());
    // Yes writes the sample and the added item, which shows that the changes were not merely
    // displayed but could still be saved.
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")).size(), 26 + 771 * qsizetype(before.size()));
}

void TestDocument::yesThenCancelStops_data()
{
    QTest::addColumn<QString>("command");
    for (const char* c : {"IDM_New", "IDM_Open", "IDM_Exit", "NewSpeedItem", "OpenSpeedItem", "ExitSpeedItem"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestDocument::yesThenCancelStops()
{
    QFETCH(QString, command);
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    AppFixture::trigger("IDM_New");
    change();
    const QStringList before = tree();
    Dialogs d; // only the save dialog: the open dialog must not follow
    // Stopping at the save dialog has to stop the whole command. If New, Open or Exit went on
    // regardless, the changes that the user had just chosen to keep would be lost.
    d.then([](QWidget* w) {
        QVERIFY(qobject_cast<TSaveForm*>(w));
        QTest::mouseClick(qobject_cast<TSaveForm*>(w)->CancelBitBtn, Qt::LeftButton);
    });
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger(command.toLatin1().constData());
    // Lets the 5 ms timer tick several more times, so a dialog opened from the event loop after
    // the command returned is still caught and counted.
    QTest::qWait(30);
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    QVERIFY(MainForm->isVisible());
    QCOMPARE(tree(), before);
    QVERIFY(Modified);
    QCOMPARE(title(), QStringLiteral("Quillery - Untitled.qly"));
    QCOMPARE(state(), QStringLiteral("untitled"));
}

void TestDocument::questionCancelled_data()
{
    QTest::addColumn<QString>("command"); // empty: the main window's close box
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("way");
    // Seven ways to ask, two kinds of catalog and three ways to cancel make 42 rows. The empty
    // string stands for the close box and gets a readable name in the row title.
    for (const char* c : {"IDM_New", "IDM_Open", "IDM_Exit", "NewSpeedItem", "OpenSpeedItem", "ExitSpeedItem", ""})
        for (bool named : {false, true})
            for (const char* way : {"Cancel", "Esc", "close box"})
                QTest::addRow("%s, %s, %s", *c ? c : "close box", named ? "named" : "untitled", way)
                    << QString::fromLatin1(c) << named << QString::fromLatin1(way);
}

// The real question: Yes, No and Cancel, Yes the default; Cancel, Esc and its
// close box stop the command that asked, and nothing changes.
void TestDocument::questionCancelled()
{
    QFETCH(QString, command);
    QFETCH(bool, named);
    QFETCH(QString, way);
    AppFixture app;
    // Real message boxes are shown from here on, so Dialogs can operate them like any other
    // dialog. The guard restores scripted answers even when a check returns early; otherwise later
    // tests would wait at boxes that nobody answers.
    MsgBoxScript::setScripted(false);
    const auto rescript = qScopeGuard([] { MsgBoxScript::setScripted(true); });
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    if (named)
        openThroughDialog(QStringLiteral("cat.qly"));
    else
        AppFixture::trigger("IDM_New");
    change();
    QTest::qWait(30); // the view makes the added item current
    const QStringList before = tree();
    const QString titleBefore = title();
    const QString stateBefore = state();
    const std::string fileBefore = CurrentFile;
    // Cancelling must leave even the popup menu alone. Answering No and then cancelling the open
    // clears it, as openAfterNoKeepsChanges() shows.
    QMenu* popupBefore = MainForm->PopupMenu;

    QString asked;
    Dialogs d; // the question only: no save or open dialog may follow
    d.then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        asked = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        if (way == QLatin1String("Cancel"))
            box->button(QMessageBox::Cancel)->click();
        else if (way == QLatin1String("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    if (command.isEmpty())
        MainForm->close();
    else
        AppFixture::trigger(command.toLatin1().constData());
    QTest::qWait(30);
    QVERIFY(d.allDone());
    QCOMPARE(d.unexpected, 0);
    QCOMPARE(asked, Shown.arg(named ? QStringLiteral("cat.qly") : QStringLiteral("Untitled.qly")));
    QVERIFY(MainForm->isVisible());
    QCOMPARE(tree(), before);
    QVERIFY(Modified);
    QCOMPARE(title(), titleBefore);
    QCOMPARE(state(), stateBefore);
    QCOMPARE(CurrentFile, fileBefore);
    QCOMPARE(MainForm->PopupMenu, popupBefore);
    QCOMPARE(app.readFile(QStringLiteral("cat.qly")), SampleFile);
    QCOMPARE(entries(app.dir()), (QStringList{QStringLiteral("cat.qly"), QStringLiteral("options.dat")}));

    // Asked again, the question still leads on.
    MsgBoxScript::setScripted(true);
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_Exit");
    QVERIFY(!MainForm->isVisible());
}

void TestDocument::failedSave_data()
{
    // A step of -1 means that the failure comes from the files themselves, otherwise ReplaceFault
    // injects it. The error column is the errno whose text must end the message.
    QTest::addColumn<bool>("saveAs");    // else Save of the named catalog "prev.qly"
    QTest::addColumn<QString>("name");   // typed in the save dialog
    QTest::addColumn<int>("step");       // an injected fault, or -1
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("lockDir"); // made read-only for the row

    const int none = -1;
    const int create = int(ReplaceStep::CreateTemporary);
    const int write = int(ReplaceStep::Write);
    // Only rows with a lockDir are skipped for root. A target without write permission must
    // therefore be refused for root too, although the system would normally let root write to it.
    QTest::newRow("Save: read-only target") << false << QString() << none << EACCES << QString();
    QTest::newRow("Save: full disk") << false << QString() << write << ENOSPC << QString();
    QTest::newRow("Save: no right to write (injected)") << false << QString() << create << EACCES << QString();
    QTest::newRow("Save as: no such directory") << true << QStringLiteral("nodir/x.qly") << none << ENOENT << QString();
    QTest::newRow("Save as: empty name") << true << QString() << none << ENOENT << QString();
    QTest::newRow("Save as: read-only target") << true << QStringLiteral("ro.qly") << none << EACCES << QString();
    QTest::newRow("Save as: full disk") << true << QStringLiteral("new.qly") << write << ENOSPC << QString();
    QTest::newRow("Save as: new file in a directory without write permission")
        << true << QStringLiteral("rodir/new.qly") << none << EACCES << QStringLiteral("rodir");
    QTest::newRow("Save as: no right to write (injected)") << true << QStringLiteral("rodir/x.qly") << create << EACCES << QString();
}

void TestDocument::failedSave()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, name);
    QFETCH(int, step);
    QFETCH(int, error);
    QFETCH(QString, lockDir);
    // Permissions on a directory do not hold root back, so the save would succeed and the row
    // would fail for no good reason.
    if (!lockDir.isEmpty() && ::geteuid() == 0)
        QSKIP("root writes into any directory; the injected row stands for it");
    AppFixture app;
    QDir(app.dir()).mkdir(QStringLiteral("sub.qly"));
    QDir(app.dir()).mkdir(QStringLiteral("rodir"));
    app.writeFile(QStringLiteral("prev.qly"), SampleFile);
    app.writeFile(QStringLiteral("ro.qly"), SampleFile);
    app.writeFile(QStringLiteral("rodir/x.qly"), SampleFile);
    if (saveAs)
        AppFixture::trigger("IDM_New");
    else
        openThroughDialog(QStringLiteral("prev.qly"));
    change();
    const QStringList before = tree();
    const QString titleBefore = title();
    const QString stateBefore = state();
    const std::string fileBefore = CurrentFile;
    const QString target = saveAs ? name : QStringLiteral("prev.qly");

    // Permissions are taken away only after the files are written and the catalog is open, or the
    // preparation itself would fail. prev.qly is locked only in the one row whose fault is the
    // read-only target of Save.
    QFile::setPermissions(app.path(QStringLiteral("ro.qly")), QFile::ReadOwner);
    if (!saveAs && step < 0 && lockDir.isEmpty())
        QFile::setPermissions(app.path(QStringLiteral("prev.qly")), QFile::ReadOwner);
    const QFile::Permissions dirMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!lockDir.isEmpty())
        QFile::setPermissions(app.path(lockDir), QFile::ReadOwner | QFile::ExeOwner);
    if (step >= 0)
        ReplaceFault = [step](const ReplaceFaultPoint& at) {
            // The hook returns an errno to fail the step, or 0 to let it go on. For the Write rows
            // that is ENOSPC at Write and 0 elsewhere. For the CreateTemporary rows it is EACCES
            // there and at CreateBackup too, because the writer would otherwise fall back to
            // writing in place and succeed.
            if (int(at.step) == step)
                return step == int(ReplaceStep::Write) ? ENOSPC : EACCES;
            // No right to write beside the file, nor where a write in place would keep its backup.
            return step == int(ReplaceStep::CreateTemporary) && at.step == ReplaceStep::CreateBackup ? EACCES : 0;
        };

    // Replacing another file is asked first.
    const bool replaces = saveAs && QFileInfo(app.path(name)).isFile();
    if (saveAs) {
        Dialogs d;
        d.then(typeAndOk(name));
        // An answer is prepared only when the question will come, that is for ro.qly and
        // rodir/x.qly, which exist as files.
        if (replaces)
            MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_Saveas");
        // The count of unexpected dialogs is not compared here, so a save dialog that stays open
        // after the failure is simply closed by Dialogs.
        QVERIFY(d.allDone());
    } else {
        AppFixture::trigger("IDM_Save");
    }
    // The fault and the directory lock are lifted before the checks, so that these see the files
    // as the failed save left them.
    ReplaceFault = {};
    if (!lockDir.isEmpty())
        QFile::setPermissions(app.path(lockDir), dirMode);

    const QString failure = QStringLiteral("Cannot save %1: %2").arg(target, QString::fromLatin1(std::strerror(error)));
    // warnings() accepts warning boxes only and would reject the question about replacing, so
    // these rows compare the texts alone.
    if (replaces)
        QCOMPARE(AppFixture::takeMessages(), (QStringList{name + QStringLiteral(" already exists. Replace it?"), failure}));
    else
        QCOMPARE(warnings("Error"), QStringList{failure});
    for (const char* f : {"prev.qly", "ro.qly", "rodir/x.qly"})
        QCOMPARE(app.readFile(QLatin1String(f)), SampleFile);
    // The full listings prove that a failed save removes its temporary and backup files as well as
    // sparing the old ones.
    QCOMPARE(entries(app.dir()), (QStringList{QStringLiteral("options.dat"), QStringLiteral("prev.qly"), QStringLiteral("ro.qly"),
                                              QStringLiteral("rodir"), QStringLiteral("sub.qly")}));
    QCOMPARE(entries(app.path(QStringLiteral("rodir"))), QStringList{QStringLiteral("x.qly")});
    QVERIFY(entries(app.path(QStringLiteral("sub.qly"))).isEmpty());
    // Still unsaved, still under its old name.
    QVERIFY(Modified);
    QCOMPARE(tree(), before);
    QCOMPARE(CurrentFile, fileBefore);
    QCOMPARE(title(), titleBefore);
    QCOMPARE(state(), stateBefore);

    // Exit asks again, and stops when its save fails the same way.
    if (!saveAs && lockDir.isEmpty()) {
        // The error is ENOSPC here even for CreateTemporary. EACCES at that step alone makes the
        // writer save in place, as the next test shows, and Exit would then close the window. The
        // row with the read-only target needs no hook, since prev.qly is still locked.
        if (step >= 0)
            ReplaceFault = [step](const ReplaceFaultPoint& at) { return int(at.step) == step ? ENOSPC : 0; };
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_Exit");
        QCOMPARE(AppFixture::takeMessages().value(0), Shown.arg(target));
        QVERIFY(MainForm->isVisible());
        QVERIFY(Modified);
    }
}

// A catalog the user may write, in a directory he may not (played through the
// writer's seam, since the tests run as root): saved in place.
void TestDocument::saveWhereNoFileCanBeMadeBeside()
{
    AppFixture app;
    app.writeFile(QStringLiteral("prev.qly"), SampleFile);
    // A save that puts a new file in place of the old one changes the inode. The same number
    // afterwards proves that the existing file was written to.
    const auto inode = app.inode(QStringLiteral("prev.qly"));
    openThroughDialog(QStringLiteral("prev.qly"));
    change();
    // Only the temporary file is refused. The backup may still be made, which is the difference
    // from failedSave(), where both are refused and the save fails.
    ReplaceFault = [](const ReplaceFaultPoint& at) { return at.step == ReplaceStep::CreateTemporary ? EACCES : 0; };
    AppFixture::trigger("IDM_Save");
    ReplaceFault = {};
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QVERIFY(!Modified);
    QCOMPARE(app.readFile(QStringLiteral("prev.qly")).size(), 26 + 771 * qsizetype(tree().size()));
    QCOMPARE(app.inode(QStringLiteral("prev.qly")), inode);
    // The backup made for writing in place must be gone again once the save has succeeded.
    QCOMPARE(entries(app.dir()), (QStringList{QStringLiteral("options.dat"), QStringLiteral("prev.qly")}));
}

// The speed buttons must lead to the same commands as the menu. Nothing is changed between them,
// so neither Open nor Exit has a reason to ask about changes, and no answer is prepared.
void TestDocument::speedButtons()
{
    AppFixture app;
    app.writeFile(QStringLiteral("cat.qly"), SampleFile);
    AppFixture::trigger("NewSpeedItem");
    QCOMPARE(title(), QStringLiteral("Quillery - Untitled.qly"));
    Dialogs d;
    d.then(pickAndOk(QStringLiteral("cat.qly")));
    AppFixture::trigger("OpenSpeedItem");
    QVERIFY(d.allDone());
    QCOMPARE(title(), QStringLiteral("Quillery - cat.qly"));
    AppFixture::trigger("ExitSpeedItem");
    QVERIFY(!MainForm->isVisible());
}

QLY_GUI_TEST_MAIN(TestDocument)
#include "tst_document.moc"
