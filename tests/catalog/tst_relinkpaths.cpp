// Where moved files went: the prefixes one located file gives, the new
// paths of many, and the folders offered and named.
#include "catalog/Relink.h"

#include <QtTest>

namespace {
// Feeds tables of paths to the relink functions and compares what they return. Each _data slot
// fills the rows that the slot of the same name then fetches, one row per run, and nothing is
// shared between runs. Prefixes and folders are written without a closing slash, so the root is
// the empty string in every table. Where a function returns an optional, the tests first compare
// whether it holds a value and look at the value only if it does. toBytes makes the strings that
// the folder tests then point their views at.
std::vector<std::string> toBytes(const QStringList& paths)
{
    std::vector<std::string> out;
    for (const QString& p : paths)
        out.push_back(p.toStdString());
    return out;
}
} // namespace

class TestRelinkPaths : public QObject {
    Q_OBJECT
private slots:
    void derivePrefixes_data();
    void derivePrefixes();
    void mapPath_data();
    void mapPath();
    void folderPrefix_data();
    void folderPrefix();
    void storablePath();
    void commonFolder_data();
    void commonFolder();
    void mostCommonFolder_data();
    void mostCommonFolder();
};

void TestRelinkPaths::derivePrefixes_data()
{
    // The columns are QByteArray because a path need not be valid UTF-8, and a trip through
    // QString could change its bytes.
    QTest::addColumn<QByteArray>("oldPath");
    QTest::addColumn<QByteArray>("newPath");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // Compared from the end, the folders agree on 2019 and Photos and differ at a and usb2, so
    // what stands before Photos on each side is the pair.
    QTest::newRow("disk moved") << QByteArray("/home/a/Photos/2019/x.jpg") << QByteArray("/media/usb2/Photos/2019/x.jpg")
                                << true << QByteArray("/home/a") << QByteArray("/media/usb2");
    // The file name takes no part: x.jpg and y.jpg differ, yet Photos still matches.
    QTest::newRow("renamed as well") << QByteArray("/home/a/Photos/x.jpg") << QByteArray("/media/b/Photos/y.jpg") << true
                                     << QByteArray("/home/a") << QByteArray("/media/b");
    QTest::newRow("folder renamed") << QByteArray("/d/Old/x") << QByteArray("/d/New/x") << true << QByteArray("/d/Old")
                                    << QByteArray("/d/New");
    // Taking the shared /Photos off the new folder leaves nothing, and that empty prefix is a real
    // result, not a failure.
    QTest::newRow("up to the root") << QByteArray("/a/Photos/x") << QByteArray("/Photos/x") << true << QByteArray("/a")
                                    << QByteArray("");
    QTest::newRow("down from the root") << QByteArray("/x") << QByteArray("/mnt/x") << true << QByteArray("")
                                        << QByteArray("/mnt");
    // A name that only ends like the other is another folder.
    QTest::newRow("whole names only") << QByteArray("/m/xPhotos/x") << QByteArray("/n/Photos/x") << true
                                      << QByteArray("/m/xPhotos") << QByteArray("/n/Photos");
    // Both files are in /d, so no folder changed and there is no pair to give.
    QTest::newRow("same folder") << QByteArray("/d/a.txt") << QByteArray("/d/b.txt") << false << QByteArray()
                                 << QByteArray();
    // The old path has no forward slash and therefore no folder to start from.
    QTest::newRow("no folder") << QByteArray("C:\\old\\x") << QByteArray("/d/x") << false << QByteArray()
                               << QByteArray();
    QTest::newRow("odd bytes kept") << QByteArray("/m/\xe9t\xe9/x") << QByteArray("/n/\xe9t\xe9/x") << true
                                    << QByteArray("/m") << QByteArray("/n");
}

void TestRelinkPaths::derivePrefixes()
{
    QFETCH(QByteArray, oldPath);
    QFETCH(QByteArray, newPath);
    QFETCH(bool, found);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    const std::optional<RelinkPrefixes> p = DerivePrefixes(oldPath.toStdString(), newPath.toStdString());
    QCOMPARE(p.has_value(), found);
    if (p) {
        QCOMPARE(QByteArray::fromStdString(p->from), from);
        QCOMPARE(QByteArray::fromStdString(p->to), to);
    }
}

void TestRelinkPaths::mapPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("mapped"); // empty: not under from
    QTest::newRow("below") << QByteArray("/home/a/P/x.jpg") << QByteArray("/home/a") << QByteArray("/media/u")
                           << QByteArray("/media/u/P/x.jpg");
    // /home/ab/x begins with the characters /home/a, but the next one is b and not a slash, so the
    // match must end at a whole name.
    QTest::newRow("a longer name is not below") << QByteArray("/home/ab/x") << QByteArray("/home/a")
                                                << QByteArray("/m") << QByteArray();
    QTest::newRow("the folder itself") << QByteArray("/home/a") << QByteArray("/home/a") << QByteArray("/m")
                                       << QByteArray();
    // With an empty from, all of /x is the rest, and /mnt plus /x gives /mnt/x. The next row is
    // the same step backwards.
    QTest::newRow("from the root") << QByteArray("/x") << QByteArray("") << QByteArray("/mnt") << QByteArray("/mnt/x");
    QTest::newRow("to the root") << QByteArray("/mnt/x") << QByteArray("/mnt") << QByteArray("") << QByteArray("/x");
    QTest::newRow("elsewhere") << QByteArray("/srv/x") << QByteArray("/home") << QByteArray("/m") << QByteArray();
}

void TestRelinkPaths::mapPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, mapped);
    const std::optional<std::string> m = MapPath(path.toStdString(), from.toStdString(), to.toStdString());
    QCOMPARE(m.has_value(), !mapped.isEmpty());
    if (m)
        QCOMPARE(QByteArray::fromStdString(*m), mapped);
}

void TestRelinkPaths::folderPrefix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain") << "/media/usb" << true << "/media/usb";
    QTest::newRow("trailing slashes") << "/media/usb//" << true << "/media/usb";
    // Root and empty input share the prefix column's empty string; only valid tells them apart.
    QTest::newRow("root") << "/" << true << "";
    QTest::newRow("relative") << "media/usb" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestRelinkPaths::folderPrefix()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, prefix);
    const std::optional<std::string> p = FolderPrefix(typed.toStdString());
    QCOMPARE(p.has_value(), valid);
    if (p)
        QCOMPARE(QString::fromStdString(*p), prefix);
}

void TestRelinkPaths::storablePath()
{
    QVERIFY(StorablePath(std::string(255, 'a')));
    QVERIFY(!StorablePath(std::string(256, 'a')));
    // The length 4 is passed so that the string runs past the NUL; built from the literal alone it
    // would end at /a and test nothing.
    QVERIFY(!StorablePath(std::string("/a\0b", 4)));
}

void TestRelinkPaths::commonFolder_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("folder");
    QTest::newRow("one") << QStringList{"/m/Photos/x"} << "/m/Photos";
    QTest::newRow("siblings") << QStringList{"/m/Photos/2019/x", "/m/Photos/2020/y"} << "/m/Photos";
    // The longest shared text is /m/Pic, which is no folder, so the answer falls back to /m.
    QTest::newRow("a name that starts alike") << QStringList{"/m/Pics/x", "/m/Pictures/y"} << "/m";
    QTest::newRow("one above the other") << QStringList{"/m/a/b/x", "/m/a/y"} << "/m/a";
    QTest::newRow("only the root") << QStringList{"/a/x", "/b/y"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TestRelinkPaths::commonFolder()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, folder);
    const std::vector<std::string> bytes = toBytes(paths);
    // The views point into bytes, which therefore has to stay a named local that outlives them.
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    QCOMPARE(QString::fromStdString(CommonFolder(views)), folder);
}

void TestRelinkPaths::mostCommonFolder_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("folder");
    // /media/u holds three of the four files and its subfolder P only two; the stray file would
    // drag a folder common to all up to the root.
    QTest::newRow("a disk and a stray file")
        << QStringList{"/media/u/P/2019/a", "/media/u/P/2020/b", "/media/u/Q/c", "/home/x/d"} << "/media/u";
    QTest::newRow("all in one folder") << QStringList{"/media/u/P/a", "/media/u/P/b"} << "/media/u/P";
    QTest::newRow("never the root alone") << QStringList{"/a", "/b"} << "";
    QTest::newRow("the more") << QStringList{"/s/a", "/t/b", "/t/c"} << "/t";
}

void TestRelinkPaths::mostCommonFolder()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, folder);
    const std::vector<std::string> bytes = toBytes(paths);
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    QCOMPARE(QString::fromStdString(MostCommonFolder(views)), folder);
    // A sample of them says the same for many.
    std::vector<std::string_view> many;
    // Whole copies keep each folder's share unchanged. The last row gives 15000 paths repeating
    // every three, so a sample taken at an even stride of 15 would meet only the first of them,
    // /s/a, and answer wrongly.
    for (int k = 0; k < 5000; ++k)
        many.insert(many.end(), views.begin(), views.end());
    QCOMPARE(QString::fromStdString(MostCommonFolder(many, 1000)), folder);
}

QTEST_APPLESS_MAIN(TestRelinkPaths)
#include "tst_relinkpaths.moc"
