// Undo, redo and moving items through the real actions and keys, offscreen:
// each kind of step undone and redone, the unsaved-changes rules, the cut
// mark, refusals, and the outline model checked by QAbstractItemModelTester
// through random edits.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"

#include "../catalog/CatalogBytes.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/Savef.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "mainwin/ShortEdit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <random>

namespace {
// Letters (Bank (bank.doc, tax.doc), Home), Photos (Summer), one unsaved catalog with no history.
void sampleCatalog()
{
    // Items go in from top to bottom, so the numbers AddChild returns stay right: Letters 1, Bank
    // 2, bank.doc 3, tax.doc 4, Home 5, Photos 6, Summer 7. Tests rely on these numbers and on the
    // total of seven.
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    const auto letters = tree().AddChild(0, "Letters", folder("old mail"));
    const auto bank = tree().AddChild(letters, "Bank", folder("statements"));
    tree().AddChild(bank, "bank.doc", file("/d/bank.doc"));
    tree().AddChild(bank, "tax.doc", file("/d/tax.doc"));
    tree().AddChild(letters, "Home", folder());
    const auto photos = tree().AddChild(0, "Photos", folder());
    tree().AddChild(photos, "Summer", folder());
    for (const std::int32_t open : {letters, bank, photos})
        MainForm->Outline->expand(MainForm->IndexOf(&tree().Item(open)));
    // The tests start with a current item, Letters, and with Modified off, so that a later check
    // of Modified tells about the step under test and not about building the sample.
    select(&tree().Item(1));
    Modified = false;
}

// The names in the sample are unique, so a name is enough to find an item. Once a test has pasted
// copies, a name may fit more than one.
void select(const char* text) { select(byName(text)); }

QString currentText() { return tree().Current() ? QString::fromStdString(tree().Current()->Text().str()) : QString(); }

// The keys go where a user's would: the active main window, the tree focused.
bool focusTree()
{
    // Returns false when the window doesn't become active in time; callers wrap it in QVERIFY, so
    // the test stops there instead of sending keys nowhere.
    MainForm->activateWindow();
    if (!QTest::qWaitForWindowActive(MainForm))
        return false;
    MainForm->Outline->setFocus();
    return true;
}

void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A dialog that just closed may still hold the activation, and a short-cut
    // reaches only the active window.
    MainForm->activateWindow();
    // A failed check in this helper leaves only key(); the calling test is marked as failed but
    // goes on to its next line.
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    // QTRY_COMPARE keeps the event loop running while it waits, which lets a closing dialog hand
    // the activation back.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(MainForm));
    MainForm->Outline->setFocus();
    QTest::keyClick(MainForm->Outline, k, mods);
}

void undoKey() { key(Qt::Key_Z, Qt::ControlModifier); }
void redoKey() { key(Qt::Key_Y, Qt::ControlModifier); }

// Acts on the next modal dialog while the command runs.
void onModal(const char* command, std::function<void(QWidget*)> act)
{
    // The handler must be in place before the command is triggered, because a modal dialog holds
    // up trigger() until it closes.
    AppFixture::whenModal(std::move(act));
    AppFixture::trigger(command);
}
} // namespace

// Each test makes its own AppFixture and fills it with sampleCatalog(), so no test depends on the
// order of the slots. Qt Test calls a _data slot first and then runs the slot of the same name
// once for each row.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void eachStepUndoneAndRedone_data();
    void eachStepUndoneAndRedone();
    void modifiedFollowsHistory();
    void exitAsksNothingAfterUndoToSaved();
    void newAndOpenForgetHistory();
    void undoOfDeleteRestoresExpansion();
    void savedBytesAfterMove();
    void cutMarkRules();
    void refusedPasteChangesNothing();
    void editingKeysBelongToTextFields();
    void renameInPlace();
    void dragWithinTree_data();
    void dragWithinTree();
    void dragOutOffersCopyAndLinkOnly();
    void modelTesterThroughRandomEdits();
};

// The row's name is also its value, and the test picks its branch by that text. A new row needs a
// branch of its own, or it falls into the last one, which treats everything but "move up" as a
// move down.
void TestHistory::eachStepUndoneAndRedone_data()
{
    QTest::addColumn<QString>("step");
    for (const char* s : {"add", "rename", "describe", "delete", "drop", "cut and paste", "copy and paste", "move up",
                          "move down"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

// Each branch carries out one step by the means a user has and fills in name and touched; the
// shared part below then checks undo and redo the same way for all of them.
void TestHistory::eachStepUndoneAndRedone()
{
    QFETCH(QString, step);
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    // The sample is built on the tree directly and not through recorded steps, so there is nothing
    // to undo yet.
    QVERIFY(!AppFixture::enabled("IDM_Undo"));
    const QStringList before = dumpTree(tree());
    // What the Undo and Redo commands should show after their own word.
    QString name;
    // The item that should be current after the undo. For an item the step created, that is the
    // folder it went into, as the item itself is gone by then.
    QString touched;
    if (step == "add") {
        select("Bank");
        onModal("IDM_Add", [](QWidget* w) {
            auto* f = static_cast<TAddForm*>(w);
            f->AddCRadioButton->setChecked(true);
            f->NameEdit->setText(QStringLiteral("Old"));
            f->OkBitBtn->click();
        });
        name = QString::fromUtf8("Add \u201COld\u201D");
        touched = "Bank";
    } else if (step == "rename" || step == "describe") {
        select("Bank");
        onModal("IDM_Edit", [step](QWidget* w) {
            auto* f = static_cast<TEditForm*>(w);
            // Renaming and describing use the same dialog and differ only in the field typed into,
            // yet the history must name them differently.
            QLineEdit* edit = step == "rename" ? f->NameEdit : f->DescrEdit;
            edit->selectAll();
            QTest::keyClicks(edit, "Money");
            f->OkBitBtn->click();
        });
        name = step == "rename" ? QString::fromUtf8("Rename \u201CBank\u201D") : QString::fromUtf8("Describe \u201CBank\u201D");
        touched = "Bank";
    } else if (step == "delete") {
        select("Letters");
        // The answer is set beforehand because the question comes up while the key press is still
        // being handled.
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        key(Qt::Key_Delete);
        // Letters goes with its whole branch of five items, itself, Bank, bank.doc, tax.doc and
        // Home, so 7 - 5 = 2 remain: Photos and Summer.
        QCOMPARE(tree().ItemCount(), 2);
        name = QString::fromUtf8("Delete \u201CLetters\u201D");
        touched = "Letters";
    } else if (step == "drop") {
        select("Summer");
        // The drag events don't take ownership of the data, so the test deletes it, and only after
        // both events have been handled.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile("/d/a.jpg"), QUrl::fromLocalFile("/d/b.jpg"), QUrl::fromLocalFile("/d/c.jpg")});
        // The middle of the row means the item itself, so the files land inside Summer and not
        // beside it.
        const QPoint pos = MainForm->Outline->visualRect(MainForm->IndexOf(byName("Summer"))).center();
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm->Outline->viewport(), &enter);
        QDropEvent drop(pos, Qt::CopyAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm->Outline->viewport(), &drop);
        delete mime;
        QCOMPARE(byName("Summer")->ChildCount(), 3);
        name = QStringLiteral("Drop 3 files");
        touched = "Summer";
    } else if (step == "cut and paste" || step == "copy and paste") {
        select("bank.doc");
        key(step == "cut and paste" ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        select("Summer");
        QVERIFY(AppFixture::enabled("IDM_Paste"));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(byName("Summer")->ChildCount(), 1);
        // Bank starts with two files: a cut and paste takes one away, a copy and paste leaves
        // both.
        QCOMPARE(byName("Bank")->ChildCount(), step == "cut and paste" ? 1 : 2);
        // A cut followed by a paste is one step in the history, called a move, so one undo puts
        // the item back.
        name = step == "cut and paste" ? QString::fromUtf8("Move \u201Cbank.doc\u201D")
                                       : QString::fromUtf8("Paste \u201Cbank.doc\u201D");
        touched = step == "cut and paste" ? "bank.doc" : "Summer";
    } else {
        select("Photos");
        const bool up = step == "move up";
        if (!up)
            select("Letters");
        // Photos up and Letters down give the same order, since these are the only two items at
        // the top level. That is why one check serves both.
        key(up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(tree().Item(1).Text().str(), std::string("Photos"));
        name = QString::fromUtf8(up ? "Move \u201CPhotos\u201D" : "Move \u201CLetters\u201D");
        touched = up ? "Photos" : "Letters";
    }
    const QStringList after = dumpTree(tree());
    // Without this, a step that did nothing would pass the comparison after the undo.
    QVERIFY(after != before);
    QVERIFY(Modified);
    QVERIFY(AppFixture::enabled("IDM_Undo"));
    // The menu text has an ampersand for its access key; the tool tip of the speed button has
    // none.
    QCOMPARE(AppFixture::action("IDM_Undo")->text(), QStringLiteral("&Undo ") + name);
    QCOMPARE(AppFixture::action("UndoSpeedItem")->toolTip(), QStringLiteral("Undo ") + name);

    undoKey();
    QCOMPARE(dumpTree(tree()), before);
    QCOMPARE(currentText(), touched);
    // The one step is undone, so the catalog is back at the state that counted as unchanged, and
    // Modified must go off by itself.
    QVERIFY(!Modified);
    QVERIFY(!AppFixture::enabled("IDM_Undo"));
    QCOMPARE(AppFixture::action("IDM_Redo")->text(), QStringLiteral("&Redo ") + name);

    redoKey();
    QCOMPARE(dumpTree(tree()), after);
    QVERIFY(Modified);
    // Ctrl+Shift+Z redoes too, on the speed bar's buttons as well.
    AppFixture::trigger("UndoSpeedItem");
    QCOMPARE(dumpTree(tree()), before);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dumpTree(tree()), after);
    // The redone step is the last in the history, so there is nothing further to redo.
    QVERIFY(!AppFixture::enabled("IDM_Redo"));
}

void TestHistory::modifiedFollowsHistory()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    // The file is written directly, without the dialog, so the test itself sets the current name,
    // the title and the enabled commands that belong to a named catalog.
    QVERIFY(SaveForm->SaveFile(app.path("a.qly").toStdString()));
    CurrentFile = app.path("a.qly").toStdString();
    ShowCurrentFileInTitle();
    MainForm->ApplyEnabling(EnableEvent::Named);
    QVERIFY(!Modified);
    const QString title = QStringLiteral("Quillery - ") + app.path("a.qly");
    QCOMPARE(AppFixture::shownTitle(), title);

    select("Letters");
    key(Qt::Key_Down, Qt::AltModifier); // step 1
    QVERIFY(Modified);
    QCOMPARE(AppFixture::shownTitle(), title); // unsaved changes show nowhere in the title
    AppFixture::trigger("IDM_Save"); // saved after step 1
    QVERIFY(!Modified);
    QCOMPARE(AppFixture::shownTitle(), title);
    undoKey(); // before step 1: not what is on disk
    QVERIFY(Modified);
    redoKey();
    QVERIFY(!Modified);
    // This puts Letters first again, as before step 1, but the file on disk has Photos first, so
    // the catalog counts as changed.
    key(Qt::Key_Up, Qt::AltModifier); // step 2
    QVERIFY(Modified);
    undoKey();
    QVERIFY(!Modified);
    // A new step after an undo drops the saved state from the history: nothing
    // brings it back by undoing or redoing.
    undoKey();
    select("Photos");
    // Photos is first again, just as in the saved file, and still Modified stays on: it follows
    // the place in the history, not a comparison of contents. The saved place was after the old
    // step 1, which this new step replaced.
    key(Qt::Key_Up, Qt::AltModifier);
    QVERIFY(Modified);
    undoKey();
    QVERIFY(Modified);
    // The double negative means that Redo must be enabled here.
    QVERIFY(!AppFixture::enabled("IDM_Redo") == false);
    redoKey();
    QVERIFY(Modified);
}

void TestHistory::exitAsksNothingAfterUndoToSaved()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    select("Letters");
    key(Qt::Key_Down, Qt::AltModifier);
    undoKey();
    QVERIFY(!Modified);
    (void)AppFixture::takeMessages();
    // No answer is prepared, since no question should come. Messages were emptied just before, so
    // the next line sees only what Exit itself brings up.
    AppFixture::trigger("IDM_Exit");
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

void TestHistory::newAndOpenForgetHistory()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    select("Letters");
    // One unsaved step, so that both Open and New below have something to ask about and a history
    // to keep or drop.
    key(Qt::Key_Down, Qt::AltModifier);
    // A refused Open (the file is not a catalog) keeps the history.
    app.writeFile("bad.qly", "not a catalog");
    MsgBoxScript::setNextAnswer(MsgAnswer::No); // "Save changes?"
    onModal("IDM_Open", [&](QWidget* w) {
        auto* f = static_cast<TOpenForm*>(w);
        const auto items = f->FileListBox->findItems(QStringLiteral("bad.qly"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        f->FileListBox->setCurrentItem(items.front());
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    (void)AppFixture::takeMessages();
    QVERIFY(AppFixture::enabled("IDM_Undo"));
    // The refused Open left the change unsaved, so New asks again and needs an answer of its own.
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_New");
    QVERIFY(!AppFixture::enabled("IDM_Undo"));
    QVERIFY(!AppFixture::enabled("IDM_Redo"));
    QVERIFY(!AppFixture::enabled("IDM_Paste"));
    // An empty stack, not merely one that is fully undone: steps of the old catalog must not be
    // applied to items of the new one.
    QCOMPARE(MainForm->UndoStack->count(), 0);
    QVERIFY(!Modified);
}

void TestHistory::undoOfDeleteRestoresExpansion()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    TOutline* view = MainForm->Outline;
    select("Letters");
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    // byName gives null when no item has the name, so this shows that the children went with
    // Letters.
    QVERIFY(!byName("Bank"));
    undoKey();
    // Letters and Bank were both open before the delete. The undo must bring back the open state
    // of nested folders too, not just of the item that was deleted.
    QVERIFY(view->isExpanded(MainForm->IndexOf(byName("Letters"))));
    QVERIFY(view->isExpanded(MainForm->IndexOf(byName("Bank"))));
    // The memo shows the description of the current item, so this checks that Letters is current
    // again and that its text came back.
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("old mail"));
    QCOMPARE(byName("Bank")->Data()->Descr.str(), std::string("statements"));

    // The only child of an open folder: the folder closes with it and opens again with the undo.
    select("Summer");
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    AppFixture::trigger("IDM_Delete");
    // The open state is held twice, by the item and by the view. The test checks the item here and
    // both after the undo, as they must agree.
    QVERIFY(!byName("Photos")->Expanded());
    undoKey();
    QVERIFY(byName("Photos")->Expanded());
    QVERIFY(view->isExpanded(MainForm->IndexOf(byName("Photos"))));
    QCOMPARE(currentText(), QStringLiteral("Summer"));
}

void TestHistory::savedBytesAfterMove()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    select("tax.doc");
    key(Qt::Key_X, Qt::ControlModifier);
    select("Photos");
    key(Qt::Key_V, Qt::ControlModifier);
    // Alt+Up moves the current item, so Photos is selected again after the paste to be sure that
    // the folder moves and not the file.
    select("Photos");
    key(Qt::Key_Up, Qt::AltModifier);
    QVERIFY(SaveForm->SaveFile(app.path("moved.qly").toStdString()));
    // The fields are level, name, file mark, path and description, with the rows in outline order.
    // The level alone says who the parent is: bank.doc at 3 belongs to Bank at 2, which belongs to
    // Letters at 1.
    const Recs moved = {{1, "Photos"},
                        {2, "Summer"},
                        {2, "tax.doc", 1, "/d/tax.doc"},
                        {1, "Letters", 0, "", "old mail"},
                        {2, "Bank", 0, "", "statements"},
                        {3, "bank.doc", 1, "/d/bank.doc"},
                        {2, "Home"}};
    // Comparing the whole file catches a wrong level, order or field anywhere, including in the
    // items that only shifted along.
    QCOMPARE(app.readFile("moved.qly"), catalogFile(moved));
}

void TestHistory::cutMarkRules()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    OutlineModel* model = MainForm->OutlineItems;
    // The model gives a foreground colour for a cut item; an invalid value means that the row is
    // drawn as usual.
    auto dimmed = [model](const char* text) { return model->data(MainForm->IndexOf(byName(text)), Qt::ForegroundRole).isValid(); };
    QVERIFY(!AppFixture::enabled("IDM_Paste"));
    select("Home");
    key(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(dimmed("Home"));
    QVERIFY(AppFixture::enabled("IDM_Paste"));
    key(Qt::Key_Escape); // Esc in the tree
    QVERIFY(!dimmed("Home"));
    QVERIFY(!AppFixture::enabled("IDM_Paste"));

    key(Qt::Key_X, Qt::ControlModifier);
    select("Photos");
    key(Qt::Key_X, Qt::ControlModifier); // another Cut
    QVERIFY(!dimmed("Home"));
    QVERIFY(dimmed("Photos"));
    // Photos is still current, so the item that was cut is now copied: its mark goes, but Paste
    // stays enabled for the copy.
    key(Qt::Key_C, Qt::ControlModifier); // a Copy
    QVERIFY(!dimmed("Photos"));
    QVERIFY(AppFixture::enabled("IDM_Paste"));

    select("Home");
    key(Qt::Key_X, Qt::ControlModifier);
    select("Letters");
    // With the mark gone, Paste is off as well, so a cut can't be completed after the tree has
    // changed in between.
    key(Qt::Key_Down, Qt::AltModifier); // any other change
    QVERIFY(!dimmed("Home"));
    QVERIFY(!AppFixture::enabled("IDM_Paste"));

    // A copy lasts through changes and pastes, until its item goes.
    select("Summer");
    key(Qt::Key_C, Qt::ControlModifier);
    select("Letters");
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(currentText(), QStringLiteral("Summer")); // the copy
    select("Letters");
    key(Qt::Key_V, Qt::ControlModifier);
    // Bank and Home plus two pasted copies of Summer make four.
    QCOMPARE(byName("Letters")->ChildCount(), 4);
    QVERIFY(AppFixture::enabled("IDM_Paste"));
    // Photos still holds the Summer that was copied, and deleting the folder takes it along. The
    // two pasted copies under Letters don't keep Paste enabled.
    select("Photos");
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    key(Qt::Key_Delete);
    QVERIFY(!AppFixture::enabled("IDM_Paste"));
}

void TestHistory::refusedPasteChangesNothing()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    const QStringList before = dumpTree(tree());
    select("Letters");
    // Letters is cut and then pasted into Home, its own child, which would cut the branch off from
    // the tree.
    key(Qt::Key_X, Qt::ControlModifier);
    select("Home");
    (void)AppFixture::takeMessages();
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(AppFixture::takeMessages(), QStringList{QString::fromLatin1(CatalogEditor::IntoOwnBranch)});
    QCOMPARE(dumpTree(tree()), before);
    QVERIFY(!Modified);
    // A refused step must not enter the history either, or the user would find an undo that does
    // nothing.
    QVERIFY(!AppFixture::enabled("IDM_Undo"));
}

void TestHistory::editingKeysBelongToTextFields()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    select("Home");
    MainForm->DMemo->setFocus();
    QCOMPARE(QApplication::focusWidget(), MainForm->DMemo);
    const QStringList before = dumpTree(tree());
    // If these keys reached the tree, Ctrl+X would cut Home and enable Paste, and Alt+Up would
    // move Home above Bank. Both are checked below.
    QTest::keyClick(MainForm->DMemo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(MainForm->DMemo, Qt::Key_Up, Qt::AltModifier);
    QVERIFY(!AppFixture::enabled("IDM_Paste"));
    QCOMPARE(dumpTree(tree()), before);
}

void TestHistory::renameInPlace()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(focusTree());
    select("Photos");
    key(Qt::Key_F2);
    auto* edit = MainForm->Outline->findChild<QLineEdit*>(QStringLiteral("NameInPlace"));
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("Photos"));
    // The length limit of a line edit counts characters, while the rule for names counts bytes, so
    // this limit alone can't enforce it.
    QCOMPARE(edit->maxLength() >= 255, true);
    // The editor holds 255 bytes, as the dialogs do.
    QTest::keyClicks(edit, QString(300, QLatin1Char('p')));
    QCOMPARE(edit->text().toUtf8().size(), 255);
    edit->selectAll();
    QTest::keyClicks(edit, "Pictures");
    QTest::keyClick(edit, Qt::Key_Return);
    // Photos is item 6 in outline order; the number is used because its name is what changes.
    QTRY_COMPARE(tree().Item(6).Text().str(), std::string("Pictures")); // the view commits once the key is handled
    QVERIFY(Modified);
    QCOMPARE(AppFixture::action("IDM_Undo")->text(), QString::fromUtf8("&Undo Rename \u201CPhotos\u201D"));
    MainForm->Outline->setFocus();
    undoKey();
    QCOMPARE(tree().Item(6).Text().str(), std::string("Photos"));
    QVERIFY(!Modified);
}

void TestHistory::dragWithinTree_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QString>("where"); // "on" the row, or "above" it
    QTest::addColumn<QStringList>("children"); // of the folder that gets it; empty when refused
    QTest::addColumn<QString>("refusal");
    QTest::newRow("onto a folder: its last child")
        << "Home" << "Photos" << "on" << QStringList{"Summer", "Home"} << QString();
    // The upper edge of Home's row is the gap between Bank and Home, so Summer becomes the second
    // child of Letters, the folder that holds both.
    QTest::newRow("between rows: that place")
        << "Summer" << "Home" << "above" << QStringList{"Bank", "Summer", "Home"} << QString();
    QTest::newRow("into its own branch") << "Letters" << "Bank" << "on" << QStringList() << CatalogEditor::IntoOwnBranch;
    QTest::newRow("onto a file") << "Home" << "tax.doc" << "on" << QStringList() << CatalogEditor::IntoFile;
}

void TestHistory::dragWithinTree()
{
    QFETCH(QString, dragged);
    QFETCH(QString, onto);
    QFETCH(QString, where);
    QFETCH(QStringList, children);
    QFETCH(QString, refusal);
    AppFixture app;
    sampleCatalog();
    const QStringList before = dumpTree(tree());
    OutlineModel* model = MainForm->OutlineItems;
    // mimeData returns a new object that belongs to the caller, so it is held here until the drop
    // has been handled.
    std::unique_ptr<QMimeData> mime(model->mimeData({MainForm->IndexOf(byName(qPrintable(dragged)))}));
    const QRect r = MainForm->Outline->visualRect(MainForm->IndexOf(byName(qPrintable(onto))));
    // One pixel below the top edge counts as the gap above the row, the middle as the row itself.
    const QPoint pos = where == "on" ? r.center() : QPoint(r.center().x(), r.top() + 1);
    QWidget* viewport = MainForm->Outline->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted()); // every place is offered; a refused one says why
    QDropEvent drop(pos, Qt::CopyAction | Qt::LinkAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    (void)AppFixture::takeMessages();
    // Messages are emptied before this line, so a refusal found afterwards comes from the delayed
    // move and not from the drop event.
    QCoreApplication::processEvents(); // the move waits for the end of the drag
    if (!refusal.isEmpty()) {
        QCOMPARE(AppFixture::takeMessages(), QStringList{refusal});
        QCOMPARE(dumpTree(tree()), before);
        QVERIFY(!Modified);
        return;
    }
    // The new parent is reached through the moved item, so the list shows both that it is in the
    // right folder and at which place.
    CatalogNode* moved = byName(qPrintable(dragged));
    QStringList got;
    for (int k = 0; k < moved->Parent()->ChildCount(); ++k)
        got << QString::fromStdString(moved->Parent()->Child(k)->Text().str());
    QCOMPARE(got, children);
    QCOMPARE(tree().ItemCount(), 7); // moved, never copied
    QCOMPARE(currentText(), dragged);
    QCOMPARE(AppFixture::action("IDM_Undo")->text(), QString::fromUtf8("&Undo Move \u201C") + dragged + QChar(0x201D));
    AppFixture::trigger("IDM_Undo");
    QCOMPARE(dumpTree(tree()), before);
}

void TestHistory::dragOutOffersCopyAndLinkOnly()
{
    AppFixture app;
    sampleCatalog();
    OutlineModel* model = MainForm->OutlineItems;
    // No move is offered, because a Qt view removes the dragged rows itself when a drag ends as a
    // move. Moves inside the tree go through the history instead.
    QCOMPARE(model->supportedDragActions(), Qt::CopyAction | Qt::LinkAction);
    std::unique_ptr<QMimeData> file(model->mimeData({MainForm->IndexOf(byName("bank.doc"))}));
    QCOMPARE(file->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/bank.doc"))});
    std::unique_ptr<QMimeData> folder(model->mimeData({MainForm->IndexOf(byName("Bank"))}));
    // A folder gives other programs no file to take, but the model still recognises it in its own
    // drag data, which is what a move within the tree needs.
    QVERIFY(!folder->hasUrls());
    QCOMPARE(model->draggedItem(folder.get()), byName("Bank"));
}

void TestHistory::modelTesterThroughRandomEdits()
{
    AppFixture app;
    sampleCatalog();
    // The tester listens to the model's signals and checks its consistency at each change,
    // reporting errors as failures of this test.
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed seed repeats the same edits on each run with the same standard library, so a failure
    // can be reproduced.
    std::mt19937 rng(20261224);
    // Gives 0 to n - 1, and 0 for an empty range, which the distribution itself doesn't allow.
    auto below = [&](int n) { return n <= 0 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    CatalogEditor& ed = MainForm->Editor;
    MainForm->Outline->expandAll();
    for (int step = 0; step < 600; ++step) {
        const int n = tree().ItemCount();
        // Items are numbered from 1, and the root stands in when the tree is empty. Both
        // references are taken anew in each round, since an edit may remove the items behind them.
        CatalogNode& any = n > 0 ? tree().Item(1 + below(n)) : tree().Root();
        // The target is the root about one time in eight, so that the top level gets changes too.
        CatalogNode& other = n > 0 && below(8) != 0 ? tree().Item(1 + below(n)) : tree().Root();
        const bool intoFile = other.Data() && other.Data()->IsFile != 0;
        try {
            // Nine equal chances: a move has two of them, each other kind of step, undo and redo
            // included, has one.
            switch (below(9)) {
            case 0:
                if (!(any.Data() && any.Data()->IsFile))
                    MainForm->Record(ed.AddFolder(any, below(2) == 0, "n" + std::to_string(step), ""));
                break;
            case 1:
                if (!any.IsRoot() && !intoFile)
                    MainForm->Record(ed.Drop(other, {{"f", TNodeData("", 1, "/f")}, {"g", TNodeData("", 1, "/g")}}));
                break;
            case 2:
                if (!any.IsRoot())
                    MainForm->Record(ed.Delete(any));
                break;
            case 3:
            case 4:
                // The place is counted without the moved item. In a folder of three, moving one of
                // its own children leaves places 0 to 2, while an item from elsewhere can go to 0
                // to 3.
                if (!any.IsRoot() && !intoFile)
                    MainForm->Record(ed.Move(any, other, below(other.ChildCount() + (any.Parent() == &other ? 0 : 1))));
                break;
            case 5:
                // The size limit keeps copies of copies from growing the tree out of hand over 600
                // steps.
                if (!any.IsRoot() && !intoFile && tree().BranchSize(any) < 200)
                    MainForm->Record(ed.Copy(any, other, below(other.ChildCount() + 1)));
                break;
            case 6:
                if (!any.IsRoot())
                    MainForm->Record(ed.Change(any, ShortString("c" + std::to_string(step)), std::nullopt));
                break;
            // Undo and redo do nothing when there is no step to take, so they need no check first.
            case 7: MainForm->UndoStack->undo(); break;
            default: MainForm->UndoStack->redo(); break;
            }
        } catch (const EditRefused&) {
            // A move into its own branch: nothing changed.
        }
        // A failure reported by the tester doesn't leave this function by itself; stopping here
        // keeps the first broken step from being buried under later ones.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(MainForm->Outline->model()->rowCount(), tree().Root().ChildCount());
    }
    // The oldest steps have left the history; the rest undo to where it starts.
    QCOMPARE(MainForm->UndoStack->count() <= 100, true);
    // The tester is still attached, so going all the way back and forward again checks the model's
    // signals for every step left in the history.
    while (MainForm->UndoStack->canUndo())
        MainForm->UndoStack->undo();
    while (MainForm->UndoStack->canRedo())
        MainForm->UndoStack->redo();
}

QLY_GUI_TEST_MAIN(TestHistory)
#include "tst_history.moc"
