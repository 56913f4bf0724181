// The recent catalogs as bytes, the reopening's choice of a whole name behind
// the options file's cut one, and the paths the command line makes.
#include "settings/RecentList.h"

#include <QtTest>

namespace {
// Checks the list of recently opened catalogs and the path functions beside it. An entry pairs a
// name with the directory it was given in, and two entries with the same full path are one file.
// The tests add entries, turn a list into bytes and back, feed it damaged bytes, and ask which
// entry a remembered name and directory stand for. Names are handled as bytes, since a file name
// need not be UTF-8.
RecentEntry entry(const char* file, const char* dir = "/home/u") { return {file, dir}; }
// Keeps zero bytes and bytes that are not UTF-8, since the length comes from the string and
// nothing is decoded; comparing through QString could hide a changed byte.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
QStringList paths(const RecentList& list)
{
    QStringList out;
    for (const RecentEntry& e : list.entries())
        out << QString::fromStdString(e.fullPath());
    return out;
}
} // namespace

class TestRecentList : public QObject {
    Q_OBJECT
private slots:
    void newestFirstWithoutRepeats();
    void bytesRoundTrip();
    void damagedFileReadsWhatItCan_data();
    void damagedFileReadsWhatItCan();
    void reopenEntry_data();
    void reopenEntry();
    void absolutePaths_data();
    void absolutePaths();
    void currentFileFor_data();
    void currentFileFor();
};

void TestRecentList::newestFirstWithoutRepeats()
{
    RecentList list;
    // Nine distinct names overfill the list by one: c1 drops off the end and c9 to c2 remain,
    // newest first.
    for (int i = 1; i <= 9; ++i)
        list.add(entry(("c" + std::to_string(i) + ".qly").c_str()));
    QCOMPARE(list.entries().size(), RecentList::Max);
    QCOMPARE(paths(list).front(), QStringLiteral("/home/u/c9.qly"));
    QCOMPARE(paths(list).back(), QStringLiteral("/home/u/c2.qly"));

    // The same file by its bare name and by its path is one entry, kept as last named.
    list.add(entry("/home/u/c5.qly", "/tmp"));
    QCOMPARE(list.entries().size(), RecentList::Max);
    QCOMPARE(list.entries().front(), entry("/home/u/c5.qly", "/tmp"));
    QCOMPARE(paths(list).count(QStringLiteral("/home/u/c5.qly")), 1);

    QVERIFY(list.remove("/home/u/c9.qly"));
    QVERIFY(!list.remove("/home/u/c9.qly"));
    QCOMPARE(list.entries().size(), RecentList::Max - 1);
    list.clear();
    QVERIFY(list.entries().empty());
}

void TestRecentList::bytesRoundTrip()
{
    RecentList list;
    // Any byte a name may hold: not UTF-8, a line break, an ampersand.
    list.add(entry("caf\xe9.qly", "/home/u/Windows \xe0"));
    // A line break inside a name survives because zero bytes, not newlines, end the fields after
    // the header line.
    list.add(entry("/srv/a\nb & c.qly", "/"));
    list.add(entry("sub/x.qly", "/home/u/"));
    const std::string stored = list.serialize();
    QCOMPARE(RecentList::parse(stored).entries(), list.entries());
    QVERIFY(bytes(stored).startsWith("Quillery recent catalogs 1\n"));
    // The last added entry is in front, and its directory's trailing slash is not doubled when the
    // name is joined on.
    QCOMPARE(QString::fromStdString(list.entries().front().fullPath()), QStringLiteral("/home/u/sub/x.qly"));
}

void TestRecentList::damagedFileReadsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("want");
    const QByteArray h = "Quillery recent catalogs 1\n";
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // The lengths are given because the literals hold zero bytes, at which a QByteArray made from
    // a bare pointer would stop. A header with another number yields no entries, however whole the
    // rest is.
    QTest::newRow("other header") << QByteArray("Quillery recent catalogs 2\na.qly\0/d\0", 37) << QStringList{};
    // The 17 bytes end without the zero that should close the second directory, so b.qly is
    // dropped and the finished a.qly stays.
    QTest::newRow("cut in an entry") << h + QByteArray("a.qly\0/d\0b.qly\0/d", 17) << QStringList{"/d/a.qly"};
    // A bad entry is skipped by itself: its two fields are consumed and reading goes on with
    // b.qly.
    QTest::newRow("relative directory") << h + QByteArray("a.qly\0d\0b.qly\0/d\0", 17) << QStringList{"/d/b.qly"};
    QTest::newRow("no name") << h + QByteArray("\0/d\0b.qly\0/d\0", 13) << QStringList{"/d/b.qly"};
    // The second name is absolute, so /e plays no part and both entries mean /d/a.qly; one is
    // kept.
    QTest::newRow("repeated") << h + QByteArray("a.qly\0/d\0/d/a.qly\0/e\0", 21) << QStringList{"/d/a.qly"};
    QByteArray many = h;
    for (int i = 0; i < 12; ++i)
        many += QByteArray::number(i) + QByteArray(".qly\0/d\0", 8);
    QTest::newRow("more than 8") << many
                                 << QStringList{"/d/0.qly", "/d/1.qly", "/d/2.qly", "/d/3.qly", "/d/4.qly", "/d/5.qly",
                                                "/d/6.qly", "/d/7.qly"};
}

void TestRecentList::damagedFileReadsWhatItCan()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, want);
    QCOMPARE(paths(RecentList::parse(std::string_view(stored.constData(), std::size_t(stored.size())))), want);
}

void TestRecentList::reopenEntry_data()
{
    QTest::addColumn<QByteArray>("lastFile");
    QTest::addColumn<QByteArray>("workDir");
    QTest::addColumn<QByteArray>("want"); // the full path reopened, empty for none
    // The 13 bytes of holiday-photo are matched as the start of a longer name; the directory then
    // picks the entry in /home/u over the one in /srv.
    QTest::newRow("long name") << QByteArray("holiday-photo") << QByteArray("/home/u") << QByteArray("/home/u/holiday-photos.qly");
    QTest::newRow("newest of two") << QByteArray("holiday-photo") << QByteArray("/srv") << QByteArray("/srv/holiday-photos-2025.qly");
    QTest::newRow("short name") << QByteArray("notes.qly") << QByteArray("/home/u") << QByteArray("/home/u/notes.qly");
    QTest::newRow("other directory") << QByteArray("notes.qly") << QByteArray("/srv") << QByteArray();
    // The cut falls between characters: these 11 bytes are followed by a three-byte one that would
    // make 14, more than the 13 of the other cut names. The 11 bytes of holiday-pho below have a
    // one-byte character next, so they are no cut name and match nothing.
    QTest::newRow("cut accent") << QByteArray("caf\xc3\xa9-caf\xc3\xa9") << QByteArray("/home/u")
                                << QByteArray("/home/u/caf\xc3\xa9-caf\xc3\xa9\xe2\x82\xac.qly");
    QTest::newRow("no such entry") << QByteArray("holiday-pho") << QByteArray("/home/u") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray("/home/u") << QByteArray();
}

void TestRecentList::reopenEntry()
{
    QFETCH(QByteArray, lastFile);
    QFETCH(QByteArray, workDir);
    QFETCH(QByteArray, want);
    RecentList list;
    list.add(entry("notes.qly"));
    list.add(entry("holiday-photos.qly", "/srv"));
    list.add(entry("holiday-photos.qly"));
    list.add(entry("caf\xc3\xa9-caf\xc3\xa9\xe2\x82\xac.qly"));
    list.add(entry("holiday-photos-2025.qly", "/srv"));
    const RecentEntry* e = list.reopenEntry(lastFile.toStdString(), workDir.toStdString());
    QCOMPARE(e ? bytes(e->fullPath()) : QByteArray(), want);
}

void TestRecentList::absolutePaths_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("workDir");
    QTest::addColumn<QByteArray>("want");
    QTest::newRow("bare") << QByteArray("notes.qly") << QByteArray("/home/u") << QByteArray("/home/u/notes.qly");
    QTest::newRow("dot and doubled") << QByteArray("./sub//x.qly") << QByteArray("/home/u/") << QByteArray("/home/u/sub/x.qly");
    // Folding .. away in the text could name another file where a directory is a symbolic link.
    QTest::newRow("dot-dot kept") << QByteArray("../x.qly") << QByteArray("/home/u") << QByteArray("/home/u/../x.qly");
    QTest::newRow("absolute") << QByteArray("/srv/x.qly") << QByteArray("/home/u") << QByteArray("/srv/x.qly");
    QTest::newRow("root directory") << QByteArray("x.qly") << QByteArray("/") << QByteArray("/x.qly");
    QTest::newRow("bytes kept") << QByteArray("caf\xe9 a&b.qly") << QByteArray("/d") << QByteArray("/d/caf\xe9 a&b.qly");
}

void TestRecentList::absolutePaths()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, workDir);
    QFETCH(QByteArray, want);
    QCOMPARE(bytes(absolutePath(path.toStdString(), workDir.toStdString())), want);
}

void TestRecentList::currentFileFor_data()
{
    QTest::addColumn<QByteArray>("absolute");
    QTest::addColumn<QByteArray>("workDir");
    QTest::addColumn<QByteArray>("want");
    QTest::newRow("in the directory") << QByteArray("/home/u/notes.qly") << QByteArray("/home/u") << QByteArray("notes.qly");
    QTest::newRow("trailing slash") << QByteArray("/home/u/notes.qly") << QByteArray("/home/u/") << QByteArray("notes.qly");
    // Only a file directly in the directory is shortened to its bare name; one in a subdirectory
    // keeps its whole path.
    QTest::newRow("below it") << QByteArray("/home/u/sub/notes.qly") << QByteArray("/home/u") << QByteArray("/home/u/sub/notes.qly");
    QTest::newRow("elsewhere") << QByteArray("/srv/notes.qly") << QByteArray("/home/u") << QByteArray("/srv/notes.qly");
    QTest::newRow("root") << QByteArray("/notes.qly") << QByteArray("/") << QByteArray("notes.qly");
}

void TestRecentList::currentFileFor()
{
    QFETCH(QByteArray, absolute);
    QFETCH(QByteArray, workDir);
    QFETCH(QByteArray, want);
    // The leading :: is needed: inside the class the plain name finds the test slot, which takes
    // no arguments.
    QCOMPARE(bytes(::currentFileFor(absolute.toStdString(), workDir.toStdString())), want);
}

QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
