// Tools, Search for missing files, through the real command and dialog on
// real files in the working directory: what it offers, what it relinks as
// one step, undo of that step, and Cancel while it walks.
#include "support/AppFixture.h"
#include "support/MissingFiles.h"

#include "app/ProgressOffThread.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "shell/SearchMissingForm.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QUndoStack>

#include <thread>

namespace {
CatalogTree& tree() { return MainForm->Tree; }

// Takes the path first and the shown text second. The tests keep the returned pointer across later
// additions, the relink and its undo, so it must go on naming the same node.
CatalogNode* addFile(const std::string& path, const std::string& text)
{
    return &tree().Item(tree().AddChild(0, text, TNodeData{"", 1, path}));
}

std::string pathOf(const CatalogNode* n) { return n->Data()->Path.str(); }

// Runs f on the search dialog the next command opens; the dialog is closed after, if f left it open.
void inForm(std::function<void(SearchMissingForm*)> f)
{
    // This only arms f, so it has to be called before the command is triggered: the trigger does
    // not return until the dialog has closed.
    AppFixture::whenModal([f](QWidget* w) {
        auto* form = qobject_cast<SearchMissingForm*>(w);
        // A failing check here or in f returns from its own lambda only, not from the test. A test
        // that must know f ran to its end sets a flag on f's last line.
        QVERIFY(form);
        // Set up before f runs, so that a check failing halfway through f still closes the dialog;
        // left open, it would hold up the trigger call. The visibility test covers an f that has
        // closed it already, as by relinking.
        const auto close = qScopeGuard([form] {
            if (form->isVisible())
                form->reject();
        });
        f(form);
    });
}

// Looks in column 0 of the top-level rows only, since the match is not recursive, so the found
// files listed as children are not considered. Gives null for no match and also for duplicates.
QTreeWidgetItem* rowOf(const SearchMissingForm* form, const std::string& oldPath)
{
    const QList<QTreeWidgetItem*> rows = form->resultsView->findItems(PathString(oldPath), Qt::MatchExactly, 0);
    return rows.size() == 1 ? rows.front() : nullptr;
}
} // namespace

class TestSearchMissing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void enabledWhileFilesAreMissing();
    void movedTreeFoundAndRelinked();
    void cancelWhileWalking();
};

void TestSearchMissing::initTestCase()
{
    // Sizes, dates and counts shown as text would otherwise follow the locale of the machine the
    // tests run on.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestSearchMissing::init() { MsgBoxScript::clear(); }

void TestSearchMissing::enabledWhileFilesAreMissing()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    addFile(makeFile(app, QStringLiteral("here.txt")), "here.txt");
    QVERIFY(checked());
    QVERIFY(!AppFixture::enabled("IDM_SearchMissing"));
    addFile(PathBytes(app.path(QStringLiteral("gone.txt"))), "gone.txt");
    QVERIFY(checked());
    QVERIFY(AppFixture::enabled("IDM_SearchMissing"));
    // No new check is waited for afterwards: the command must be off as soon as this one returns,
    // although gone.txt still does not exist.
    AppFixture::trigger("IDM_New");
    QVERIFY(!AppFixture::enabled("IDM_SearchMissing"));
}

void TestSearchMissing::movedTreeFoundAndRelinked()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // This folder is never created, so each of the five nodes below points at a missing file.
    const std::string old = PathBytes(app.path(QStringLiteral("old")));
    CatalogNode* a = addFile(old + "/Photos/2019/a.jpg", "a.jpg");
    // The text differs from the file's name, which lets the end of the test tell a title the user
    // gave from one that follows the file.
    CatalogNode* b = addFile(old + "/Photos/2019/b.jpg", "My picture");
    CatalogNode* two = addFile(old + "/docs/two.txt", "two.txt");
    CatalogNode* none = addFile(old + "/none.txt", "none.txt");
    CatalogNode* renamed = addFile(old + "/Notes.TXT", "Notes.TXT");
    const std::string newA = makeFile(app, QStringLiteral("disk/Photos/2019/a.jpg"));
    const std::string newB = makeFile(app, QStringLiteral("disk/Photos/2019/b.jpg"));
    // Two files are called two.txt. This one also shares the folder name docs with the old path,
    // so it ranks before the one in elsewhere.
    const std::string twoNear = makeFile(app, QStringLiteral("disk/docs/two.txt"));
    const std::string twoFar = makeFile(app, QStringLiteral("elsewhere/two.txt"));
    const std::string notes = makeFile(app, QStringLiteral("disk/notes.txt"));
    QVERIFY(checked());
    QCOMPARE(MainForm->Marks->missing(), 5);

    bool looked = false;
    inForm([&](SearchMissingForm* form) {
        // The home folder is offered first.
        QCOMPARE(form->folderEdit->text(), QDir::homePath());
        form->folderEdit->setText(app.dir());
        form->search();
        // Rows may still be arriving when search() returns; the wait runs the event loop until
        // they are all in.
        QVERIFY(QTest::qWaitFor([form] { return !form->filling(); }, 10000));
        // Rows for a.jpg, b.jpg, two.txt and Notes.TXT; none.txt was found nowhere and gets no
        // row.
        QCOMPARE(form->resultsView->topLevelItemCount(), 4);
        QVERIFY(form->summaryLabel->text().contains(QStringLiteral("found 4 of 5 missing files")));

        QTreeWidgetItem* rowA = rowOf(form, old + "/Photos/2019/a.jpg");
        QTreeWidgetItem* rowTwo = rowOf(form, old + "/docs/two.txt");
        QTreeWidgetItem* rowNotes = rowOf(form, old + "/Notes.TXT");
        QVERIFY(rowA && rowTwo && rowNotes);
        QVERIFY(!rowOf(form, old + "/none.txt"));
        // One found: taken; two found: offered, the one under the same folder first, none taken.
        QCOMPARE(rowA->checkState(0), Qt::Checked);
        QCOMPARE(rowA->text(1), PathString(newA));
        QVERIFY(!rowA->text(3).isEmpty()); // its size
        QCOMPARE(rowNotes->checkState(0), Qt::Checked); // found ignoring case
        QCOMPARE(rowTwo->checkState(0), Qt::Unchecked);
        QCOMPARE(rowTwo->childCount(), 2);
        QCOMPARE(rowTwo->child(0)->text(1), PathString(twoNear));
        QCOMPARE(rowTwo->child(1)->text(1), PathString(twoFar));
        QVERIFY(!rowTwo->child(1)->text(2).isEmpty()); // its date
        // Choosing the other one takes it for the reference.
        rowTwo->child(1)->setCheckState(1, Qt::Checked);
        QCOMPARE(rowTwo->child(0)->checkState(1), Qt::Unchecked);
        // The choice among the children carries up to the parent row, whose column 1 now shows the
        // chosen path.
        QCOMPARE(rowTwo->checkState(0), Qt::Checked);
        QCOMPARE(rowTwo->text(1), PathString(twoFar));
        QVERIFY(form->relinkButton->isEnabled());
        form->relinkButton->click();
        looked = true;
    });
    AppFixture::trigger("IDM_SearchMissing");
    // Fails if a check inside the dialog stopped early, before the relink was clicked.
    QVERIFY(looked);
    QCOMPARE(pathOf(a), newA);
    QCOMPARE(pathOf(b), newB);
    QCOMPARE(pathOf(two), twoFar);
    QCOMPARE(pathOf(none), old + "/none.txt");
    QCOMPARE(pathOf(renamed), notes);
    // The item's text follows a file whose name it was; one the user gave stays.
    QCOMPARE(ToQString(renamed->Text().view()), QStringLiteral("notes.txt"));
    QCOMPARE(ToQString(b->Text().view()), QStringLiteral("My picture"));
    // Four references changed, yet there is one step to undo.
    QCOMPARE(MainForm->UndoStack->count(), 1);
    QVERIFY(Modified);
    // The marks are checked again after the relink. Five were missing and four were relinked,
    // which leaves none.txt.
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking() && MainForm->Marks->missing() == 1; }, 10000));

    AppFixture::trigger("IDM_Undo");
    QCOMPARE(pathOf(a), old + "/Photos/2019/a.jpg");
    QCOMPARE(pathOf(b), old + "/Photos/2019/b.jpg");
    QCOMPARE(pathOf(two), old + "/docs/two.txt");
    QCOMPARE(ToQString(renamed->Text().view()), QStringLiteral("Notes.TXT"));
    QVERIFY(!Modified);
    AppFixture::trigger("IDM_Redo");
    QCOMPARE(pathOf(two), twoFar);
}

void TestSearchMissing::cancelWhileWalking()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* gone = addFile(PathBytes(app.path(QStringLiteral("old/a.txt"))), "a.txt");
    makeFile(app, QStringLiteral("new/a.txt"));
    QVERIFY(checked());
    // Long enough for the progress to show.
    OffThreadFault = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
    // The hook is a global, so it is reset even when a check returns early; otherwise the delay
    // would carry over into later tests.
    const auto noFault = qScopeGuard([] { OffThreadFault = nullptr; });
    QString label;
    inForm([&](SearchMissingForm* form) {
        form->folderEdit->setText(app.dir());
        // The progress comes over the search dialog while the walk goes on.
        auto* waiting = new QTimer(form);
        // The timer has to be running before search() is called, because that call returns only
        // once the walk has ended or been cancelled. Its ticks are served by the event loop
        // running meanwhile.
        waiting->setInterval(10);
        QObject::connect(waiting, &QTimer::timeout, form, [&, waiting] {
            // Until the progress appears the active modal widget is the search dialog itself, so
            // the cast gives null and the next tick tries again.
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || !progress->isVisible())
                return;
            // Stopped before the click, so that no later tick can press the button a second time.
            waiting->stop();
            label = progress->labelText();
            // The cancel button is the one push button a QProgressDialog has by default.
            auto* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel);
            cancel->click();
        });
        waiting->start();
        form->search();
        QCOMPARE(form->summaryLabel->text(), QStringLiteral("The search was cancelled."));
        QCOMPARE(form->resultsView->topLevelItemCount(), 0);
        QVERIFY(!form->relinkButton->isEnabled());
    });
    AppFixture::trigger("IDM_SearchMissing");
    // The delay holds the walk before its first file, hence 0. The label would still be empty had
    // the progress never appeared.
    QCOMPARE(label, QStringLiteral("Searched 0 files\u2026"));
    // new/a.txt lay under the searched folder and would have matched, so the unchanged path shows
    // that cancelling relinked nothing.
    QCOMPARE(pathOf(gone), PathBytes(app.path(QStringLiteral("old/a.txt"))));
    QCOMPARE(MainForm->UndoStack->count(), 0);
}

QLY_GUI_TEST_MAIN(TestSearchMissing)
#include "tst_searchmissing.moc"
