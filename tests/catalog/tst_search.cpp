// Search: folding of texts as shown, the snapshot's records, matching words,
// and the spans a view highlights.
#include "catalog/SearchSnapshot.h"
#include "catalog/TextFold.h"

#include <QtTest>

#include <string>
#include <vector>

// Checks how texts are folded, how a chunk of records is searched and which spans of a shown text
// get highlighted. Qt Test runs a slot once for each row of the _data slot named after it, and the
// slot fetches that row's columns by name; the two slots without a table run once. Stored bytes
// and typed text both end up folded, so matching rows compare them through SearchQuery::Parse and
// SearchChunkFor, while span rows go through MatchSpans. Slots share no state.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void folding_data();
    void folding();
    void invalidUtf8IsWindows1252();
    void matching_data();
    void matching();
    void hitsInOrderAndCancel();
    void spans_data();
    void spans();
};

void TestSearch::folding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("ascii case") << QByteArray("ReSuMe.TXT") << QByteArray("resume.txt");
    QTest::newRow("utf8 accents") << QByteArray("R\xC3\xA9sum\xC3\xA9") << QByteArray("resume");
    // The literal is split before the last A because a hex escape takes in every hex digit after
    // it: unsplit, \x87A would be one escape, too large for a char.
    QTest::newRow("utf8 capitals with accents") << QByteArray("\xC3\x89L\xC3\x88" "VE \xC3\x87" "A") << QByteArray("eleve ca");
    QTest::newRow("cp1252 accents") << QByteArray("R\xE9sum\xE9") << QByteArray("resume");
    // A continuation byte with no lead byte before it is not UTF-8, so the text is read as
    // Windows-1252, where 8A, 9E and 9F are S and z with caron and Y with diaeresis.
    QTest::newRow("cp1252 high range") << QByteArray("\x8A" "koda \x9E" "ena \x9F") << QByteArray("skoda zena y");
    // One letter may fold to two, so positions in the folded text need not be positions in the
    // source; spans_data has the matching case.
    QTest::newRow("two letters") << QByteArray("Stra\xC3\x9F" "e \xC3\x86on \xC5\x92uvre \xC3\x9Eor") << QByteArray("strasse aeon oeuvre thor");
    QTest::newRow("latin extended-a") << QByteArray("\xC5\x81\xC3\xB3" "d\xC5\xBA \xC4\x8C" "e\xC5\xA1ka") << QByteArray("lodz ceska");
    QTest::newRow("romanian comma below") << QByteArray("\xC8\x98" "coal\xC4\x83 \xC8\x9A" "ar\xC4\x83") << QByteArray("scoala tara");
    // The e followed by U+0301 and the single letter U+00E9 fold alike, so either spelling finds
    // the other.
    QTest::newRow("combining mark dropped") << QByteArray("e\xCC\x81t\xC3\xA9") << QByteArray("ete");
    QTest::newRow("greek") << QByteArray("\xCE\x86\xCE\xA1\xCE\x97\xCE\xA3 \xCF\x82") << QByteArray("\xCE\xB1\xCF\x81\xCE\xB7\xCF\x83 \xCF\x83");
    QTest::newRow("cyrillic") << QByteArray("\xD0\x81\xD0\x96 \xD0\x84") << QByteArray("\xD0\xB5\xD0\xB6 \xD1\x94");
    QTest::newRow("quotes and dashes") << QByteArray("\xE2\x80\x9CIt\xE2\x80\x99s\xE2\x80\x9D \xE2\x80\x93 ok") << QByteArray("\"it's\" - ok");
    // A newline must not survive folding, as it separates the fields of a record.
    QTest::newRow("controls become spaces") << QByteArray("a\tb\nc\x7F" "d") << QByteArray("a b c d");
    QTest::newRow("others kept") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80") << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSearch::folding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, folded);
    QCOMPARE(QByteArray::fromStdString(Folded(bytes.toStdString())), folded);
}

void TestSearch::invalidUtf8IsWindows1252()
{
    // Overlong forms and surrogates are not UTF-8: the bytes are Windows-1252 letters.
    QVERIFY(!IsValidUtf8("\xC0\xA9"));
    QVERIFY(!IsValidUtf8("\xED\xA0\x80"));
    QVERIFY(!IsValidUtf8("\xC3"));
    QVERIFY(IsValidUtf8("\xC3\xA9"));
    QCOMPARE(Folded("\xC0\xA9"), std::string("a\xC2\xA9"));
    QCOMPARE(Cp1252CodePoint(0x80), char32_t(0x20AC));
    QCOMPARE(Cp1252CodePoint(0x81), char32_t(0x81));
    QCOMPARE(Cp1252CodePoint(0xE9), char32_t(0xE9));
}

void TestSearch::matching_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("descr");
    QTest::addColumn<QByteArray>("path");
    // A plain literal streamed into a row is stored as a QString, so the column has that type.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("name, other case") << QByteArray("Letters") << QByteArray() << QByteArray() << "LETT" << true;
    QTest::newRow("accent-free finds accented") << QByteArray("R\xC3\xA9sum\xC3\xA9 2004") << QByteArray() << QByteArray() << "resume" << true;
    QTest::newRow("accented finds accent-free") << QByteArray("Resume") << QByteArray() << QByteArray() << "R\u00e9sum\u00e9" << true;
    QTest::newRow("cp1252 description") << QByteArray("x") << QByteArray("Caf\xE9 cr\xE8me") << QByteArray() << "cafe creme" << true;
    QTest::newRow("path of a file") << QByteArray("a") << QByteArray() << QByteArray("/home/ann/Taxes/2004.pdf") << "taxes/2004" << true;
    QTest::newRow("several words, all present") << QByteArray("Holiday") << QByteArray("photos of Rome") << QByteArray() << "rome holiday" << true;
    QTest::newRow("several words, one missing") << QByteArray("Holiday") << QByteArray("photos of Rome") << QByteArray() << "rome paris" << false;
    QTest::newRow("words in any field") << QByteArray("Taxes") << QByteArray("scanned") << QByteArray("/srv/2004.pdf") << "2004 scanned taxes" << true;
    // Joined without a separator the fields would read "abcd" and contain "bc"; the newline
    // between them prevents that.
    QTest::newRow("no match across fields") << QByteArray("ab") << QByteArray("cd") << QByteArray() << "bc" << false;
    QTest::newRow("spaces around words") << QByteArray("Letters") << QByteArray() << QByteArray() << "  lett   " << true;
    QTest::newRow("empty text matches nothing") << QByteArray("Letters") << QByteArray() << QByteArray() << "" << false;
    // The name holds a space, so a query that kept spaces as a word would match here.
    QTest::newRow("only spaces match nothing") << QByteArray("a b") << QByteArray() << QByteArray() << "   " << false;
    QTest::newRow("absent") << QByteArray("Letters") << QByteArray("old") << QByteArray() << "new" << false;
}

void TestSearch::matching()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, descr);
    QFETCH(QByteArray, path);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // The tested record stands between two that match no row's words, so a hit must carry its own
    // pair, 7 and 3.
    SearchChunk chunk;
    chunk.Add(1, 0, "other", "unrelated", "");
    chunk.Add(7, 3, name.toStdString(), descr.toStdString(), path.toStdString());
    chunk.Add(2, 0, "more", "", "/x");
    std::vector<SearchHit> hits;
    // True means the scan ran to its end, not that it found something: rows without a match expect
    // it too.
    QVERIFY(SearchChunkFor(chunk, SearchQuery::Parse(typed.toStdString()), hits));
    QCOMPARE(hits.size(), matches ? 1u : 0u);
    if (matches)
        QCOMPARE(hits[0], (SearchHit{7, 3}));
}

void TestSearch::hitsInOrderAndCancel()
{
    // Enough records for several slices of the scan, one in 100 matching.
    SearchChunk chunk;
    std::vector<SearchHit> expected;
    for (std::uint64_t k = 0; k < 60000; ++k) {
        // Matches are 42, 142 and so on up to 59942, 600 in all.
        const bool match = k % 100 == 42;
        chunk.Add(k, 1, "Item " + std::to_string(k), match ? "the Needle here" : "plain hay", "/srv/data/file.txt");
        if (match)
            expected.push_back({k, 1});
    }
    std::vector<SearchHit> hits;
    QVERIFY(SearchChunkFor(chunk, SearchQuery::Parse("NEEDLE"), hits));
    QCOMPARE(hits, expected);
    QCOMPARE(chunk.Record(3), std::string_view("item 3\nplain hay\n/srv/data/file.txt"));

    // Set before the scan starts, so the outcome does not depend on timing.
    std::atomic<bool> cancel{true};
    hits.clear();
    QVERIFY(!SearchChunkFor(chunk, SearchQuery::Parse("needle"), hits, &cancel));
    QVERIFY(hits.empty());
}

// Positions count UTF-16 units of the decoded text, not bytes, and the end is exclusive.
void TestSearch::spans_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("spans"); // begin, end, begin, end...
    QTest::newRow("one word") << QByteArray("My Letters") << "lett" << QList<int>{3, 7};
    QTest::newRow("each occurrence") << QByteArray("abcabc") << "bc" << QList<int>{1, 3, 4, 6};
    // "holi" covers 0 to 4 and "liday" 2 to 7; they share "li" and come back as one span.
    QTest::newRow("overlap joined") << QByteArray("Holiday") << "holi liday" << QList<int>{0, 7};
    QTest::newRow("accented utf8") << QByteArray("R\xC3\xA9sum\xC3\xA9") << "esum" << QList<int>{1, 5};
    QTest::newRow("cp1252") << QByteArray("R\xE9sum\xE9") << "sume" << QList<int>{2, 6};
    // Both folded letters stem from the one at position 4, so the span covers that single letter.
    QTest::newRow("two letters from one") << QByteArray("Stra\xC3\x9F" "e") << "ss" << QList<int>{4, 5};
    // The first character takes four bytes but two UTF-16 units, which puts a at 2 and b at 3.
    QTest::newRow("beyond the BMP") << QByteArray("\xF0\x9F\x98\x80" "ab") << "b" << QList<int>{3, 4};
    QTest::newRow("none") << QByteArray("abc") << "x" << QList<int>{};
    QTest::newRow("empty query") << QByteArray("abc") << "" << QList<int>{};
}

void TestSearch::spans()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(QList<int>, spans);
    QList<int> got;
    for (TextSpan s : MatchSpans(bytes.toStdString(), SearchQuery::Parse(typed.toStdString()))) {
        got << s.begin << s.end;
    }
    QCOMPARE(got, spans);
}

QTEST_APPLESS_MAIN(TestSearch)
#include "tst_search.moc"
