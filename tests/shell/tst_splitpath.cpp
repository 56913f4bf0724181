/*
 * Checks how an icon location splits into file and index, and how a path splits into name, folder
 * and extension. Each check has a table of rows and a test function that Qt Test runs once per
 * row, fetching the columns by name and comparing every field of one result. The rows share no
 * state, so one can be added or removed on its own.
 */
#include "shell/SplitPath.h"

#include <QTest>

#include <string>

// Table columns and QFETCH carry values by meta type, so std::string has to be declared as one
// before the first table uses it.
Q_DECLARE_METATYPE(std::string)

namespace {
// Comparing as QByteArray makes a failure print both values, and the bytes are taken as they are,
// with no decoding.
QByteArray bytes(const std::string& s) { return QByteArray::fromStdString(s); }
}

class TestSplitPath : public QObject {
    Q_OBJECT
private slots:
    void iconLocation_data();
    void iconLocation();
    void filePath_data();
    void filePath();
};

void TestSplitPath::iconLocation_data()
{
    QTest::addColumn<std::string>("location");
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("index");

    QTest::newRow("no comma") << std::string("shell.dll") << std::string("shell.dll") << 0;
    QTest::newRow("empty") << std::string() << std::string() << 0;
    // Text after the comma that is not a whole number gives index 0, yet the file is still cut at
    // the comma. Without a comma, as in the next row, the % stays part of the file.
    QTest::newRow("placeholder") << std::string("app.exe,%1") << std::string("app.exe") << 0;
    QTest::newRow("placeholder alone") << std::string("%1") << std::string("%1") << 0;
    QTest::newRow("blank then digit") << std::string("app.exe, 2") << std::string("app.exe") << 2;
    QTest::newRow("leading blanks") << std::string("a,   17") << std::string("a") << 17;
    QTest::newRow("plus sign") << std::string("a,+5") << std::string("a") << 5;
    QTest::newRow("minus one") << std::string("a,-1") << std::string("a") << -1;
    // The index keeps the low 16 bits, read as signed: 65538 - 65536 = 2, 32768 becomes -32768,
    // 2147483647 ends in 0xFFFF and gives -1, and -2147483647 is 0x80000001, which gives 1.
    QTest::newRow("above 16 bits") << std::string("a,65538") << std::string("a") << 2;
    QTest::newRow("wraps to negative") << std::string("a,32768") << std::string("a") << -32768;
    QTest::newRow("largest in 32 bits") << std::string("a,2147483647") << std::string("a") << -1;
    QTest::newRow("near the smallest in 32 bits") << std::string("a,-2147483647") << std::string("a") << 1;
    QTest::newRow("beyond 32 bits") << std::string("a,2147483648") << std::string("a") << 0;
    QTest::newRow("letters") << std::string("a,abc") << std::string("a") << 0;
    QTest::newRow("digits then letters") << std::string("a,3x") << std::string("a") << 0;
    QTest::newRow("trailing blank") << std::string("a,3 ") << std::string("a") << 0;
    QTest::newRow("sign alone") << std::string("a,-") << std::string("a") << 0;
    QTest::newRow("nothing after comma") << std::string("a,") << std::string("a") << 0;
    QTest::newRow("placeholder with blank") << std::string("a, %1") << std::string("a") << 0;
    QTest::newRow("second comma") << std::string("a,1,2") << std::string("a") << 0;
    QTest::newRow("comma first") << std::string(",4") << std::string() << 4;

    const std::string longFile(250, 'f');
    // Only the first 255 bytes count: 250 letters, the comma and four digits fill them, so 12345
    // is read as 1234. In the next row the cut drops the comma too.
    QTest::newRow("cut before the index") << longFile + ",12345" << longFile << 1234;
    QTest::newRow("comma beyond the cut") << std::string(300, 'g') + ",7" << std::string(255, 'g') << 0;
}

void TestSplitPath::iconLocation()
{
    QFETCH(std::string, location);
    QFETCH(std::string, file);
    QFETCH(int, index);
    const IconLocation got = SplitPath(location);
    QCOMPARE(bytes(got.file), bytes(file));
    QCOMPARE(int(got.index), index);
}

void TestSplitPath::filePath_data()
{
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("extension");

    // In each row folder and name joined give the path back, so the folder keeps its final slash.
    QTest::newRow("full path") << std::string("/home/u/notes.txt") << std::string("notes.txt")
                               << std::string("/home/u/") << std::string(".txt");
    QTest::newRow("bare name") << std::string("notes.txt") << std::string("notes.txt") << std::string()
                               << std::string(".txt");
    QTest::newRow("two dots") << std::string("/a/b.tar.gz") << std::string("b.tar.gz") << std::string("/a/")
                              << std::string(".gz");
    QTest::newRow("dot only in folder") << std::string("/a.d/readme") << std::string("readme")
                                        << std::string("/a.d/") << std::string();
    // The extension starts at the last dot of the name, even when that dot is its first or last
    // character.
    QTest::newRow("hidden file") << std::string("/h/.profile") << std::string(".profile") << std::string("/h/")
                                 << std::string(".profile");
    QTest::newRow("trailing dot") << std::string("/h/x.") << std::string("x.") << std::string("/h/")
                                  << std::string(".");
    QTest::newRow("trailing slash") << std::string("/h/dir/") << std::string() << std::string("/h/dir/")
                                    << std::string();
    QTest::newRow("root") << std::string("/") << std::string() << std::string("/") << std::string();
    QTest::newRow("backslash is a name character")
        << std::string("/w/C:\\DOCS\\A.TXT") << std::string("C:\\DOCS\\A.TXT") << std::string("/w/")
        << std::string(".TXT");
    QTest::newRow("colon is a name character") << std::string("/w/a:b.c") << std::string("a:b.c")
                                               << std::string("/w/") << std::string(".c");
    // The literals are split before the a because it is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    QTest::newRow("non-ASCII") << std::string("/d/\xc3\xa9t\xc3\xa9.\xc3\xa7" "a") << std::string("\xc3\xa9t\xc3\xa9.\xc3\xa7" "a")
                               << std::string("/d/") << std::string(".\xc3\xa7" "a");
    QTest::newRow("empty") << std::string() << std::string() << std::string() << std::string();
}

void TestSplitPath::filePath()
{
    QFETCH(std::string, path);
    QFETCH(std::string, name);
    QFETCH(std::string, folder);
    QFETCH(std::string, extension);
    const FilePathParts got = SplitFilePath(path);
    QCOMPARE(bytes(got.name), bytes(name));
    QCOMPARE(bytes(got.folder), bytes(folder));
    QCOMPARE(bytes(got.extension), bytes(extension));
}

QTEST_APPLESS_MAIN(TestSplitPath)
#include "tst_splitpath.moc"
