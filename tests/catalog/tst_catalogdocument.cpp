// The open catalog on its own, with no window: its history, the unsaved
// changes that follow from it, and what it tells of each change.
#include "catalog/CatalogDocument.h"
#include "catalog/Document.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <string>
#include <vector>

namespace {
// A folder "f<k>" with `children` folders in it, each of its own branch.
CatalogNode& folderWith(CatalogDocument& doc, const std::string& name, int children)
{
    CatalogTree& t = doc.tree();
    const std::int32_t at = t.AddChild(0, name, TNodeData("", 0, ""));
    for (int k = 0; k < children; ++k)
        t.AddChild(at, name + "." + std::to_string(k), TNodeData("", 0, ""));
    return t.Item(at);
}
} // namespace

class TestCatalogDocument : public QObject {
    Q_OBJECT
private slots:
    void modifiedFollowsHistory_data();
    void modifiedFollowsHistory();
    void itemsChangedOncePerChange();
    void historyBoundedByStepsAndMemory();
};

void TestCatalogDocument::modifiedFollowsHistory_data()
{
    // Each letter a step: a add a folder, n a change of no byte, u undo, r redo,
    // s saved, x a recovered copy (unsaved whatever is undone), f forget the history.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("modified"); // after each step: 1 or 0
    QTest::addColumn<int>("told");         // modifiedChanged signals in all
    QTest::newRow("an edit undone and redone") << "aur" << "101" << 3;
    QTest::newRow("a change of nothing") << "n" << "0" << 0;
    QTest::newRow("saved, then undone and redone") << "asur" << "1010" << 4;
    QTest::newRow("two edits, one undone") << "aau" << "111" << 1;
    QTest::newRow("a recovered copy stays unsaved") << "asxuu" << "10111" << 3;
    QTest::newRow("the history forgotten") << "aaf" << "110" << 2;
    QTest::newRow("an edit after an undo drops the redo") << "asuar" << "10111" << 3;
}

void TestCatalogDocument::modifiedFollowsHistory()
{
    QFETCH(QString, steps);
    QFETCH(QString, modified);
    QFETCH(int, told);
    CatalogDocument doc;
    Modified = false; // as the main window's creation sets it
    QSignalSpy spy(&doc, &CatalogDocument::modifiedChanged);
    int added = 0;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        switch (steps[k].toLatin1()) {
        case 'a':
            doc.record(doc.editor().AddFolder(doc.tree().Root(), true, ShortString("f" + std::to_string(added++)),
                                              ShortString()));
            break;
        case 'n': {
            CatalogNode& n = folderWith(doc, "same", 0);
            doc.record(doc.editor().Change(n, ShortString("same"), std::nullopt));
            break;
        }
        case 'u': doc.history()->undo(); break;
        case 'r': doc.history()->redo(); break;
        case 's': doc.markSaved(); break;
        case 'x': doc.markUnsaved(); break;
        case 'f': doc.forgetHistory(); break;
        }
        const bool want = modified[k] == QLatin1Char('1');
        QVERIFY2(doc.isModified() == want, qPrintable(QStringLiteral("after step %1").arg(k + 1)));
        // The Parts' flag follows every step.
        QCOMPARE(Modified, want);
    }
    QCOMPARE(spy.count(), told);
}

void TestCatalogDocument::itemsChangedOncePerChange()
{
    CatalogDocument doc;
    std::vector<CatalogChange> heard;
    connect(&doc, &CatalogDocument::itemsChanged, this, [&](const CatalogChange& c) { heard.push_back(c); });
    CatalogNode& letters = folderWith(doc, "Letters", 2);
    doc.record(doc.editor().Delete(*letters.Child(0)));
    doc.history()->undo();
    doc.history()->redo();
    doc.record(doc.editor().Change(letters, ShortString("Mail"), std::nullopt));
    doc.history()->undo();
    const std::vector<std::pair<EditKind, CatalogChange::Way>> want{
        {EditKind::Delete, CatalogChange::Way::Do}, {EditKind::Delete, CatalogChange::Way::Undo},
        {EditKind::Delete, CatalogChange::Way::Redo}, {EditKind::Edit, CatalogChange::Way::Do},
        {EditKind::Edit, CatalogChange::Way::Undo}};
    QCOMPARE(heard.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        QVERIFY2(heard[k].kind == want[k].first && heard[k].way == want[k].second, qPrintable(QString::number(k)));
    }
    QCOMPARE(heard.back().touched, &letters);
    QCOMPARE(letters.Text(), std::string_view("Letters"));
}

void TestCatalogDocument::historyBoundedByStepsAndMemory()
{
    CatalogDocument doc;
    CatalogTree& t = doc.tree();
    const auto letters = t.AddChild(0, "Letters", TNodeData("old mail", 0, ""));
    const auto bank = t.AddChild(letters, "Bank", TNodeData("statements", 0, ""));
    t.AddChild(bank, "bank.doc", TNodeData("", 1, "/d/bank.doc"));
    t.AddChild(bank, "tax.doc", TNodeData("", 1, "/d/tax.doc"));
    t.AddChild(letters, "Home", TNodeData("", 0, ""));
    const auto photos = t.AddChild(0, "Photos", TNodeData("", 0, ""));
    t.AddChild(photos, "Summer", TNodeData("", 0, ""));
    const auto byName = [&t](std::string_view text) -> CatalogNode* {
        for (CatalogNode* n = t.First(); n; n = t.Next(n))
            if (n->Text() == text)
                return n;
        return nullptr;
    };
    QUndoStack* stack = doc.history();
    CatalogEditor& ed = doc.editor();
    for (int k = 0; k < 150; ++k)
        doc.record(ed.Move(*byName("Home"), *byName("Letters"), k % 2));
    QCOMPARE(stack->count(), 100);
    doc.forgetHistory();
    QCOMPARE(stack->count(), 0);

    // Deleted branches count by their items; past the bound only the newest step stays.
    doc.historyItemBound = 4;
    doc.record(ed.Move(*byName("Home"), *byName("Letters"), 0));
    doc.markSaved();
    doc.record(ed.Delete(*byName("Photos"))); // 2 items held
    QCOMPARE(stack->count(), 2);
    doc.record(ed.Delete(*byName("Bank"))); // 3 more
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QVERIFY(byName("Bank"));
    QVERIFY(!byName("Photos"));
    QVERIFY(Modified); // the saved state, before Photos went, has left the history
    stack->redo();
    // When the state before the newest step is the saved one, it stays so.
    doc.markSaved();
    doc.record(ed.Delete(*byName("Letters"))); // 2 more, 5 with Bank's
    QCOMPARE(stack->count(), 1);
    QVERIFY(Modified);
    stack->undo();
    QVERIFY(!Modified);
}

QTEST_GUILESS_MAIN(TestCatalogDocument)
#include "tst_catalogdocument.moc"
