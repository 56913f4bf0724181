// The find bar through the real short-cuts and actions, offscreen: Ctrl+F,
// typing, Enter, F3 and Shift+F3 with wrap-around, Esc, matches following
// edits made during a search, letters typed in the tree, and New and Open
// clearing the search.
#include "support/AppFixture.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "mainwin/Addf.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "mainwin/ShortEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QUndoStack>
#include <QUrl>

namespace {
// Looked up through MainForm on each call, so nothing is cached between tests. The tests create
// their AppFixture before they call this or bar().
CatalogTree& tree() { return MainForm->Tree; }
TFindBar* bar() { return MainForm->FindBar; }

// Letters (Bank (bank.doc, tax.doc), Résumé), Taxes (2004 "scanned tax forms"), Photos.
void sampleCatalog()
{
    // AddChild returns the new item's index, which the next call takes as the parent; 0 stands for
    // the root. Numbered depth first, the items are 1 Letters to 8 Photos. Tests rely on these
    // eight items, their order and their numbers.
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    const auto letters = tree().AddChild(0, "Letters", TNodeData{"old mail", 0, ""});
    const auto bank = tree().AddChild(letters, "Bank", TNodeData{"statements", 0, ""});
    tree().AddChild(bank, "bank.doc", TNodeData{"", 1, "/d/bank.doc"});
    tree().AddChild(bank, "tax.doc", TNodeData{"", 1, "/d/tax.doc"});
    // The names are UTF-8, é being the bytes C3 A9. The letter s after the first escape is not a
    // hex digit, so the escape ends where it should.
    tree().AddChild(letters, "R\xC3\xA9sum\xC3\xA9", TNodeData{"", 0, ""});
    const auto taxes = tree().AddChild(0, "Taxes", TNodeData{"", 0, ""});
    // TAX is in capitals so that a search for "tax" reaches this item through its description and
    // has to ignore case. Together with tax.doc and Taxes it makes the three matches the tests
    // count on.
    tree().AddChild(taxes, "2004", TNodeData{"scanned TAX forms", 0, ""});
    tree().AddChild(0, "Photos", TNodeData{"", 0, ""});
    // Letters becomes current, and searches start from the current item, so "tax" typed after this
    // lands first on tax.doc.
    MainForm->SelectNode(&tree().Item(1));
    MainForm->OutlineClick();
    // Cleared last, so that the catalog just built counts as unchanged when a test goes on to New
    // or Open.
    Modified = false;
}

// Gives an empty string when no item is current, so a comparison fails with a readable message and
// no null pointer is followed.
QString currentText() { return tree().Current() ? QString::fromStdString(tree().Current()->Text().str()) : QString(); }

// Short-cuts and keyboard focus work only in an active window, so the tests call this before they
// send keys or look at the focus. The result is false if the window does not become active in
// time.
bool activate()
{
    MainForm->activateWindow();
    return QTest::qWaitForWindowActive(MainForm);
}

// QVERIFY in a helper returns from the helper alone: if activation fails, the failure is recorded
// and no key is sent, but the calling test runs on to its next check.
void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QVERIFY(activate());
    QTest::keyClick(to, k, mods);
}

// The rows the view shows, depth first, indented by level.
QStringList shownRows(const QModelIndex& parent = {}, int level = 0)
{
    // The rows come from the view's model and not from the tree, so items hidden by the filter are
    // left out. Each level adds one space: tax.doc in Bank in Letters comes out as "  tax.doc".
    QStringList out;
    QAbstractItemModel* m = MainForm->Outline->model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        out << QString(level, QLatin1Char(' ')) + i.data().toString();
        // A closed row ends the descent, so its children are left out even when the model has
        // them. The sample catalog with nothing opened gives just Letters, Taxes and Photos.
        if (MainForm->Outline->isExpanded(i))
            out << shownRows(i, level + 1);
    }
    return out;
}

// The keys are added to what the edit holds: type(" 2004") after "tax" searches for "tax 2004". An
// empty text types nothing and just waits. To replace the text, tests call setText or clear and
// then wait themselves.
void type(const QString& text)
{
    QTest::keyClicks(bar()->FindEdit, text);
    bar()->WaitForSearch();
}
} // namespace

// Qt Test runs the private slots in the order declared. One with a _data slot of the same name
// runs once for each row, reading the columns back with QFETCH. The tests make their own
// AppFixture and catalog, so they do not build on one another's state.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void keysOpenStepAndClose();
    void countsAndNoMatch_data();
    void countsAndNoMatch();
    void matchesFollowEdits();
    void stepFollowsEdits_data();
    void stepFollowsEdits();
    void lettersInTreeGoToBar();
    void newAndOpenClear();
    void enablingFollowsCatalog();
    void filterShowsMatchesAndAncestors();
    void deleteQuestionNamesHidden_data();
    void deleteQuestionNamesHidden();
    void filterWithDeleteAndDrop();
    void undoOnHiddenItemEndsFilter();
    void filterEndRestoresFolders_data();
    void filterEndRestoresFolders();
    void changeBeforeFilterApplies();
    void hiddenCurrentEndsFilter_data();
    void hiddenCurrentEndsFilter();
    void highlightsFromTheMatches();
    void highlightInPalette_data();
    void highlightInPalette();
    void manyMatchesInterrupted_data();
    void manyMatchesInterrupted();
};

// Follows one search for "tax" through its three matches in tree order, tax.doc, Taxes and 2004,
// in both directions and across both ends. Each step starts from the item the step before made
// current, so the order of the key presses matters.
void TestFind::keysOpenStepAndClose()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(activate());
    // The focus is put in the tree first, so that Ctrl+F has to work from there and move the focus
    // to the edit.
    MainForm->Outline->setFocus();
    key(MainForm->Outline, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    // The focus change may need some events to be handled, hence the retrying check.
    QTRY_VERIFY(bar()->FindEdit->hasFocus());

    // Typing makes the first match from the current item on current, its folders opened.
    type(QStringLiteral("tax"));
    // Letters is current and does not match, so the search goes on down the tree to tax.doc, the
    // first of the three.
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("1 of 3"));
    QCOMPARE(currentText(), QStringLiteral("tax.doc"));
    QCOMPARE(bar()->FindWhere->text(), QStringLiteral("In the name \u00b7 In the path: /d/tax.doc"));
    // tax.doc lies two folders deep and nothing was open before, so its folder is open now only if
    // the search opened it.
    QVERIFY(MainForm->Outline->isExpanded(MainForm->IndexOf(tree().Current()->Parent())));
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Letters\\Bank\\tax.doc"));

    key(bar()->FindEdit, Qt::Key_Return);
    QCOMPARE(currentText(), QStringLiteral("Taxes"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("2 of 3"));
    QCOMPARE(bar()->FindWhere->text(), QStringLiteral("In the name"));
    key(bar()->FindEdit, Qt::Key_F3);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("3 of 3"));
    QCOMPARE(bar()->FindWhere->text(), QStringLiteral("In the description"));
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Taxes\\2004"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("scanned TAX forms"));
    // The note is for wrapping alone: the steps from 1 to 2 and from 2 to 3 must leave it empty.
    QVERIFY(bar()->FindNote->text().isEmpty());
    // From 3 of 3 a step forward wraps to 1 of 3, and Shift+F3 from there wraps back to the last
    // match. The note tells the two directions apart.
    key(bar()->FindEdit, Qt::Key_F3);
    QCOMPARE(currentText(), QStringLiteral("tax.doc"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("1 of 3"));
    QCOMPARE(bar()->FindNote->text(), QStringLiteral("Continued from the top"));
    key(bar()->FindEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    QCOMPARE(bar()->FindNote->text(), QStringLiteral("Continued from the bottom"));
    key(bar()->FindEdit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(currentText(), QStringLiteral("Taxes"));

    // F3 works from the tree too; Esc closes the bar and leaves the current item where it is.
    MainForm->Outline->setFocus();
    // The step goes from the current item Taxes to 2004 and opens Taxes, on which the End and Up
    // keys below depend.
    key(MainForm->Outline, Qt::Key_F3);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    // An item that does not match, made current in the tree, has no place among the matches.
    key(MainForm->Outline, Qt::Key_End);
    QCOMPARE(currentText(), QStringLiteral("Photos"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("3 matches"));
    QVERIFY(bar()->FindWhere->text().isEmpty());
    // The row above Photos is 2004, because Taxes is open. As it is a match, its position comes
    // back without a new search.
    key(MainForm->Outline, Qt::Key_Up);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("3 of 3"));
    bar()->FindEdit->setFocus();
    key(bar()->FindEdit, Qt::Key_Escape);
    QVERIFY(!bar()->isVisible());
    QTRY_VERIFY(MainForm->Outline->hasFocus());
    QCOMPARE(currentText(), QStringLiteral("2004"));
    // Esc drops the matches too and does not merely hide the bar.
    QCOMPARE(bar()->MatchCount(), 0u);

    // The speed bar button opens it as well.
    AppFixture::trigger("FindSpeedItem");
    QVERIFY(bar()->isVisible());
}

// Each row is a query typed with Letters current, then the count, the item that must be current
// afterwards, and the text telling where the match was found.
void TestFind::countsAndNoMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("current"); // after typing, from Letters
    QTest::addColumn<QString>("where");
    // The query is written without accents and must still find the accented name.
    QTest::newRow("accents ignored") << "resume" << "1 of 1" << "R\u00e9sum\u00e9" << "In the name";
    QTest::newRow("description") << "statements" << "1 of 1" << "Bank" << "In the description";
    // The path of tax.doc also begins with /d/ but does not go on with "bank", so one file is
    // left.
    QTest::newRow("path of a file") << "/d/bank" << "1 of 1" << "bank.doc" << "In the path: /d/bank.doc";
    // Each word in a text of its own.
    QTest::newRow("name and path") << "bank /d/" << "1 of 1" << "bank.doc"
                                   << "In the name \u00b7 In the path: /d/bank.doc";
    // The description reads "scanned TAX forms", so the words need not stand next to each other.
    QTest::newRow("several words") << "scanned forms" << "1 of 1" << "2004" << "In the description";
    // The search begins at the current item itself, not after it, so a matching current item is
    // kept.
    QTest::newRow("current item matches: stays") << "lett" << "1 of 1" << "Letters" << "In the name";
    // Without a match the current item stays where it was.
    QTest::newRow("none") << "zebra" << "No match" << "Letters" << "";
}

void TestFind::countsAndNoMatch()
{
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QString, current);
    QFETCH(QString, where);
    AppFixture app;
    sampleCatalog();
    AppFixture::trigger("IDM_Find");
    type(typed);
    QCOMPARE(bar()->FindCount->text(), count);
    QCOMPARE(currentText(), current);
    QCOMPARE(bar()->FindWhere->text(), where);
    // The property on the edit and the enabled state of the Next button must agree with the count
    // text: with "No match" the property is true and the button is disabled.
    QCOMPARE(bar()->FindEdit->property("noMatch").toBool(), count == QLatin1String("No match"));
    QCOMPARE(bar()->FindNext->isEnabled(), count != QLatin1String("No match"));
}

// Counts the matches of a standing "tax" after each recorded step, then after undoing them. The
// count goes 3, 4 with Tax 2005, 3 after the rename, 2 after the delete, 3 after the drop, and by
// undo to 3 and then 4. WaitForSearch comes before each count, because an edit makes the search
// run again.
void TestFind::matchesFollowEdits()
{
    AppFixture app;
    sampleCatalog();
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    QCOMPARE(bar()->MatchCount(), 3u);

    // Added, renamed, deleted, dropped while the search stands; then undone.
    MainForm->Record(MainForm->Editor.AddFolder(tree().Root(), true, "Tax 2005", ""));
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 4u);
    // The node is kept by pointer, as the rename and the delete below both work on it.
    CatalogNode* taxes = &tree().Item(tree().Index(*tree().Root().Child(1)));
    // Taxes becomes Money and stops matching; nullopt leaves its description alone. 2004 inside it
    // still matches by its own description.
    MainForm->Record(MainForm->Editor.Change(*taxes, ShortString("Money"), std::nullopt));
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 3u);
    // The whole branch goes, and 2004 with it, which leaves tax.doc and Tax 2005.
    MainForm->Record(MainForm->Editor.Delete(*taxes));
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 2u);
    std::vector<CatalogTree::NewItem> files;
    // Both the name and the path contain "tax", yet the file must count as one match.
    files.push_back({ShortString("taxes.pdf"), TNodeData{"", 1, "/d/taxes.pdf"}});
    MainForm->Record(MainForm->Editor.Drop(*tree().Root().Child(0), std::move(files)));
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 3u);
    // Undo runs backwards through the steps: without the drop there are 2 matches, and with the
    // deleted branch back there are 3, Money itself not being one.
    AppFixture::trigger("IDM_Undo"); // the drop
    AppFixture::trigger("IDM_Undo"); // the delete
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 3u);
    AppFixture::trigger("IDM_Undo"); // the rename
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 4u);
    // The undone step's item is current, counted in the tree's order with the folder added last.
    QCOMPARE(currentText(), QStringLiteral("Taxes"));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("2 of 4"));
}

// The rows name an edit to make while "tax" stands. Two of them are repeated with a step taken at
// once, when the matches on hand are still those found before the edit.
void TestFind::stepFollowsEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("before"); // a step at once, before the search has run again
    for (const char* e : {"none", "rename an early item to match", "move a matching branch to the top",
                          "move a folder into another", "delete a match", "undo a delete",
                          "drop a matching file first"})
        QTest::newRow(e) << QString::fromLatin1(e) << false;
    QTest::newRow("a step right after a move") << "move a matching branch to the top" << true;
    QTest::newRow("a step right after a delete") << "delete a match" << true;
}

// After each edit, F3 and Shift+F3 go through the matches in the tree's
// order, whatever order the search found them in.
void TestFind::stepFollowsEdits()
{
    QFETCH(QString, edit);
    QFETCH(bool, before);
    AppFixture app;
    sampleCatalog();
    // Enough items between Letters and Taxes that a step across them is not a short walk.
    CatalogNode* filler = tree().InsertAt(tree().Root(), 1, ShortString("Filler"), TNodeData{"", 0, ""});
    std::vector<CatalogTree::NewItem> many;
    // Names and paths such as f12 and /d/f12 do not contain "tax", so the 3000 files add distance
    // but no matches.
    for (int k = 0; k < 3000; ++k)
        many.push_back({tree().Intern("f" + std::to_string(k)), TNodeData{"", 1, "/d/f" + std::to_string(k)}});
    tree().AddChildren(tree().Index(*filler), std::move(many));
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    // The nodes are taken before the edit, while their places are known; the edits then work
    // through these pointers.
    CatalogNode* letters = tree().Root().Child(0);
    CatalogNode* bank = letters->Child(0);
    CatalogNode* taxes = tree().Root().Child(2);
    CatalogNode* photos = tree().Root().Child(3);
    auto record = [](std::unique_ptr<EditStep> step) { MainForm->Record(std::move(step)); };
    // The row names must equal these strings exactly. "none" fits no branch and leaves the tree
    // alone, and a misspelt name would run in the same way, without an edit.
    if (edit == "rename an early item to match") {
        record(MainForm->Editor.Change(*bank->Child(0), ShortString("tax return.doc"), std::nullopt));
    } else if (edit == "move a matching branch to the top") {
        // The order becomes Taxes, 2004, tax.doc, and the first item of the tree is now itself a
        // match, which the checks below allow for.
        record(MainForm->Editor.Move(*taxes, tree().Root(), 0));
    } else if (edit == "move a folder into another") {
        // Photos does not match: this moves an item in front of tax.doc without changing the set
        // of matches.
        record(MainForm->Editor.Move(*photos, *bank, 0));
    } else if (edit == "delete a match") {
        record(MainForm->Editor.Delete(*bank->Child(1)));
    } else if (edit == "undo a delete") {
        record(MainForm->Editor.Delete(*taxes));
        AppFixture::trigger("IDM_Undo");
    } else if (edit == "drop a matching file first") {
        std::vector<CatalogTree::NewItem> files;
        files.push_back({ShortString("taxes.pdf"), TNodeData{"", 1, "/d/taxes.pdf"}});
        record(MainForm->Editor.Drop(*letters, std::move(files)));
        // The dropped file is the last child of Letters, so it is moved to the front to become the
        // first match, ahead of tax.doc.
        record(MainForm->Editor.Move(*letters->Child(letters->ChildCount() - 1), *letters, 0));
    }
    // Walks the whole tree from its first item and keeps those among the bar's matches, which
    // gives the order the steps must follow.
    auto matchesInOrder = [] {
        std::vector<CatalogNode*> walk;
        for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
            if (bar()->Matches().Contains(tree(), *n))
                walk.push_back(n);
        return walk;
    };
    if (before) {
        // The matches of before the edit, those still in the tree.
        const std::vector<CatalogNode*> walk = matchesInOrder();
        // The search must still be running here, or the row would be no different from the one
        // without the early step.
        QVERIFY(bar()->Searching());
        MainForm->SelectNode(tree().First());
        QVERIFY(bar()->Step(true));
        // A step leaves the current item, so if the first item is a match the next one is
        // expected. After the move Taxes is first and the step goes to 2004; after the delete
        // Letters is first and the step goes to Taxes.
        QCOMPARE(tree().Current(), walk.front() == tree().First() ? walk[1] : walk.front());
    }
    bar()->WaitForSearch();
    QTRY_VERIFY(!bar()->Searching());
    const std::vector<CatalogNode*> walk = matchesInOrder();
    // The walk and the bar's own count must agree, so no match is counted that is no longer in the
    // tree.
    QCOMPARE(walk.size(), bar()->MatchCount());
    MainForm->SelectNode(tree().First());
    MainForm->OutlineClick();
    // If the first item is a match it is already current, and the first F3 goes to the second
    // match.
    const std::size_t first = walk.front() == tree().First() ? 1 : 0;
    // The loop runs one step past the end. With three matches and first 0, k = 0, 1, 2 visits them
    // with no note, and k = 3 wraps to walk[0] with the note set.
    for (std::size_t k = first; k <= walk.size(); ++k) {
        key(bar()->FindEdit, Qt::Key_F3);
        QCOMPARE(tree().Current(), walk[k % walk.size()]);
        QCOMPARE(bar()->FindNote->text().isEmpty(), k < walk.size());
    }
    // The loop ended on walk[0], so one step back wraps to the last match and the next goes to the
    // one before it. That needs at least two matches, which the edits above leave even after the
    // delete.
    key(bar()->FindEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(tree().Current(), walk.back());
    QCOMPARE(bar()->FindNote->text(), QStringLiteral("Continued from the bottom"));
    key(bar()->FindEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(tree().Current(), walk[walk.size() - 2]);
}

// Both letters are sent to the tree, not to the bar. The first, which opens the bar, must not be
// lost, and the second must be added after it.
void TestFind::lettersInTreeGoToBar()
{
    AppFixture app;
    sampleCatalog();
    QVERIFY(activate());
    MainForm->Outline->setFocus();
    QTest::keyClicks(MainForm->Outline, QStringLiteral("ph"));
    QVERIFY(bar()->isVisible());
    QCOMPARE(bar()->FindEdit->text(), QStringLiteral("ph"));
    bar()->WaitForSearch();
    QCOMPARE(currentText(), QStringLiteral("Photos"));
}

void TestFind::newAndOpenClear()
{
    AppFixture app;
    sampleCatalog();
    // The sample is saved before the search starts, to be the file that Open reads below.
    QVERIFY(WriteCatalog(tree(), app.path(QStringLiteral("other.qly")).toStdString()).ok());
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    QCOMPARE(bar()->MatchCount(), 3u);
    AppFixture::trigger("IDM_New");
    QVERIFY(bar()->FindEdit->text().isEmpty());
    QVERIFY(bar()->FindCount->text().isEmpty());
    QCOMPARE(bar()->MatchCount(), 0u);

    // In the new catalog the search starts afresh; Open clears it again.
    MainForm->Record(MainForm->Editor.AddFolder(tree().Root(), true, "Taxes", ""));
    type(QStringLiteral("tax"));
    QCOMPARE(bar()->MatchCount(), 1u);
    MsgBoxScript::setNextAnswer(MsgAnswer::No); // "Save changes?"
    // Set up before the trigger, because the dialog runs inside that call and nothing after it is
    // reached until the dialog closes.
    AppFixture::whenModal([](QWidget* w) {
        auto* f = static_cast<TOpenForm*>(w);
        const auto items = f->FileListBox->findItems(QStringLiteral("other.qly"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        f->FileListBox->setCurrentItem(items.front());
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
    });
    AppFixture::trigger("IDM_Open");
    // Eight items show that the saved sample was loaded in place of the catalog with its single
    // folder.
    QCOMPARE(tree().ItemCount(), 8);
    QVERIFY(bar()->FindEdit->text().isEmpty());
    QCOMPARE(bar()->MatchCount(), 0u);
    // The same word finds three matches again, so neither the old text nor the old single match
    // was carried over.
    type(QStringLiteral("tax"));
    QCOMPARE(bar()->MatchCount(), 3u);
}

void TestFind::enablingFollowsCatalog()
{
    AppFixture app;
    // With no catalog yet, the menu item and the speed bar button are both off; New turns them on.
    QVERIFY(!AppFixture::enabled("IDM_Find"));
    QVERIFY(!AppFixture::enabled("FindSpeedItem"));
    AppFixture::trigger("IDM_New");
    QVERIFY(AppFixture::enabled("IDM_Find"));
    QVERIFY(AppFixture::enabled("IDM_FindNext"));
    QVERIFY(AppFixture::enabled("FindSpeedItem"));
    // F3 without a search opens the bar.
    AppFixture::trigger("IDM_FindNext");
    QVERIFY(bar()->isVisible());
}

void TestFind::filterShowsMatchesAndAncestors()
{
    AppFixture app;
    sampleCatalog();
    // The tester checks the model's structure whenever it changes and reports what it finds as a
    // test failure, so rows wrongly announced while filtering are caught even where no line here
    // compares them.
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList all = {"Letters", "Taxes", "Photos"};
    QCOMPARE(shownRows(), all);
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    // The filter lays out the matches and the folders above them: bank.doc, Résumé and Photos
    // vanish, while Letters and Bank stay as the way to tax.doc.
    bar()->FindFilter->setChecked(true);
    // The matches with their ancestors, opened.
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc", "Taxes", " 2004"}));
    QCOMPARE(currentText(), QStringLiteral("tax.doc"));
    // A narrower text narrows what shows; the current item stays shown.
    type(QStringLiteral(" 2004"));
    // The query is now "tax 2004", which 2004 alone matches, by its name and description. tax.doc
    // no longer does and stays because it is current, so the rows are the same as before for
    // another reason.
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc", "Taxes", " 2004"}));
    key(bar()->FindEdit, Qt::Key_F3);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    // This types nothing; the setText after it replaces the whole query, where typing would have
    // added to it.
    type(QString());
    bar()->FindEdit->setText(QStringLiteral("tax"));
    bar()->WaitForSearch();
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc", "Taxes", " 2004"}));

    // Closing shows the whole tree with its folders as before the filter
    // (Letters and Bank were opened by the search), and those above the current item.
    key(bar()->FindEdit, Qt::Key_Escape);
    QCOMPARE(currentText(), QStringLiteral("2004"));
    // Taxes is open as the folder of the current item 2004, and the items that were hidden are
    // back in their places.
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  bank.doc", "  tax.doc", " R\u00e9sum\u00e9", "Taxes",
                                       " 2004", "Photos"}));
}

// The number in the question counts what is hidden at any depth inside the folder, not just among
// its direct children.
void TestFind::deleteQuestionNamesHidden_data()
{
    QTest::addColumn<QString>("query");  // shown only matches of it; empty: no filter
    QTest::addColumn<QString>("folder"); // the folder deleted
    QTest::addColumn<QString>("question");
    const QString plain = QStringLiteral("Are you sure to delete this folder?");
    // With "tax.doc" filtered, Letters hides bank.doc, which lies in Bank, and Résumé; Bank and
    // tax.doc are shown. That makes 2.
    QTest::newRow("two hidden") << "tax.doc" << "Letters"
                                << "Are you sure to delete this folder and the 2 hidden items in it?";
    // Bank holds two files and tax.doc is shown, so 1 is hidden and the question uses the
    // singular.
    QTest::newRow("one hidden") << "tax.doc" << "Bank" << "Are you sure to delete this folder and the 1 hidden item in it?";
    QTest::newRow("all shown") << "2004" << "Taxes" << plain;
    QTest::newRow("empty folder") << "2004" << "2004" << plain;
    QTest::newRow("no filter") << "" << "Letters" << plain;
}

// Items the filter hides go with their folder unseen, so the question names
// them; with none hidden it is the plain question.
void TestFind::deleteQuestionNamesHidden()
{
    QFETCH(QString, query);
    QFETCH(QString, folder);
    QFETCH(QString, question);
    AppFixture app;
    sampleCatalog();
    AppFixture::trigger("IDM_Find");
    if (!query.isEmpty()) {
        type(query);
        bar()->FindFilter->setChecked(true);
        // The question depends on which rows are hidden, so the filter has to be fully applied
        // before the delete.
        QTRY_VERIFY(!bar()->Busy());
    }
    CatalogNode* target = nullptr;
    // Items are numbered from 1, index 0 being the root. The names looked for occur once each in
    // the sample.
    for (std::int32_t i = 1; i <= tree().ItemCount(); ++i)
        if (QString::fromStdString(tree().Item(i).Text().str()) == folder)
            target = &tree().Item(i);
    QVERIFY(target);
    MainForm->SelectNode(target);
    MainForm->OutlineClick();
    (void)AppFixture::takeMessages();
    const std::int32_t before = tree().ItemCount();
    // With No as the answer the question is still recorded but the tree must stay as it was.
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    AppFixture::trigger("IDM_Delete");
    QCOMPARE(AppFixture::takeMessages(), QStringList{question});
    QCOMPARE(tree().ItemCount(), before);
}

// Deletes a folder that has hidden items in it, then drops a file on what is left, with the filter
// in use both times. The second half depends on the first: once Letters is gone, Taxes is the
// root's first child.
void TestFind::filterWithDeleteAndDrop()
{
    AppFixture app;
    sampleCatalog();
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax.doc"));
    bar()->FindFilter->setChecked(true);
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc"}));

    // Delete of a shown folder takes its whole branch, the hidden items too.
    MainForm->SelectNode(tree().Root().Child(0));
    MainForm->OutlineClick();
    (void)AppFixture::takeMessages();
    MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    QVERIFY(activate());
    MainForm->Outline->setFocus();
    key(MainForm->Outline, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(AppFixture::takeMessages(),
             QStringList{"Are you sure to delete this folder and the 2 hidden items in it?"});
    // Letters, Bank, bank.doc, tax.doc and Résumé are gone, five of eight; Taxes, 2004 and Photos
    // are left.
    QCOMPARE(tree().ItemCount(), 3);
    bar()->WaitForSearch();
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("No match"));

    // A drop while filtered goes to the current folder, which is a shown one.
    type(QString());
    bar()->FindEdit->setText(QStringLiteral("taxes"));
    bar()->WaitForSearch();
    bar()->FindFilter->setChecked(true);
    // "taxes" is not in the description of 2004, so the folder is shown without its child.
    QCOMPARE(shownRows(), (QStringList{"Taxes"}));
    app.writeFile(QStringLiteral("taxes-2005.pdf"), "x");
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(app.path(QStringLiteral("taxes-2005.pdf")))});
    // The drag events only borrow the data, so this pointer owns it and keeps it alive until both
    // have been handled.
    std::unique_ptr<QMimeData> owner(mime);
    QWidget* viewport = MainForm->Outline->viewport();
    // The middle of the Taxes row, in the viewport's coordinates, since the events are sent to the
    // viewport and not to the view.
    const QPoint pos = MainForm->Outline->visualRect(MainForm->IndexOf(tree().Root().Child(0))).center();
    QDragEnterEvent enter(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Lets pending events run before the tree is looked at.
    QCoreApplication::processEvents();
    CatalogNode* taxes = tree().Root().Child(0);
    QCOMPARE(QString::fromStdString(taxes->Text().str()), QStringLiteral("Taxes"));
    // The two children are 2004, still hidden, and the dropped file.
    QCOMPARE(taxes->ChildCount(), 2);
    bar()->WaitForSearch();
    QCOMPARE(bar()->MatchCount(), 2u);
    QCOMPARE(shownRows(), (QStringList{"Taxes", " taxes-2005.pdf"}));
}

void TestFind::undoOnHiddenItemEndsFilter()
{
    AppFixture app;
    sampleCatalog();
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CatalogNode* photos = tree().Root().Child(2);
    // Recorded before the filter is on, so that the second undo below comes to a step on an item
    // that is hidden by then. The name is passed as nullopt and stays Photos.
    MainForm->Record(MainForm->Editor.Change(*photos, std::nullopt, ShortString("holidays")));
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    bar()->FindFilter->setChecked(true);
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc", "Taxes", " 2004"}));
    // A folder added while filtered shows.
    MainForm->SelectNode(tree().Root().Child(0));
    MainForm->OutlineClick();
    // Fills in and accepts the dialog that IDM_Add opens; it has to be in place before the
    // trigger, which does not return until the dialog closes.
    AppFixture::whenModal([](QWidget* w) {
        auto* f = static_cast<TAddForm*>(w);
        f->NameEdit->setText(QStringLiteral("New"));
        f->OkBitBtn->click();
    });
    AppFixture::trigger("IDM_Add");
    bar()->WaitForSearch();
    QCOMPARE(tree().ItemCount(), 9);
    // Adding an item must not end the filter, although "New" does not match "tax".
    QVERIFY(bar()->Filtering());
    QVERIFY(MainForm->IndexOf(tree().Current()).isValid());
    CatalogNode* added = nullptr;
    for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
        if (n->Text() == std::string_view("New"))
            added = n;
    QVERIFY(added);
    // A valid index means that the item has a row, so the new folder is shown and not just present
    // in the tree.
    QVERIFY(MainForm->IndexOf(added).isValid());
    // Undoing the step on the hidden Photos ends the filter, so that it can be current.
    AppFixture::trigger("IDM_Undo"); // the add
    AppFixture::trigger("IDM_Undo"); // the description of Photos
    QVERIFY(!bar()->Filtering());
    QVERIFY(!bar()->FindFilter->isChecked());
    QCOMPARE(currentText(), QStringLiteral("Photos"));
    QVERIFY(MainForm->IndexOf(tree().Current()).isValid());
}

namespace {
// Returns the first item of that name in tree order, or null when there is none, which
// changeBeforeFilterApplies uses to see that a deleted item is gone.
CatalogNode* named(const QString& text)
{
    for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
        if (QString::fromStdString(n->Text().str()) == text)
            return n;
    return nullptr;
}

// The view's open rows are the tree's open items, and its current row the tree's current item.
void checkViewFollowsTree()
{
    // An item the filter hides has no row whose state could be compared, so it is passed over. The
    // item's name is the failure message.
    for (CatalogNode* n = tree().First(); n; n = tree().Next(n))
        if (const QModelIndex i = MainForm->IndexOf(n); i.isValid() && OutlineModel::isShown(n))
            QVERIFY2(MainForm->Outline->isExpanded(i) == n->Expanded(), n->Text().str().c_str());
    QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(tree().Current()));
}
} // namespace

// Each row gives the folders opened before the filter, those closed while it is on, the item made
// current meanwhile (empty to keep Taxes), and the rows expected once it ends.
void TestFind::filterEndRestoresFolders_data()
{
    QTest::addColumn<QStringList>("openBefore");
    QTest::addColumn<QStringList>("collapsedWhileFiltered");
    QTest::addColumn<QString>("currentWhileFiltered");
    QTest::addColumn<QStringList>("rowsAfter");
    // "tax" matches tax.doc, Taxes and 2004: the filter opens Letters, Bank and Taxes.
    QTest::newRow("the filter's folders close again")
        << QStringList{} << QStringList{} << QString() << QStringList{"Letters", "Taxes", "Photos"};
    // Closing Letters while filtered does not count: it was open before and opens again. Bank was
    // opened by the filter and closes.
    QTest::newRow("open before, closed while filtered")
        << QStringList{"Letters"} << QStringList{"Letters"} << QString()
        << QStringList{"Letters", " Bank", " Résumé", "Taxes", "Photos"};
    // Letters and Bank were closed before but lead to the current item tax.doc, so they stay open,
    // while Taxes closes.
    QTest::newRow("those above the current item stay open")
        << QStringList{} << QStringList{} << QStringLiteral("tax.doc")
        << QStringList{"Letters", " Bank", "  bank.doc", "  tax.doc", " Résumé", "Taxes", "Photos"};
}

void TestFind::filterEndRestoresFolders()
{
    QFETCH(QStringList, openBefore);
    QFETCH(QStringList, collapsedWhileFiltered);
    QFETCH(QString, currentWhileFiltered);
    QFETCH(QStringList, rowsAfter);
    AppFixture app;
    sampleCatalog();
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& name : openBefore)
        MainForm->Outline->expand(MainForm->IndexOf(named(name)));
    // Taxes matches, so typing leaves it current and opens nothing.
    MainForm->SelectNode(named(QStringLiteral("Taxes")));
    MainForm->OutlineClick();
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    bar()->FindFilter->setChecked(true);
    bar()->WaitForSearch();
    QCOMPARE(shownRows(), (QStringList{"Letters", " Bank", "  tax.doc", "Taxes", " 2004"}));
    checkViewFollowsTree();
    // Closed in the view, as a click would do, after the rows have been checked with the filter's
    // folders open.
    for (const QString& name : collapsedWhileFiltered)
        MainForm->Outline->collapse(MainForm->IndexOf(named(name)));
    if (!currentWhileFiltered.isEmpty()) {
        MainForm->SelectNode(named(currentWhileFiltered));
        MainForm->OutlineClick();
    }
    key(bar()->FindEdit, Qt::Key_Escape);
    bar()->WaitForSearch();
    QCOMPARE(shownRows(), rowsAfter);
    QCOMPARE(currentText(), currentWhileFiltered.isEmpty() ? QStringLiteral("Taxes") : currentWhileFiltered);
    checkViewFollowsTree();
}

void TestFind::changeBeforeFilterApplies()
{
    AppFixture app;
    sampleCatalog();
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    bar()->FindFilter->setChecked(true);
    bar()->WaitForSearch();
    // The matches of a narrower text are in, their rows not yet: Bank goes
    // with tax.doc before they would be laid out.
    bool deleted = false;
    // The slot runs inside the signal, between the arrival of the matches and the laying out of
    // their rows. The flag lets it act once, as the delete sets off a search of its own; signals
    // sent while a search is still running are passed over.
    QMetaObject::Connection once = connect(bar(), &TFindBar::matchesChanged, this, [&] {
        if (deleted || bar()->Searching())
            return;
        deleted = true;
        MainForm->Record(MainForm->Editor.Delete(*named(QStringLiteral("Bank"))));
    });
    bar()->FindEdit->setText(QStringLiteral("tax doc"));
    bar()->WaitForSearch();
    disconnect(once);
    // Shows that the delete took place; without this check a signal that did not come would go
    // unnoticed here.
    QVERIFY(deleted);
    QVERIFY(!named(QStringLiteral("tax.doc")));
    QCOMPARE(bar()->FindCount->text(), QStringLiteral("No match"));
    // What stays shown is the current item (the one after the deleted
    // folder), with its folders.
    QCOMPARE(currentText(), QStringLiteral("Résumé"));
    QCOMPARE(shownRows(), (QStringList{"Letters", " Résumé"}));
    checkViewFollowsTree();
    // And back: the filter shows the current matches.
    bar()->FindEdit->setText(QStringLiteral("tax"));
    bar()->WaitForSearch();
    QCOMPARE(shownRows(), (QStringList{"Letters", " Résumé", "Taxes", " 2004"}));
    checkViewFollowsTree();
}

// The current item is always a shown one: each command that would make a
// hidden item current first ends "Show only matches", by its own keys.
void TestFind::hiddenCurrentEndsFilter_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("current");
    // The search for the next one starts at 2004, finds nothing further down and wraps to
    // bank.doc, the first in the tree. Going back from 2004 comes to tax.doc, the nearest above.
    QTest::newRow("next missing") << "next missing" << "bank.doc";
    QTest::newRow("previous missing") << "previous missing" << "tax.doc";
    QTest::newRow("undo of a step on a hidden item") << "undo" << "Photos";
    QTest::newRow("redo of a step on a hidden item") << "redo" << "Photos";
    QTest::newRow("undo that takes the current item away") << "undo add" << "Photos";
}

void TestFind::hiddenCurrentEndsFilter()
{
    QFETCH(QString, command);
    QFETCH(QString, current);
    AppFixture app;
    app.shell.useRealFiles = false; // bank.doc and tax.doc are missing
    sampleCatalog();
    QAbstractItemModelTester tester(MainForm->OutlineItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    CatalogNode* photos = tree().Root().Child(2);
    // The step that undo and redo go back to: it changes the description of Photos, which the
    // filter of "2004" hides.
    MainForm->Record(MainForm->Editor.Change(*photos, std::nullopt, ShortString("holidays")));
    // Redo needs a step that has been undone, so it is undone here, before the filter is on.
    if (command == u"redo")
        AppFixture::trigger("IDM_Undo");
    MainForm->Marks->check();
    // The check goes on in the background, and the commands need its result, so the test waits up
    // to ten seconds for it to finish.
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    QCOMPARE(MainForm->Marks->missing(), 2);

    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("2004"));
    bar()->FindFilter->setChecked(true);
    QCOMPARE(shownRows(), (QStringList{"Taxes", " 2004"}));
    QCOMPARE(currentText(), QStringLiteral("2004"));
    if (command == u"undo add") {
        // An item added while filtered shows; taking it back leaves its place to a hidden one.
        MainForm->Record(MainForm->Editor.AddFolder(*tree().Root().Child(1), false, ShortString("Zebra"), ShortString()));
        MainForm->SelectNode(tree().Root().Child(3));
        MainForm->OutlineClick();
        QVERIFY(bar()->Filtering());
        QCOMPARE(shownRows(), (QStringList{"Taxes", " 2004", "Zebra"}));
        QCOMPARE(currentText(), QStringLiteral("Zebra"));
    }
    MainForm->Outline->setFocus();
    if (command == u"next missing")
        key(MainForm->Outline, Qt::Key_M, Qt::ControlModifier);
    else if (command == u"previous missing")
        key(MainForm->Outline, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    else if (command == u"redo")
        key(MainForm->Outline, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
        key(MainForm->Outline, Qt::Key_Z, Qt::ControlModifier);

    // By now the command has turned the filter off and unchecked its box; both are checked, since
    // they could differ.
    QVERIFY(!bar()->Filtering());
    QVERIFY(!bar()->FindFilter->isChecked());
    QCOMPARE(currentText(), current);
    // Shown, its folders open, and the view's current row.
    const QModelIndex i = MainForm->IndexOf(tree().Current());
    QVERIFY(i.isValid());
    QCOMPARE(MainForm->Outline->currentIndex(), i);
    // A row inside a closed folder has no rectangle in the view, so a valid one means that the
    // folders above are open.
    QVERIFY(MainForm->Outline->visualRect(i).isValid());
    QCOMPARE(MainForm->PathPanel->text().section(QLatin1Char('\\'), -1), currentText());
}

// The highlights are what the delivered search found: the matched items'
// names only, and the newest search's once its matches are in.
void TestFind::highlightsFromTheMatches()
{
    AppFixture app;
    sampleCatalog();
    // Reads the spans from the model's role and not from painted pixels. QPoint(0, 3) stands for
    // the "tax" at the head of tax.doc and QPoint(0, 4) for the "taxe" in Taxes; an empty list
    // means nothing in the name is marked.
    auto spans = [](int index) {
        QList<QPoint> found;
        for (const QVariant& v : MainForm->IndexOf(&tree().Item(index)).data(OutlineModel::MatchSpansRole).toList())
            found << v.toPoint();
        return found;
    };
    // Items: 1 Letters, 2 Bank, 3 bank.doc, 4 tax.doc, 5 Résumé, 6 Taxes, 7 2004, 8 Photos.
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    QCOMPARE(spans(4), QList<QPoint>{QPoint(0, 3)});
    QCOMPARE(spans(6), QList<QPoint>{QPoint(0, 3)});
    QCOMPARE(spans(7), QList<QPoint>{}); // matched by its description
    QCOMPARE(spans(8), QList<QPoint>{});
    // Typed without waiting, so that the next line sees the old spans while the new search is
    // still on its way.
    QTest::keyClicks(bar()->FindEdit, QStringLiteral("e"));
    QCOMPARE(spans(4), QList<QPoint>{QPoint(0, 3)}); // until the new matches are in
    bar()->WaitForSearch();
    // "taxe" is not in tax.doc, so its span goes, while the one in Taxes grows by a letter.
    QCOMPARE(spans(4), QList<QPoint>{});
    QCOMPARE(spans(6), QList<QPoint>{QPoint(0, 4)});
    bar()->FindEdit->clear();
    bar()->WaitForSearch();
    QCOMPARE(spans(6), QList<QPoint>{});
}

void TestFind::highlightInPalette_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QColor>("highlightedText");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << QColor(0x30, 0x60, 0xc0) << QColor(Qt::white);
    QTest::newRow("dark") << QColor(0x20, 0x20, 0x20) << QColor(0xe0, 0xe0, 0xe0) << QColor(0x80, 0xb0, 0xff)
                          << QColor(Qt::black);
}

void TestFind::highlightInPalette()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    QFETCH(QColor, highlightedText);
    const QPalette old = QApplication::palette();
    // Puts the palette back however the test ends, a failed check included, so later tests are not
    // drawn in these colours. Declared before the fixture, it runs after the fixture has been
    // destroyed.
    auto restore = qScopeGuard([&] { QApplication::setPalette(old); });
    QPalette p(base);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    // Set before the fixture is made, so that its windows start out with these colours.
    QApplication::setPalette(p);
    AppFixture app;
    sampleCatalog();
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("tax"));
    QCOMPARE(currentText(), QStringLiteral("tax.doc"));
    // Rows that are not current: the matched part of Taxes in the highlight colours, Photos plain.
    auto colours = [](CatalogNode* n) {
        // Grabs the rectangle of this one row and collects the colours in it. The row must be on
        // screen, or there would be nothing to grab.
        const QRect r = MainForm->Outline->visualRect(MainForm->IndexOf(n));
        const QImage shot = MainForm->Outline->viewport()->grab(r).toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                seen.insert(shot.pixelColor(x, y).rgb());
        return seen;
    };
    // The current row may be drawn in the highlight colours as a whole, so Taxes is used, which
    // matches but is not current. Photos, without a match, shows that the colour comes from the
    // match.
    const QSet<QRgb> taxes = colours(tree().Root().Child(1));
    QVERIFY(taxes.contains(highlight.rgb()));
    QVERIFY(taxes.contains(highlightedText.rgb()));
    QVERIFY(!colours(tree().Root().Child(2)).contains(highlight.rgb()));
}

// The last test follows below the main and the moc include. That works because the class declares
// it above and its body is in the same source file, which has to include the moc output itself
// since the Q_OBJECT class is defined here.
QLY_GUI_TEST_MAIN(TestFind)
#include "tst_find.moc"

namespace {
// 300 boxes of 200 files are 60000 matches for "pdf", and note.pdf makes 60001.
constexpr int Boxes = 300, Scans = 200;

// Other (note.pdf, note.txt), then Box 0 to Box 299 of Scans files "scan N.pdf"
// each: "pdf" matches too many items for the filter to show them at once.
void bigCatalog()
{
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // Built in a tree of its own and then put in place in one go, so the main window's tree is not
    // changed once for each of some 60000 items.
    CatalogTree side;
    const auto other = side.AddChild(0, "Other", TNodeData{"", 0, ""});
    side.AddChild(other, "note.pdf", TNodeData{"", 1, "/d/note.pdf"});
    side.AddChild(other, "note.txt", TNodeData{"", 1, "/d/note.txt"});
    for (int b = 0; b < Boxes; ++b) {
        const auto box = side.AddChild(0, "Box " + std::to_string(b), TNodeData{"", 0, ""});
        for (int s = 0; s < Scans; ++s)
            side.AddChild(box, "scan " + std::to_string(s) + ".pdf", TNodeData{"", 1, "/d/scan.pdf"});
    }
    tree().ReplaceWith(side);
    MainForm->ApplyEnabling(EnableEvent::OpenedAfterLoad);
    // note.pdf matches "note", "pdf" and "pdf note", so it can stay the current item through every
    // search of the test below.
    MainForm->SelectNode(tree().Root().Child(0)->Child(0));
    MainForm->OutlineClick();
    Modified = false;
}
} // namespace

// Five event counts times three interruptions make fifteen rows, so the filter is broken off at
// different stages of its work.
void TestFind::manyMatchesInterrupted_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("interruption");
    // The filter of "pdf" goes through several steps, each in events of its
    // own: its items gathered, the model's rows laid out, shown, the view's
    // rows opened. Each is interrupted somewhere.
    for (int events : {0, 1, 2, 3, 5})
        for (const char* what : {"keystroke", "delete", "clear"})
            QTest::addRow("%s after %d events", what, events) << events << QString::fromLatin1(what);
}

void TestFind::manyMatchesInterrupted()
{
    QFETCH(int, events);
    QFETCH(QString, interruption);
    AppFixture app;
    bigCatalog();
    AppFixture::trigger("IDM_Find");
    type(QStringLiteral("note"));
    bar()->FindFilter->setChecked(true);
    bar()->WaitForSearch();
    // A small filter is in force first, so the large one has to replace rows already laid out and
    // not start from the whole tree.
    QCOMPARE(shownRows(), (QStringList{"Other", " note.pdf", " note.txt"}));

    bar()->FindEdit->setText(QStringLiteral("pdf"));
    // Waits for the matches alone. WaitForSearch is left out here, as the filter's own steps must
    // still be ahead when the interruption comes.
    while (bar()->Searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int e = 0; e < events; ++e)
        QCoreApplication::processEvents();
    // Makes sure that there is still work to interrupt; had the filter finished in these rounds,
    // the rest would test nothing.
    QVERIFY(bar()->Busy());
    OutlineModel& model = *MainForm->OutlineItems;
    if (interruption == u"keystroke") {
        // The query becomes "pdf note", which note.pdf alone matches, so the rows begun for the
        // 60000 files must all be given up.
        type(QStringLiteral(" note"));
        QCOMPARE(shownRows(), (QStringList{"Other", " note.pdf"}));
    } else if (interruption == u"clear") {
        bar()->FindEdit->clear();
        // The root has Other and the 300 boxes again. No box may be left open, in the view or in
        // the tree, by the filter that was cut short.
        bar()->WaitForSearch();
        // The folders as they were before the filter: only the current item's open.
        QCOMPARE(model.rowCount(), Boxes + 1);
        for (int b = 1; b <= Boxes; ++b) {
            const QModelIndex box = model.index(b, 0);
            QVERIFY(!MainForm->Outline->isExpanded(box));
            QVERIFY(!model.node(box)->Expanded());
        }
        QVERIFY(MainForm->Outline->isExpanded(model.index(0, 0)));
    } else {
        // Box 0 is deleted while its rows may be half laid out. 299 boxes of 200 files and
        // note.pdf leave 59801 matches.
        MainForm->Record(MainForm->Editor.Delete(*tree().Root().Child(1)));
        bar()->WaitForSearch();
        QCOMPARE(bar()->MatchCount(), std::size_t((Boxes - 1) * Scans + 1));
        // Every box left shows all its files, opened in the view as in the tree.
        QCOMPARE(model.rowCount(), Boxes);
        // Other shows note.pdf alone, since note.txt does not match "pdf".
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        // With Box 0 gone and Other in row 0, row b holds Box b, up to Box 299.
        for (int b = 1; b < Boxes; ++b) {
            const QModelIndex box = model.index(b, 0);
            QCOMPARE(box.data().toString(), QStringLiteral("Box %1").arg(b));
            QCOMPARE(model.rowCount(box), Scans);
            QVERIFY(MainForm->Outline->isExpanded(box));
            QVERIFY(model.node(box)->Expanded());
        }
    }
    // Whatever the interruption, the current item must not have moved, and the view's current row
    // must still point to it after all the changes of rows.
    QCOMPARE(currentText(), QStringLiteral("note.pdf"));
    QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(tree().Current()));
}
