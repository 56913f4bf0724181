// Finding the help file: the working directory, then the installed data
// directory beside the program, then the source tree.
#include "app/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void lookupOrder_data();
    void lookupOrder();
};

void TestDataFiles::lookupOrder_data()
{
    // Places: "work" (the current directory), "installed" (prefix/share/quillery
    // with the program in prefix/bin), "source" (the source tree's data/).
    // A place written "dir:" holds a directory of that name instead of a file.
    QTest::addColumn<QStringList>("holders");
    QTest::addColumn<QString>("found");
    QTest::newRow("working directory") << QStringList{"work"} << "work";
    QTest::newRow("working directory first") << QStringList{"work", "installed", "source"} << "work";
    QTest::newRow("installed") << QStringList{"installed"} << "installed";
    QTest::newRow("installed before source") << QStringList{"installed", "source"} << "installed";
    QTest::newRow("build tree") << QStringList{"source"} << "source";
    QTest::newRow("a directory is no file") << QStringList{"dir:work", "installed"} << "installed";
    QTest::newRow("nowhere") << QStringList{} << "";
}

void TestDataFiles::lookupOrder()
{
    QFETCH(QStringList, holders);
    QFETCH(QString, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir r(root.path());
    const QMap<QString, QString> places{{"work", r.filePath("work")},
                                        {"installed", r.filePath("prefix/share/quillery")},
                                        {"source", r.filePath("src/data")}};
    for (const QString& dir : places)
        QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir().mkpath(r.filePath("prefix/bin")));
    for (const QString& h : holders) {
        if (h.startsWith("dir:")) {
            QVERIFY(QDir().mkpath(places[h.mid(4)] + "/qly.hlp"));
            continue;
        }
        QFile f(places[h] + "/qly.hlp");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString old = QDir::currentPath();
    QDir::setCurrent(places["work"]);
    const QString got = FindDataFile("qly.hlp", r.filePath("prefix/bin"), r.filePath("src"));
    QDir::setCurrent(old);
    QCOMPARE(got, found.isEmpty() ? QString() : QDir::cleanPath(places[found] + "/qly.hlp"));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
