// The catalog file byte for byte: round trips against files built by hand,
// crafted and hostile files, and the writer's failures.
#include "CatalogBytes.h"

#include "catalog/CatalogFile.h"
#include "catalog/CatalogSnapshot.h"
#include "catalog/CatalogMemory.h"
#include "catalog/FileStamp.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

// QtTest keeps the columns of a data table in QVariants, so addColumn and QFETCH need Recs known
// as a metatype. The macro has to stand at global scope, before the first use and outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Recs)

namespace {
// The std::string keeps its full length, zero bytes included. The rows with a zero byte in the
// name depend on this: a cut at the zero would name another, existing entry.
std::string bytesOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The messages are C strings, so comparing them directly would compare addresses. As a QStringList
// they compare by text and in order, and a failed QCOMPARE prints them.
QStringList messagesOf(const CatalogReadResult& r)
{
    QStringList out;
    for (const char* m : r.messages)
        out << QString::fromLatin1(m);
    return out;
}

// A chain of n folders, each the only child of the one before.
Recs chain(int n)
{
    // Item l has level l and the name "L" followed by l, so chain(9) equals chain(10) without its
    // last item. The snapshot test relies on that after removing item 10.
    Recs r;
    for (int l = 1; l <= n; ++l)
        r.push_back({l, "L" + QByteArray::number(l)});
    return r;
}

// Every item is found at its index, and its index is where the walk finds it.
bool indexesAgree(CatalogTree& tree)
{
    // Indexes start at 1 and follow the walk by First and Next. The final comparison also catches
    // an ItemCount that differs from the number of items walked; for an empty tree both are 0.
    std::int32_t i = 0;
    for (CatalogNode* n = tree.First(); n; n = tree.Next(n))
        if (tree.Index(*n) != ++i || &tree.Item(i) != n)
            return false;
    return i == tree.ItemCount();
}

// 255 is the largest length that fits the one length byte in front of a text, so this text fills
// its field to the last byte.
const QByteArray Long255(255, 'x');
// These are 13 characters but 23 bytes in UTF-8, so a length counted in characters would show up
// as a cut text.
const QByteArray Umlauts = "Grüße, 東京 – ✓";
} // namespace

// QtTest runs the private slots in order, and runs a test once for each row that its _data slot of
// the same name adds. Expected files come from catalogFile, catalogHeader and catalogRecord,
// expected trees from dumpRecs, so the reader and the writer are each held against bytes put
// together apart from them, not just against each other.
class TestCatalogFile : public QObject {
    Q_OBJECT
private slots:
    // ReplaceFault is global and init runs before each row, so a row without an injected fault
    // starts with none set.
    void init() { ReplaceFault = {}; }
    // A failed QVERIFY or QCOMPARE returns from the test at once. Clearing here still takes place
    // then, so an injected fault cannot reach the next row.
    void cleanup() { ReplaceFault = {}; }
    void roundTrip_data();
    void roundTrip();
    void snapshotRefusesChangeAndCancels();
    void writerZeroesWhatEarlierRecordsLeft();
    void crafted_data();
    void crafted();
    void cannotOpen_data();
    void cannotOpen();
    void parallelMatchesSequential_data();
    void parallelMatchesSequential();
    void hugeCountInASmallFile();
    void sparseTenGigabytes();
    void sizeCheck_data();
    void sizeCheck();
    void addressSpaceLimit();
    void stamps();
    void followedAndCancelled();
    void writeFaults_data();
    void writeFaults();
    void writeKeepsModeAndLinks();
};

void TestCatalogFile::roundTrip_data()
{
    QTest::addColumn<Recs>("recs");
    QTest::addColumn<QList<int>>("expand"); // indices to expand before writing

    // With no records the file is the bare header of 26 bytes.
    QTest::newRow("empty tree") << Recs{} << QList<int>{};
    QTest::newRow("nested, expanded and collapsed")
        << Recs{{1, "Docs", 0, "", "My documents"},
                {2, "Letters", 0, "", ""},
                {3, "2004", 0, "", "Letters of 2004"},
                {3, "a.txt", 1, "/home/u/a.txt", "first"},
                {2, "Bills", 0, "", ""},
                {1, "notes.txt", 1, "/home/u/notes.txt", ""},
                {1, "Empty", 0, "", ""}}
        << QList<int>{1, 2};
    // The short texts follow records whose fields were full, so a record buffer used again without
    // clearing would leave x bytes behind "b", "c" and "d".
    QTest::newRow("255-byte texts, then short ones")
        << Recs{{1, Long255, 1, Long255, Long255}, {1, "b", 0, "", ""}, {2, "c", 1, "/c", "d"}} << QList<int>{};
    QTest::newRow("empty texts") << Recs{{1, "", 0, "", ""}, {2, "", 1, "", ""}} << QList<int>{};
    QTest::newRow("non-ASCII UTF-8") << Recs{{1, Umlauts, 1, "/home/anna/" + Umlauts, Umlauts}} << QList<int>{};
    // These bytes are not valid UTF-8. They have to come back unchanged, which fails as soon as a
    // text passes through a decoding and encoding step.
    QTest::newRow("Windows-1252 bytes kept") << Recs{{1, "caf\xe9", 1, "C:\\caf\xe9.txt", "\x80\x93"}} << QList<int>{};
    // The value is kept as it is, not reduced to 0 or 1: the written bytes and the tree read back
    // both have to show 7.
    QTest::newRow("IsFile 7") << Recs{{1, "odd", 7, "/odd", ""}} << QList<int>{};
    // This is the deepest tree the reader accepts; the crafted row with 257 levels is refused.
    QTest::newRow("256 levels") << chain(256) << QList<int>{};
}

void TestCatalogFile::roundTrip()
{
    QFETCH(Recs, recs);
    QFETCH(QList<int>, expand);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.qly"));

    CatalogTree source;
    buildTree(source, recs);
    // The expected file is built from recs alone, so expanding items must not alter a single byte
    // of what is written.
    for (int i : expand)
        source.SetExpanded(source.Item(i), true);
    const CatalogWriteResult w = WriteCatalog(source, bytesOf(path));
    QVERIFY2(w.ok(), w.reason.c_str());
    const QByteArray written = readAll(path);
    // The header takes 26 bytes and each record 771, whatever its texts: the seven items of the
    // nested row make 26 + 7 * 771 = 5423 bytes. Checking the size first gives a clearer failure
    // than the byte comparison.
    QCOMPARE(written.size(), 26 + 771 * qsizetype(recs.size()));
    QCOMPARE(written, catalogFile(recs));
    // EncodeCatalog builds the same file in memory. Other tests use its result as the expected
    // content, so it has to match what WriteCatalog puts on disk.
    QCOMPARE(QByteArray::fromStdString(EncodeCatalog(source)), written);

    CatalogTree back;
    const CatalogReadResult r = ReadCatalog(bytesOf(path), back);
    QVERIFY(r.ok());
    QVERIFY(r.messages.empty());
    QCOMPARE(dumpTree(back), dumpRecs(recs)); // dumpRecs has every branch collapsed
    // The listing shows that the write left no temporary file beside the catalog.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("c.qly")});

    // A copy taken in slices of any size writes the same bytes.
    for (const std::int32_t slice : {1, 3, 1000}) {
        // takeSlice returns true once the copy is complete. Slices of 1 and 3 items stop within
        // the larger trees and have to resume there, while 1000 takes each of these trees in one
        // go. The empty tree has to finish as well, or the loop would not end.
        CatalogSnapshot snapshot;
        while (!snapshot.takeSlice(source, slice)) {
        }
        QVERIFY(snapshot.complete());
        const QString copy = dir.filePath(QStringLiteral("copy.qly"));
        QVERIFY(snapshot.write(bytesOf(copy)).ok());
        QCOMPARE(readAll(copy), written);
    }
}

// A tree that changed between slices is refused, and a cancelled write leaves
// the old file as it was.
void TestCatalogFile::snapshotRefusesChangeAndCancels()
{
    QTemporaryDir dir;
    CatalogTree tree;
    buildTree(tree, chain(10));
    CatalogSnapshot snapshot;
    // Four of the ten items are copied, so the snapshot is unfinished and still tied to the tree
    // as it was at this moment.
    QVERIFY(!snapshot.takeSlice(tree, 4));
    tree.Remove(10);
    QVERIFY_THROWS_EXCEPTION(OutlineError, snapshot.takeSlice(tree, 4));

    // After the refusal the copy starts over. clear() drops the four items already taken, and the
    // nine that remain go in slices of 4, 4 and 1.
    snapshot.clear();
    while (!snapshot.takeSlice(tree, 4)) {
    }
    const QString path = dir.filePath(QStringLiteral("c.qly"));
    QVERIFY(writeFile(path, "old"));
    std::atomic<bool> cancel{true};
    // The flag is set before the write begins. This path reports a cancel as EIO, whereas
    // WriteCatalog with a WorkControl reports ECANCELED, so a caller has to know which of the two
    // it called.
    QCOMPARE(snapshot.write(bytesOf(path), &cancel).error, EIO);
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("c.qly")});
    cancel = false;
    // A cancelled write does not use up the snapshot: the same copy can be written again once the
    // flag is down.
    QVERIFY(snapshot.write(bytesOf(path), &cancel).ok());
    QCOMPARE(readAll(path), catalogFile(chain(9)));
}

// Stale bytes of one catalog must not travel into the next one's padding.
void TestCatalogFile::writerZeroesWhatEarlierRecordsLeft()
{
    QTemporaryDir dir;
    CatalogTree secret;
    // Every text field of this record is filled to the end, so any buffer the writer or the reader
    // keeps between calls would now hold x bytes throughout.
    buildTree(secret, Recs{{1, Long255, 1, Long255, Long255}});
    QVERIFY(WriteCatalog(secret, bytesOf(dir.filePath(QStringLiteral("a.qly")))).ok());
    QVERIFY(ReadCatalog(bytesOf(dir.filePath(QStringLiteral("a.qly"))), secret).ok());

    const Recs small{{1, "s", 0, "", ""}};
    CatalogTree other;
    buildTree(other, small);
    QVERIFY(WriteCatalog(other, bytesOf(dir.filePath(QStringLiteral("b.qly")))).ok());
    const QByteArray b = readAll(dir.filePath(QStringLiteral("b.qly")));
    QCOMPARE(b, catalogFile(small));
    // The comparison above covers this already, but this check names the fault directly: "s" and
    // the header contain no "xx", so a hit can come only from the first catalog.
    QVERIFY(!b.contains("xx"));
}

void TestCatalogFile::crafted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("tree"); // when accepted

    const QStringList format{QStringLiteral("Invalid file format.")};
    const QStringList version{QStringLiteral("Wrong file version.")};
    // The count is given apart from the records, so that a header can claim more or fewer than
    // follow it. The tail adds bytes that form no whole record or should be ignored.
    auto file = [](qint32 count, const Recs& recs, const QByteArray& tail = {}) {
        QByteArray b = catalogHeader(count);
        for (const Rec& r : recs)
            b += catalogRecord(r);
        return b + tail;
    };
    // Items are named n1, n2 and so on by position. A record that ends up under the wrong parent
    // or out of order then shows in the dump, even where the levels agree.
    auto levels = [](std::initializer_list<int> ls) {
        Recs r;
        for (int l : ls)
            r.push_back({l, "n" + QByteArray::number(int(r.size()) + 1), 0, "", ""});
        return r;
    };
    // The levels given here are the depths the items should get in the tree. Names depend on
    // position alone, so they match those of the crafted records.
    auto rebuilt = [&](std::initializer_list<int> asRead) { return dumpRecs(levels(asRead)); };
    auto accepted = [&](const char* name, const Recs& recs, const QStringList& tree) {
        QTest::newRow(name) << file(qint32(recs.size()), recs) << QStringList{} << tree;
    };
    // The tree column stays empty: a refused file must leave no items behind, not even those read
    // before the bad record.
    auto refused = [&](const char* name, const QByteArray& bytes, const QStringList& messages) {
        QTest::newRow(name) << bytes << messages << QStringList{};
    };

    // The reader goes by the difference to the level of the record before. A higher level makes a
    // child, one step deeper however big the jump; an equal level makes a sibling; a lower one
    // climbs by the difference. Here 3 after 1 gives depth 2, the second 3 its sibling, and 1
    // climbs two steps from depth 2, which ends at the root and so makes a top-level item.
    accepted("levels 1,3,3,1: a jump becomes a child", levels({1, 3, 3, 1}), rebuilt({1, 2, 2, 1}));
    accepted("levels 2,2: two top-level items", levels({2, 2}), rebuilt({1, 1}));
    // The 3 becomes a child at depth 2. From there 2 is one less, so it climbs one step to depth
    // 1, although its own level says 2.
    accepted("levels 1,3,2: back from a jump goes to the top", levels({1, 3, 2}), rebuilt({1, 2, 1}));
    // Going from 1 to 0 climbs one step from a top-level item and ends at the root, which is still
    // allowed. The next record, level 1, is higher than 0 and so becomes a child of that item.
    accepted("level 0 after the first is a top-level item", levels({1, 0, 1}), rebuilt({1, 1, 2}));
    accepted("level 65535 after a top-level item", levels({1, 65535, 65535}), rebuilt({1, 2, 2}));
    {
        // A sibling of a level-256 item: an 8-bit previous level would take 256 for 0.
        Recs deep = chain(256);
        deep.push_back({256, "sibling"});
        Recs expect = chain(256);
        expect.push_back({256, "sibling"});
        accepted("two items at level 256", deep, dumpRecs(expect));
    }
    QTest::newRow("count 0") << file(0, {}) << QStringList{} << QStringList{};
    QTest::newRow("count -5, nothing after the header") << file(-5, {}) << QStringList{} << QStringList{};
    // 770 bytes are one short of a record. Up to that size a count of 0 is believed; with a whole
    // record behind the header the same count is refused, as a later row shows.
    QTest::newRow("count 0, less than a record after the header")
        << file(0, {}, QByteArray(770, 'x')) << QStringList{} << QStringList{};
    // The count rules: one record is read, and neither the second whole record nor the junk behind
    // it is looked at as an item.
    QTest::newRow("bytes after the last record ignored")
        << file(1, levels({1, 1}), "trailing junk") << QStringList{} << rebuilt({1});

    QByteArray sig = catalogHeader(0, "Virtual folders File");
    refused("signature with one letter in another case", sig, format);
    refused("signature length byte 19", catalogHeader(0, "Virtual Folders File", 19), format);
    refused("signature length byte 21", catalogHeader(0, "Virtual Folders File", 21), format);
    refused("version 9", catalogHeader(0, "Virtual Folders File", 20, 9), version);
    // Signature and version are checked independently, so a file that fails both gets both
    // messages, the format message first.
    refused("a text file", QByteArray("This is a plain text file, not a catalog.\nSecond line.\n"), format + version);
    refused("shorter than the header", catalogHeader(0).left(25), format);
    refused("empty file", QByteArray(), format);
    refused("count larger than the records", file(3, levels({1, 1})), format);
    // The file holds one record and 770 bytes of the second, one byte less than the count of 2
    // needs.
    refused("count larger by a part of a record", file(2, levels({1})) + QByteArray(770, '\0'), format);
    refused("count 0 with a record after the header", file(0, levels({1})), format);
    refused("count -5 with records after the header", file(-5, levels({1, 2})), format);
    // The smallest 32-bit value is written as a difference because 2147483648 by itself does not
    // fit an int.
    refused("count -2147483648 with a record", file(-2147483647 - 1, levels({1})), format);
    refused("first record of level 0", file(1, levels({0})), format);
    // The 5 is a child at depth 2, and 1 then climbs four steps from there, past the root. Landing
    // on the root would be accepted; going beyond it is not.
    refused("a jump back above the root", file(3, levels({1, 5, 1})), format);
    refused("a chain 257 levels deep", file(257, chain(257)), format);
}

void TestCatalogFile::crafted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, tree);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qly"));
    QVERIFY(writeFile(path, bytes));

    CatalogTree into;
    const CatalogReadResult r = ReadCatalog(bytesOf(path), into);
    QCOMPARE(messagesOf(r), messages);
    // This holds for the rows here. A file that cannot be opened and a cancelled read also fail
    // but carry no message, so elsewhere an empty list does not mean success.
    QCOMPARE(r.ok(), messages.isEmpty());
    QCOMPARE(dumpTree(into), tree);

    // The fuzzer reads from memory: it must see the same.
    CatalogTree fromMemory;
    // The size is passed because the records are full of zero bytes, at which a view made from the
    // pointer alone would end. The view owns nothing; bytes has to outlive the call.
    const CatalogReadResult m = ReadCatalogBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())), fromMemory);
    QCOMPARE(messagesOf(m), messages);
    QCOMPARE(dumpTree(fromMemory), tree);
}

void TestCatalogFile::cannotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("missing.qly") << QString::fromLatin1(std::strerror(ENOENT));
    // On Linux a directory can be opened for reading and fails only when read, so this row expects
    // EISDIR to be reported as a file that cannot be opened, not as a bad format.
    QTest::newRow("a directory") << QStringLiteral("sub") << QString::fromLatin1(std::strerror(EISDIR));
    QTest::newRow("empty name") << QString() << QString::fromLatin1(std::strerror(ENOENT));
    QTest::newRow("unreadable") << QStringLiteral("locked.qly") << QString::fromLatin1(std::strerror(EACCES));
    // The system would stop at the zero and read "sub" in its place.
    QTest::newRow("a zero byte in the name") << QString::fromLatin1("sub\0.qly", 8) << QString::fromLatin1(std::strerror(EINVAL));
}

void TestCatalogFile::cannotOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Root would open the file in spite of its mode, and the expected EACCES would not come.
    if (name == QLatin1String("locked.qly") && ::geteuid() == 0)
        QSKIP("root reads files whatever their mode");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("locked.qly")), catalogFile(Recs{{1, "a"}})));
    QFile::setPermissions(dir.filePath(QStringLiteral("locked.qly")), {});

    CatalogTree into;
    // An empty name is passed on as an empty string. Joined to the directory it would name the
    // directory itself and give EISDIR in place of ENOENT.
    const CatalogReadResult r = ReadCatalog(name.isEmpty() ? std::string() : bytesOf(dir.filePath(name)), into);
    QCOMPARE(int(r.status), int(CatalogReadStatus::CannotOpen));
    QVERIFY(r.messages.empty()); // the caller says "Cannot open"; no format message
    QCOMPARE(QString::fromStdString(r.reason), reason);
    QCOMPARE(into.ItemCount(), 0);
}

// The reader shares a big file out to several threads by ranges of records;
// whatever the ranges and threads, it must give what it gives reading the
// same bytes alone, record after record.
void TestCatalogFile::parallelMatchesSequential_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    const int ok = int(CatalogReadStatus::Ok);

    auto named = [](std::vector<int> levels) {
        Recs r;
        for (int l : levels)
            r.push_back({l, "n" + QByteArray::number(int(r.size()))});
        return r;
    };
    // A record whose stale bytes behind each text must not show.
    auto stale = [](const Rec& r) {
        QByteArray b = catalogRecord(r);
        for (int at : {0, 259, 515})
            b.replace(at + 1 + int(b[at]), 3, "???");
        return b;
    };

    // Each round a level deeper than the one before; inside it, jumps and climbs.
    std::vector<int> jumps;
    // Within a round the depths rise and fall: for base 0 the levels 1, 4, 4, 3, 9, 9, 10, 11, 8
    // give depths 1, 2, 2, 1, 2, 2, 3, 4, 1. The next round opens with 9 after 8 and so starts one
    // step deeper. After 60 rounds the last item lies at depth 60 and the deepest at 63, well
    // below the limit of 256.
    for (int base = 0; base < 60 * 8; base += 8)
        for (int l : {1, 4, 4, 3, 9, 9, 10, 11, 8})
            jumps.push_back(base + l);
    // The largest levels a 16-bit field can hold: a jump to depth 61, a sibling there, and a climb
    // of one step back to depth 60.
    jumps.insert(jumps.end(), {65535, 65535, 65534});
    QTest::newRow("level jumps, and climbs back from them") << catalogFile(named(jumps)) << ok;

    std::vector<int> deep;
    for (int round = 0; round < 3; ++round) {
        for (int l = 1; l <= 256; ++l)
            deep.push_back(l);
        // At the bottom of the chain come two siblings, then a climb of 56 steps to depth 200 and
        // one of 199 to the top. A range that begins at any of these records has to learn its
        // parent from the records before it.
        deep.insert(deep.end(), {256, 256, 200, 1});
    }
    QTest::newRow("chains 256 deep") << catalogFile(named(deep)) << ok;

    std::vector<int> wide{1};
    // 1500 siblings under one folder spread over many ranges, so runs of children that separate
    // threads built have to be joined in order. The 700 top-level items at the end ask the same of
    // the root.
    wide.insert(wide.end(), 1500, 2);
    wide.insert(wide.end(), {3, 3, 2, 1});
    wide.insert(wide.end(), 700, 1);
    QTest::newRow("many siblings, below a folder and at the top") << catalogFile(named(wide)) << ok;

    {
        std::vector<int> levels;
        int depth = 0, level = 1;
        // The seed is fixed and the generator's sequence is laid down by the standard, so each run
        // tests the same levels and a failure can be repeated.
        std::mt19937 rng(7);
        for (int k = 0; k < 3000; ++k) {
            const unsigned roll = rng() % 10;
            if (k == 0 || roll < 3) {
                // The level rises by 1 to 3 while the depth rises by one. Tracking both keeps the
                // file valid: levels drift away from depths, but the climbs below are drawn from
                // the depth.
                level = k == 0 ? 1 : level + 1 + int(rng() % 3);
                depth = k == 0 ? 1 : std::min(depth + 1, 256);
            } else if (roll < 6 && depth > 1) {
                // A climb of at most depth steps ends at the root in the worst case, which the
                // reader takes as a top-level item. That is why the depth below is held at 1 or
                // more and the level at 0 or more.
                const int up = 1 + int(rng() % unsigned(depth));
                level = std::max(level - up, 0);
                depth = std::max(depth - up, 1);
            }
            if (depth == 256)
                level = depth = 1;
            levels.push_back(level);
        }
        QTest::newRow("random levels") << catalogFile(named(levels)) << ok;
    }

    {
        QByteArray b = catalogHeader(900);
        for (int k = 0; k < 900; ++k) {
            const QByteArray text = k % 3 == 0 ? Long255 : k % 3 == 1 ? QByteArray() : Umlauts + "\xe9\x80";
            // Levels alternate between 1 and 2, the first text runs through full, empty and not
            // valid as UTF-8, and every fifth record carries a 7. Long and empty texts thus meet
            // at range borders in many combinations.
            b += stale({1 + k % 2, text, k % 5 == 0 ? 7 : k % 2, text, k % 4 ? text : QByteArray()});
        }
        QTest::newRow("odd texts, stale bytes, IsFile 7") << b << ok;
    }

    std::vector<int> late(2000, 1);
    // Levels 2, 3 and 9 lead to depths 2, 3 and 4, and the 1 that follows climbs eight steps from
    // depth 4. The fault lies behind more than 2000 good records, so with small ranges other
    // threads may have finished theirs by then.
    late.insert(late.end(), {2, 3, 9});
    late.insert(late.end(), 600, 1);
    QTest::newRow("refused far into the file: a climb above the root") << catalogFile(named(late)) << int(CatalogReadStatus::BadLevel);
    std::vector<int> tooDeep(1000, 1);
    for (int l = 1; l <= 257; ++l)
        tooDeep.push_back(l);
    tooDeep.insert(tooDeep.end(), 500, 1);
    QTest::newRow("refused far into the file: 257 levels") << catalogFile(named(tooDeep)) << int(CatalogReadStatus::TooDeep);
    // Refused within one range: the check must not run over it a second time,
    // when its levels have already become depths (it then saw 257 levels).
    std::vector<int> jumpThenClimb;
    for (int l = 1; l <= 212; ++l)
        jumpThenClimb.push_back(l);
    // The jump puts this item at depth 213, and 214 after it climbs 65278 steps: BadLevel. Were
    // the levels already replaced by depths, the 65492 would read as 213, the rest would go on as
    // a plain chain up to 257, and the file would be refused as TooDeep instead.
    jumpThenClimb.push_back(65492);
    for (int l = 214; l <= 257; ++l)
        jumpThenClimb.push_back(l);
    QTest::newRow("a climb above the root after a jump, deep in a chain") << catalogFile(named(jumpThenClimb))
                                                                           << int(CatalogReadStatus::BadLevel);
    // The size matches the count of 3001 exactly, so the file passes the length check and is
    // refused for the level 0 of its first record.
    QTest::newRow("refused at once, in a long file") << catalogHeader(3001) + catalogRecord({0, "a"}) + QByteArray(771 * 3000, '\0') << int(CatalogReadStatus::BadLevel);
}

void TestCatalogFile::parallelMatchesSequential()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qly"));
    QVERIFY(writeFile(path, bytes));

    CatalogTree alone;
    // One thread and a range larger than any of these files give the plain sequential reading that
    // the shared ones are measured against.
    const CatalogReadResult expected = ReadCatalogBytes(view, alone, {1, 1 << 20});
    QCOMPARE(int(expected.status), status);
    const QStringList expectedTree = dumpTree(alone);
    QVERIFY(indexesAgree(alone));

    struct Plan {
        unsigned threads;
        std::int32_t range;
    };
    // A range of 1 puts a border between any two records; 7 and 511 put borders at places
    // unrelated to the patterns in the data; 1000 leaves the shorter files in a single range.
    for (const Plan plan : {Plan{4, 1}, Plan{3, 7}, Plan{8, 64}, Plan{2, 511}, Plan{5, 1000}, Plan{0, 0}}) {
        for (const bool fromFile : {false, true}) {
            const QByteArray what = QByteArray::number(plan.threads) + " threads, ranges of " +
                                    QByteArray::number(plan.range) + (fromFile ? ", from the file" : ", from memory");
            CatalogTree shared;
            const CatalogReadResult r = fromFile ? ReadCatalog(bytesOf(path), shared, {plan.threads, plan.range})
                                                 : ReadCatalogBytes(view, shared, {plan.threads, plan.range});
            // A plain comparison with QVERIFY2 is used so that the failure names the threads,
            // range and source, which QCOMPARE would not show.
            QVERIFY2(r.status == expected.status, what.constData());
            QVERIFY2(messagesOf(r) == messagesOf(expected), what.constData());
            QVERIFY2(dumpTree(shared) == expectedTree, what.constData());
            QVERIFY2(indexesAgree(shared), what.constData());
            if (!r.ok())
                continue;
            // A loaded tree takes changes like any other.
            const std::int32_t count = shared.ItemCount();
            // The last item in the walk gets a child, which therefore comes last as count + 1. The
            // new sibling of item 1 goes to the end of the top level, so its index is count + 2.
            // Removing item 1 then shifts the indexes of all that follow, and a loaded tree has to
            // keep up with that.
            QCOMPARE(shared.AddChild(count, "added", TNodeData{"", 1, "/a"}), count + 1);
            QCOMPARE(shared.AddSibling(1, "top", TNodeData{}), count + 2);
            shared.Remove(1);
            QVERIFY2(indexesAgree(shared), what.constData());
        }
    }
}

void TestCatalogFile::hugeCountInASmallFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.qly"));
    // The 797 bytes of header and one record are padded to 1024, while the count asks for over two
    // thousand million records. Reserving memory by the count before comparing it with the file
    // size would fail here.
    QVERIFY(writeFile(path, (catalogHeader(2147483647) + catalogRecord({1, "a"})).leftJustified(1024, '\0')));
    CatalogTree into;
    const CatalogReadResult r = ReadCatalog(bytesOf(path), into);
    QCOMPARE(int(r.status), int(CatalogReadStatus::Truncated));
    QCOMPARE(messagesOf(r), QStringList{QStringLiteral("Invalid file format.")});
}

// A 10 GB file that holds almost nothing: refused at its first bad record,
// without reading or allocating for the count its header claims.
void TestCatalogFile::sparseTenGigabytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.qly"));
    constexpr qint64 Size = 10LL * 1024 * 1024 * 1024;
    // This is the number of whole records that fit, 13926612. The header thus agrees with the size
    // of the file, and the refusal has to come from the levels.
    const qint32 count = qint32((Size - 26) / 771);
    // The level is the two-byte little-endian number at offset 256 of a record; the replacement
    // turns the 0 of the second record into 7.
    QVERIFY(writeFile(path, catalogHeader(count) + catalogRecord({1, "a"}) + catalogRecord({0, "b"}).replace(256, 2, le16(7))));
    // Levels 1, then 7 makes a child; then zero records (level 0) climb 7 levels from it: refused.
    if (::truncate(QFile::encodeName(path).constData(), Size) != 0)
        QSKIP("the file system takes no 10 GB sparse file");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // st_blocks counts units of 512 bytes. More than 64 MB in use means that the file system
    // filled the hole, and the test would then really occupy the disk.
    if (qint64(st.st_blocks) * 512 > 64 * 1024 * 1024)
        QSKIP("the file system does not keep the file sparse");
    CatalogTree into;
    const CatalogReadResult r = ReadCatalog(bytesOf(path), into);
    QCOMPARE(int(r.status), int(CatalogReadStatus::BadLevel));
    QCOMPARE(into.ItemCount(), 0);
}

void TestCatalogFile::sizeCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize"); // 0: as written
    QTest::addColumn<qint64>("items");      // what the check counts on
    QTest::addColumn<bool>("fits");
    const QByteArray one = catalogRecord({1, "a"});
    QTest::newRow("a small catalog") << catalogHeader(3) + one + one + one << qint64(0) << qint64(3) << true;
    // A single record is written and the file extended with zeros to the size that 4096 records
    // need. The check goes by header and file size and does not look into the records. Its limit
    // is inclusive: a need equal to the available memory still fits.
    QTest::newRow("as many items as fit") << catalogHeader(4096) + one << qint64(26 + 4096LL * 771) << qint64(4096) << true;
    QTest::newRow("one item more than fits") << catalogHeader(4097) + one << qint64(26 + 4097LL * 771) << qint64(4097) << false;
    // 2147483647 records take about 1542 GB, so a sparse file of 1700 GB truly holds as many as it
    // claims. The refusal is for memory, not for a short file.
    QTest::newRow("the largest count") << catalogHeader(2147483647) + one << qint64(1700LL << 30) << qint64(2147483647) << false;
    // Left to the reader, which refuses them without allocating.
    QTest::newRow("more items claimed than held") << catalogHeader(2147483647) + one << qint64(0) << qint64(0) << true;
    QTest::newRow("not a catalog") << QByteArray(4096, 'x') << qint64(1700LL << 30) << qint64(0) << true;
    QTest::newRow("count 0") << catalogHeader(0) << qint64(0) << qint64(0) << true;
}

void TestCatalogFile::sizeCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(qint64, items);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.qly"));
    QVERIFY(writeFile(path, bytes));
    if (sparseSize && ::truncate(QFile::encodeName(path).constData(), sparseSize) != 0)
        QSKIP("the file system takes no sparse file that large");
    // Room for 4096 items of 256 bytes.
    AvailableMemoryFault = [] { return std::optional<std::uint64_t>(4096 * CatalogBytesPerItem); };
    const CatalogSizeCheck check = CheckCatalogSize(bytesOf(path));
    // Reset before the comparisons, because a failing one leaves the function at once, and init
    // and cleanup clear only ReplaceFault.
    AvailableMemoryFault = {};
    QCOMPARE(check.items, items);
    QCOMPARE(check.fits, fits);
    QCOMPARE(check.need, std::uint64_t(items) * CatalogBytesPerItem);
    if (items)
        QCOMPARE(check.available, 4096 * CatalogBytesPerItem);
}

// The address-space limit counts beside the system's available memory: in a
// child process, so that the limit binds nothing else.
void TestCatalogFile::addressSpaceLimit()
{
    const std::optional<std::uint64_t> free = AvailableMemory();
    QVERIFY(free && *free > 0);
    int pipe[2];
    QCOMPARE(::pipe(pipe), 0);
    // The child gets a copy of the address space, lowers the limit for itself alone and sends back
    // one number. It uses no QtTest macros, whose results would stay in its own copy.
    const pid_t child = ::fork();
    if (child == 0) {
        std::uint64_t size = 0;
        if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            // VmSize is given in kilobytes, hence the factor 1024.
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "VmSize: %lu", &size) == 1)
                    size *= 1024;
            std::fclose(f);
        }
        // The soft limit leaves 64 MB above what the child has mapped already. AvailableMemory has
        // to subtract the present use, or it would report far more than those 64 MB.
        const struct rlimit limit {size + (64 << 20), RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &limit);
        const std::uint64_t got = AvailableMemory().value_or(0);
        [[maybe_unused]] auto n = ::write(pipe[1], &got, sizeof got);
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::uint64_t got = 0;
    // The parent has closed its own writing end by now. If the child dies before writing, the read
    // therefore returns 0 and the test fails instead of waiting for ever.
    QCOMPARE(::read(pipe[0], &got, sizeof got), ssize_t(sizeof got));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    // 0 is what the child sends when AvailableMemory has no value, so it counts as a failure here.
    QVERIFY2(got > 0 && got <= (64u << 20), qPrintable(QString::number(got)));
}

void TestCatalogFile::stamps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.qly"));
    QByteArray bytes(3 << 20, 'a'); // beyond what is read whole
    QVERIFY(writeFile(path, bytes));
    const FileStamp first = StampFile(bytesOf(path));
    QVERIFY(first.exists);
    QCOMPARE(first.size, std::uint64_t(bytes.size()));
    QCOMPARE(StampFile(bytesOf(path)), first);
    // A byte in the last block, in place, with the time put back.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // One byte is overwritten in place, so size and inode stay the same; with the time put back
    // below, the checksum alone can tell the two states apart.
    f.seek(bytes.size() - 1);
    f.write("b");
    // Closing writes out the buffer. If that happened after utimensat, it would set a new
    // modification time again.
    f.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    const FileStamp second = StampFile(bytesOf(path));
    QCOMPARE(second.modifiedNs, first.modifiedNs);
    QVERIFY(second.checksum != first.checksum);
    QVERIFY(!StampFile(bytesOf(dir.filePath(QStringLiteral("missing.qly")))).exists);
    QVERIFY(!StampFile(bytesOf(dir.path())).exists);
}

// A read or a write on a worker counts how far it got, and stops when cancelled.
void TestCatalogFile::followedAndCancelled()
{
    QTemporaryDir dir;
    const std::string path = bytesOf(dir.filePath(QStringLiteral("c.qly")));
    CatalogTree tree;
    for (int i = 0; i < 5000; ++i)
        tree.AddChild(0, "item", TNodeData{});
    const QByteArray written = QByteArray::fromStdString(EncodeCatalog(tree));
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    QVERIFY(WriteCatalog(tree, path, {}, WorkControl{&cancel, &done}).ok());
    // A write counts bytes in done and a read counts items, as the 5000 below shows; a progress
    // display needs a different total for each.
    QCOMPARE(done.load(), std::int64_t(written.size()));
    done = 0;
    CatalogTree read;
    // Naming the control member leaves threads and range at their defaults, so this is the
    // ordinary shared reading.
    QVERIFY(ReadCatalog(path, read, CatalogReadPlan{.control = WorkControl{&cancel, &done}}).ok());
    QCOMPARE(done.load(), std::int64_t(5000));
    QCOMPARE(read.ItemCount(), 5000);

    cancel = true;
    const CatalogReadResult r = ReadCatalog(path, read, CatalogReadPlan{.control = WorkControl{&cancel, &done}});
    QCOMPARE(int(r.status), int(CatalogReadStatus::Cancelled));
    QVERIFY(r.messages.empty());
    // The tree held 5000 items from the read before. A cancelled read leaves it empty rather than
    // with the old content or a part of the new.
    QCOMPARE(read.ItemCount(), 0);
    // With one item more, a write that went through in spite of the flag would change the file and
    // show in the comparison below.
    tree.AddChild(0, "one more", TNodeData{});
    const CatalogWriteResult w = WriteCatalog(tree, path, {}, WorkControl{&cancel, &done});
    QCOMPARE(w.error, ECANCELED);
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), written); // the old file, whole
    // Hidden files are listed too, since a temporary file may have a name that begins with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c.qly")});
}

void TestCatalogFile::writeFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("step");   // -1: no injected fault
    // Writes are numbered from 0, so 2 means the third block. The steps that are not writes are
    // matched with 0.
    QTest::addColumn<int>("atWrite");
    QTest::addColumn<int>("injected");
    QTest::addColumn<int>("expected");

    const int none = -1;
    QTest::newRow("no such directory") << QStringLiteral("nodir/c.qly") << none << 0 << 0 << ENOENT;
    QTest::newRow("a name that is a directory") << QStringLiteral("sub") << none << 0 << 0 << EISDIR;
    QTest::newRow("empty name") << QString() << none << 0 << 0 << ENOENT;
    // The length of 10 carries the zero byte and what follows into the QString. Cut at the zero,
    // the name would be the existing c.qly, and the write would replace it.
    QTest::newRow("a zero byte in the name") << QString::fromLatin1("c.qly\0.new", 10) << none << 0 << 0 << EINVAL;
    // Renaming over a file asks for write permission in its directory, not on the file. The
    // refusal therefore has to come from a look at the target itself.
    QTest::newRow("read-only target") << QStringLiteral("ro.qly") << none << 0 << 0 << EACCES;
    QTest::newRow("directory without write permission") << QStringLiteral("rodir/c.qly") << none << 0 << 0 << EACCES;
    QTest::newRow("no write permission (injected)")
        << QStringLiteral("c.qly") << int(ReplaceStep::CreateTemporary) << 0 << EACCES << EACCES;
    QTest::newRow("full disk on the first write") << QStringLiteral("c.qly") << int(ReplaceStep::Write) << 0 << ENOSPC << ENOSPC;
    QTest::newRow("full disk on a later block") << QStringLiteral("c.qly") << int(ReplaceStep::Write) << 2 << ENOSPC << ENOSPC;
    QTest::newRow("sync fails") << QStringLiteral("c.qly") << int(ReplaceStep::Sync) << 0 << EIO << EIO;
    QTest::newRow("rename fails") << QStringLiteral("c.qly") << int(ReplaceStep::Rename) << 0 << EXDEV << EXDEV;
    // injected -1: an exception, which goes on to the caller's error box.
    QTest::newRow("out of memory half-way") << QStringLiteral("c.qly") << int(ReplaceStep::Write) << 1 << -1 << ENOMEM;
}

void TestCatalogFile::writeFaults()
{
    QFETCH(QString, name);
    QFETCH(int, step);
    QFETCH(int, atWrite);
    QFETCH(int, injected);
    QFETCH(int, expected);
    if (name.startsWith(QLatin1String("rodir/")) && ::geteuid() == 0)
        QSKIP("root writes into any directory; the injected row stands for it");

    QTemporaryDir dir;
    QDir d(dir.path());
    QVERIFY(d.mkdir(QStringLiteral("sub")) && d.mkdir(QStringLiteral("rodir")));
    const QByteArray previous = catalogFile(Recs{{1, "previous"}});
    for (const char* f : {"c.qly", "ro.qly", "rodir/c.qly"})
        QVERIFY(writeFile(dir.filePath(QLatin1String(f)), previous));
    QFile::setPermissions(dir.filePath(QStringLiteral("ro.qly")), QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(dir.filePath(QStringLiteral("rodir")), QFile::ReadOwner | QFile::ExeOwner);

    // Enough items for several blocks.
    CatalogTree tree;
    // 5000 records make 3855026 bytes. The row that fails at the third write needs at least three
    // blocks; with fewer the fault would not strike, and the write would succeed and fail the
    // test.
    for (int i = 0; i < 5000; ++i)
        tree.AddChild(0, "item " + std::to_string(i), TNodeData{"d", 0, ""});
    if (step >= 0)
        ReplaceFault = [=](const ReplaceFaultPoint& at) {
            const int err = int(at.step) == step && at.writeNumber == atWrite ? injected : 0;
            if (err < 0)
                throw std::bad_alloc();
            return err;
        };

    CatalogWriteResult w;
    try {
        w = WriteCatalog(tree, name.isEmpty() ? std::string() : bytesOf(dir.filePath(name)));
    } catch (const std::bad_alloc&) {
        // The exception is turned into a result here so that this row can go through the same
        // checks: whichever way the write ends, the old files stay whole and no temporary file
        // remains.
        w = ReplaceResult::failure(ENOMEM);
    }
    QVERIFY(!w.ok());
    QCOMPARE(QString::fromStdString(w.reason), QString::fromLatin1(std::strerror(expected)));
    // All three files are compared in each row, not just the target, so a write that strayed to a
    // neighbour would be seen.
    for (const char* f : {"c.qly", "ro.qly", "rodir/c.qly"})
        QCOMPARE(readAll(dir.filePath(QLatin1String(f))), previous);
    // QTemporaryDir has to delete the file in this directory when it goes out of scope, which
    // needs write permission here.
    QFile::setPermissions(dir.filePath(QStringLiteral("rodir")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList expectedEntries{QStringLiteral("c.qly"), QStringLiteral("ro.qly"), QStringLiteral("rodir"), QStringLiteral("sub")};
    QCOMPARE(entries(dir.path()), expectedEntries);
    QCOMPARE(entries(dir.filePath(QStringLiteral("rodir"))), QStringList{QStringLiteral("c.qly")});
    QVERIFY(entries(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

void TestCatalogFile::writeKeepsModeAndLinks()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.qly"));
    const QString link = dir.filePath(QStringLiteral("link.qly"));
    QVERIFY(writeFile(real, "old"));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(real, link));

    CatalogTree tree;
    buildTree(tree, Recs{{1, "new"}});
    // The write goes through the link. A rename onto the name link.qly itself would put a plain
    // file in its place and leave real.qly with the old content, which the next two checks would
    // show.
    QVERIFY(WriteCatalog(tree, bytesOf(link)).ok());
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(readAll(real), catalogFile(Recs{{1, "new"}}));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask takes the permission bits along with setuid, setgid and sticky, and leaves out the
    // file type that st_mode also holds.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    // A link, relative, to a file not made yet: the file is made, the link stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString dangling = dir.filePath(QStringLiteral("ahead.qly"));
    // The target is relative to the directory of the link, not to the working directory of the
    // test, so the writer has to resolve it from there before it creates the file.
    QCOMPARE(::symlink("sub/later.qly", QFile::encodeName(dangling).constData()), 0);
    QVERIFY(WriteCatalog(tree, bytesOf(dangling)).ok());
    QCOMPARE(QFileInfo(dangling).symLinkTarget(), dir.filePath(QStringLiteral("sub/later.qly")));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("sub/later.qly"))), catalogFile(Recs{{1, "new"}}));
}

// This main sets up a QCoreApplication, so the tests run without a display. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCatalogFile)
#include "tst_catalogfile.moc"
