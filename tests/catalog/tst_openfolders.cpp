// The open folders kept for a catalog: what is written, and what of it still
// names an item of the catalog as it is now.
#include "CatalogBytes.h"
#include "catalog/OpenFolders.h"

#include <QtTest>

#include <string>

namespace {
const Recs kCatalog = {{1, "Docs"}, {2, "Letters"}, {3, "2004"}, {2, "Empty"}, {1, "Music"}, {2, "Jazz"}};

// The texts of the items, in index order, for the open ones.
QStringList openTexts(CatalogTree& tree)
{
    QStringList out;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        if (n->Expanded())
            out << QString::fromStdString(std::string(n->Text().view()));
    return out;
}

void openByText(CatalogTree& tree, const QStringList& texts)
{
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        if (texts.contains(QString::fromStdString(std::string(n->Text().view()))))
            tree.SetExpanded(*n, true);
}
} // namespace

class TestOpenFolders : public QObject {
    Q_OBJECT
private slots:
    void keptAndFound_data();
    void keptAndFound();
    void limitKeepsTheFirst();
};

void TestOpenFolders::keptAndFound_data()
{
    QTest::addColumn<QStringList>("open");   // opened in the catalog as it was
    QTest::addColumn<Recs>("now");           // the catalog when it is opened again
    QTest::addColumn<int>("cut");            // bytes taken off the end of what was kept
    QTest::addColumn<QStringList>("found");  // what opens again
    const QStringList three{"Docs", "Letters", "Music"};
    QTest::newRow("as it was") << three << kCatalog << 0 << three;
    // Letters is open, but its parent is not: it shows open once Docs is opened.
    QTest::newRow("below a closed folder") << QStringList{"Letters"} << kCatalog << 0 << QStringList{};
    QTest::newRow("an item without children") << QStringList{"Docs", "Empty"} << kCatalog << 0 << QStringList{"Docs"};
    QTest::newRow("renamed since") << three
                                   << Recs{{1, "Docs"}, {2, "Mail"}, {3, "2004"}, {2, "Empty"}, {1, "Music"}, {2, "Jazz"}}
                                   << 0 << QStringList{"Docs", "Music"};
    QTest::newRow("items gone since") << three << Recs{{1, "Docs"}, {2, "Letters"}, {3, "2004"}} << 0
                                      << QStringList{"Docs", "Letters"};
    QTest::newRow("cut inside the last one") << three << kCatalog << 3 << QStringList{"Docs", "Letters"};
    QTest::newRow("cut inside the header") << three << kCatalog << 64 << QStringList{};
}

void TestOpenFolders::keptAndFound()
{
    QFETCH(QStringList, open);
    QFETCH(Recs, now);
    QFETCH(int, cut);
    QFETCH(QStringList, found);
    CatalogTree before;
    buildTree(before, kCatalog);
    openByText(before, open);
    std::string kept = EncodeOpenFolders(before, 1 << 20);
    kept.resize(kept.size() > std::size_t(cut) ? kept.size() - std::size_t(cut) : 0);

    CatalogTree after;
    buildTree(after, now);
    for (CatalogNode* n : DecodeOpenFolders(after, kept))
        after.SetExpanded(*n, true);
    QCOMPARE(openTexts(after), found);
}

void TestOpenFolders::limitKeepsTheFirst()
{
    CatalogTree tree;
    buildTree(tree, kCatalog);
    openByText(tree, {"Docs", "Letters", "Music"});
    const std::string all = EncodeOpenFolders(tree, 1 << 20);
    const std::string some = EncodeOpenFolders(tree, all.size() - 1);
    QVERIFY(some.size() < all.size());
    QCOMPARE(all.substr(0, some.size()), some);
    CatalogTree again;
    buildTree(again, kCatalog);
    for (CatalogNode* n : DecodeOpenFolders(again, some))
        again.SetExpanded(*n, true);
    QCOMPARE(openTexts(again), (QStringList{"Docs", "Letters"}));
}

QTEST_GUILESS_MAIN(TestOpenFolders)
#include "tst_openfolders.moc"
