/*
 * Checks the rounding of byte counts to whole megabytes and the counting of a catalog's folders
 * and files. Each table of rows goes to the test of the same name, once per row; a counting row is
 * first built into a fresh tree, which CountItems then walks. The walk also leaves its position in
 * the global CurData, which the last test reads. The tests run without an application object.
 */
#include "report/CatalogRows.h"
#include "report/InfoFigures.h"

#include "catalog/CatalogTree.h"
#include "catalog/TNodeData.h"

#include <QTest>

#include <cstdint>
#include <limits>

class TestInfoFigures : public QObject {
    Q_OBJECT

private slots:
    void megabytes_data();
    void megabytes();
    void counts_data();
    void counts();
    void curDataEndsAtLastItem();
};

void TestInfoFigures::megabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("mb");

    constexpr qint64 MiB = 1 << 20;
    constexpr qint64 TiB = MiB * MiB;
    QTest::newRow("nothing") << qint64(0) << qint64(0);
    QTest::newRow("unmeasured drive") << qint64(-1) << qint64(0);
    QTest::newRow("just under half") << qint64(524287) << qint64(0);
    // 524288 is exactly half of 1048576, and a half goes to the even neighbour: 0.5 to 0, 1.5 and
    // 2.5 both to 2, 3.5 to 4. Rounding halves up would give 1 for the first of these and 3 for
    // the third.
    QTest::newRow("half goes to even 0") << qint64(524288) << qint64(0);
    QTest::newRow("just over half") << qint64(524289) << qint64(1);
    QTest::newRow("1.5 goes to even 2") << qint64(1572864) << qint64(2);
    QTest::newRow("2.5 goes to even 2") << qint64(2621440) << qint64(2);
    QTest::newRow("3.5 goes to even 4") << qint64(3670016) << qint64(4);
    QTest::newRow("2 GiB, beyond a signed 32-bit count") << qint64(2048) * MiB << qint64(2048);
    QTest::newRow("4 GiB and a byte") << qint64(4096) * MiB + 1 << qint64(4096);
    QTest::newRow("8 TiB") << 8 * TiB << qint64(8388608);
    // 8388608.5 has the even neighbour 8388608, and 8388609.5 in the next row has 8388610; a
    // single-precision float could hold neither half at this size.
    QTest::newRow("8 TiB and a half Mb goes to even") << 8 * TiB + MiB / 2 << qint64(8388608);
    QTest::newRow("8 TiB and 1.5 Mb goes to even") << 8 * TiB + 3 * MiB / 2 << qint64(8388610);
    // (2^63 - 1) / 2^20 lies just below 2^43, which is 8 * TiB, and rounds up to it.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << qint64(8) * TiB;
}

void TestInfoFigures::megabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, mb);
    QCOMPARE(qint64(Megabytes(bytes)), mb);
}

void TestInfoFigures::counts_data()
{
    QTest::addColumn<CatalogRows>("items");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");

    QTest::newRow("empty catalog") << CatalogRows{} << 0 << 0;
    QTest::newRow("every depth, collapsed or not")
        << CatalogRows{{1, 0, "A", {}, {}, true},   {2, 0, "B", {}, {}, false}, {3, 1, "b1", "/b1", {}, false},
                       {3, 0, "C", {}, {}, false},  {4, 1, "c1", "/c1", {}, false}, {4, 1, "c2", "/c2", {}, false},
                       {1, 1, "top", "/top", {}, false}}
        << 3 << 4;
    QTest::newRow("any IsFile but 0 is a file")
        << CatalogRows{{1, 0, "F", {}, {}, false}, {2, 7, "odd", {}, {}, false}, {2, 255, "odder", {}, {}, false}}
        << 1 << 2;
    CatalogRows chain = folderChain(256);
    QTest::newRow("256 levels of folders") << chain << 256 << 0;
    // The row above holds its own copy of the chain, so this change reaches only the next row.
    chain.back().isFile = 1;
    QTest::newRow("a file at level 256") << chain << 255 << 1;
}

void TestInfoFigures::counts()
{
    QFETCH(CatalogRows, items);
    QFETCH(int, folders);
    QFETCH(int, files);
    CatalogTree tree;
    buildCatalog(tree, items);
    const ItemCounts counts = CountItems(tree);
    QCOMPARE(counts.folders, folders);
    QCOMPARE(counts.files, files);
}

void TestInfoFigures::curDataEndsAtLastItem()
{
    CatalogTree tree;
    buildCatalog(tree, {{1, 0, "A", {}, {}, false}, {2, 1, "a", "/a", {}, false}, {1, 0, "B", {}, {}, false}});
    // Cleared so that a pointer left by an earlier walk cannot pass the check.
    CurData = nullptr;
    CountItems(tree);
    // Item 3 is B, last in depth-first order though a lies deeper.
    QCOMPARE(CurData, tree.Item(3).Data());
}

QTEST_APPLESS_MAIN(TestInfoFigures)
#include "tst_infofigures.moc"
