// The recovery copy through the real windows, offscreen: it follows the
// changes and goes with Save, New, Open and Exit; at start-up it is offered,
// or removed when it is out of date, or left to the copy that holds it.
#include "support/AppFixture.h"

#include "CatalogBytes.h"

#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/Openf.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Recovery.h"
#include "mainwin/Main.h"
#include "app/DateText.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <unistd.h>

namespace {
const Recs Saved{{1, "Docs", 0, "", "My documents"}, {2, "a.txt", 1, "/home/u/a.txt", "A"}};
const Recs Changed{{1, "Docs", 0, "", "My documents"}, {2, "a.txt", 1, "/home/u/a.txt", "A"}, {1, "New folder", 0, "", ""}};

QString recoveryFile(const QString& name) { return DocumentRecovery::directory() + QLatin1Char('/') + name; }

QStringList recoveryFiles()
{
    return QDir(DocumentRecovery::directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray options(const QByteArray& lastFile)
{
    QByteArray r(30, '\0');
    r[0] = 1; // reopen the last catalog
    r[15] = 1;
    r[16] = char(lastFile.size());
    r.replace(17, lastFile.size(), lastFile);
    return r;
}

// A copy as a run that was killed leaves it.
void leaveCopy(const QString& key, const Recs& recs, const QByteArray& catalog, const QByteArray& path,
               const QString& directory, const QDateTime& time)
{
    writeAll(recoveryFile(key + QStringLiteral(".qly")), catalogFile(recs));
    writeAll(recoveryFile(key + QStringLiteral(".info")),
             "catalog=" + catalog.toPercentEncoding() + "\npath=" + path.toPercentEncoding() +
                 "\ndirectory=" + QFile::encodeName(directory).toPercentEncoding() + "\ntime=" +
                 time.toString(Qt::ISODateWithMs).toLatin1() + '\n');
}

QString question(const QString& name, const QDateTime& time)
{
    return QStringLiteral("Quillery was not closed normally. Recover the unsaved changes to %1 from %2?")
        .arg(name, DateTimeText(time));
}

void addFolder()
{
    MainForm->Tree.AddChild(0, "New folder", TNodeData{"", 0, ""});
    SetModified(true);
}
} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void copyFollowsChanges_data();
    void copyFollowsChanges();
    void offeredAtStartup_data();
    void offeredAtStartup();
    void cleanup() { OffThreadFault = {}; }
    void recoveredAsOpened_data();
    void recoveredAsOpened();
};

void TestRecovery::copyFollowsChanges_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("end");
    for (const bool named : {false, true})
        for (const char* end : {"save", "new", "open", "exit"})
            QTest::addRow("%s, %s", named ? "named" : "untitled", end) << named << QString::fromLatin1(end);
}

void TestRecovery::copyFollowsChanges()
{
    QFETCH(bool, named);
    QFETCH(QString, end);
    AppFixture app;
    app.writeFile(QStringLiteral("last.qly"), catalogFile(Saved));
    if (named) {
        AutoOpening = true;
        LastFile = "last.qly";
        QVERIFY(OpenForm->OkBitBtnClick());
        AutoOpening = false;
    } else {
        AppFixture::trigger("IDM_New");
        MainForm->Tree.AddChild(0, "Docs", TNodeData{"My documents", 0, ""});
        MainForm->Tree.AddChild(1, "a.txt", TNodeData{"A", 1, "/home/u/a.txt"});
    }
    DocumentRecovery* recovery = DocumentRecovery::instance();
    QVERIFY(recovery);
    QVERIFY(recovery->copyPath().isEmpty());

    QSignalSpy written(recovery, &DocumentRecovery::copyWritten);
    addFolder();
    QVERIFY(written.wait(15000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    const QString copy = recovery->copyPath();
    QCOMPARE(readAll(copy), catalogFile(Changed));
    const QString key = QFileInfo(copy).completeBaseName();
    const QByteArray info = readAll(recoveryFile(key + QStringLiteral(".info")));
    const QByteArray path = QFile::encodeName(app.path(QStringLiteral("last.qly")));
    QVERIFY2(info.contains("catalog=" + QByteArray(named ? "last.qly" : "Untitled.qly") + '\n'), info.constData());
    QVERIFY2(info.contains("path=" + (named ? path.toPercentEncoding() : QByteArray()) + '\n'), info.constData());
    QVERIFY2(info.contains("directory=" + QFile::encodeName(app.dir()).toPercentEncoding() + '\n'), info.constData());
    if (named)
        QCOMPARE(key, QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32)));
    else
        QVERIFY(key.startsWith(QStringLiteral("untitled-")));
    QCOMPARE(recoveryFiles(), QStringList({key + QStringLiteral(".info"), key + QStringLiteral(".lock"), key + QStringLiteral(".qly")}));

    if (end == QLatin1String("save")) {
        if (named) {
            AppFixture::trigger("IDM_Save");
        } else {
            AppFixture::whenModal([](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>(QStringLiteral("SaveEdit"));
                edit->setText(QStringLiteral("saved.qly"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            AppFixture::trigger("IDM_Saveas");
        }
    } else if (end == QLatin1String("new")) {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_New");
    } else if (end == QLatin1String("open")) {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::whenModal([](QWidget* w) {
            auto* f = qobject_cast<TOpenForm*>(w);
            f->FileListBox->setCurrentItem(f->FileListBox->findItems(QStringLiteral("last.qly"), Qt::MatchExactly).front());
            QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
        });
        AppFixture::trigger("IDM_Open");
    } else {
        MsgBoxScript::setNextAnswer(MsgAnswer::No);
        AppFixture::trigger("IDM_Exit");
    }
    QVERIFY(!Modified);
    QCOMPARE(recoveryFiles(), QStringList());
    QVERIFY(recovery->copyPath().isEmpty());
    // Nothing follows while the catalog is as saved.
    if (end == QLatin1String("save"))
        QVERIFY(!written.wait(4000));
}

void TestRecovery::offeredAtStartup_data()
{
    QTest::addColumn<QString>("kind");       // untitled, named, missing, elsewhere
    QTest::addColumn<int>("ageDays");        // of the copy
    QTest::addColumn<int>("catalogAge");     // seconds the catalog is older than the copy; < 0: newer
    QTest::addColumn<bool>("held");          // by a running copy of the program
    QTest::addColumn<QString>("answer");     // Yes, No, or empty: nothing is asked
    QTest::addColumn<bool>("kept");

    QTest::newRow("untitled, Yes") << "untitled" << 0 << 0 << false << "Yes" << true;
    QTest::newRow("untitled, No") << "untitled" << 0 << 0 << false << "No" << false;
    QTest::newRow("named, Yes") << "named" << 0 << 60 << false << "Yes" << true;
    QTest::newRow("named, No") << "named" << 0 << 60 << false << "No" << false;
    QTest::newRow("named, saved since") << "named" << 0 << -60 << false << "" << false;
    QTest::newRow("held by a running copy") << "named" << 0 << 60 << true << "" << true;
    QTest::newRow("catalog gone, 2 days") << "missing" << 2 << 0 << false << "Yes" << true;
    QTest::newRow("catalog gone, 31 days") << "missing" << 31 << 0 << false << "" << false;
    QTest::newRow("started elsewhere, Yes") << "elsewhere" << 0 << 60 << false << "Yes" << true;
}

void TestRecovery::offeredAtStartup()
{
    QFETCH(QString, kind);
    QFETCH(int, ageDays);
    QFETCH(int, catalogAge);
    QFETCH(bool, held);
    QFETCH(QString, answer);
    QFETCH(bool, kept);

    const QString key = kind == QLatin1String("untitled") ? QStringLiteral("untitled-1-2") : QStringLiteral("0123abcd");
    const QDateTime time = QDateTime::currentDateTimeUtc().addDays(-ageDays).addSecs(-600);
    std::unique_ptr<QLockFile> lock;
    QString other; // the working directory of the run that left the copy, when not this one
    QTemporaryDir otherDir;
    AppFixture app(false, [&](const QString& dir) {
        writeAll(dir + QStringLiteral("/options.dat"), options("last.qly"));
        const QString catalogDir = kind == QLatin1String("elsewhere") ? otherDir.path() : dir;
        const QString catalog = catalogDir + QStringLiteral("/last.qly");
        if (kind != QLatin1String("missing")) {
            writeAll(catalog, catalogFile(Saved));
            QFile f(catalog);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time.addSecs(-catalogAge), QFileDevice::FileModificationTime));
        }
        if (kind == QLatin1String("elsewhere")) // this run's own last.qly is another catalog
            writeAll(dir + QStringLiteral("/last.qly"), catalogFile(Saved));
        other = catalogDir;
        leaveCopy(key, Changed, kind == QLatin1String("untitled") ? "Untitled.qly" : "last.qly",
                  kind == QLatin1String("untitled") ? QByteArray() : QFile::encodeName(catalog), catalogDir, time);
        if (held) {
            lock = std::make_unique<QLockFile>(recoveryFile(key + QStringLiteral(".lock")));
            QVERIFY(lock->tryLock(0));
        }
        if (!answer.isEmpty())
            MsgBoxScript::setNextAnswer(answer == QLatin1String("Yes") ? MsgAnswer::Yes : MsgAnswer::No);
    });
    // The fixture forgot what start-up showed only after it, so it is all still there.
    const QVector<MsgBoxScript::Shown> shown = MsgBoxScript::shown();
    QStringList asked;
    for (const MsgBoxScript::Shown& s : shown)
        if (s.buttons != MsgButtons::Ok) // not the reader's own messages
            asked << s.text;
    const bool elsewhere = kind == QLatin1String("elsewhere");
    const QString name = kind == QLatin1String("untitled") ? QStringLiteral("Untitled.qly") : QStringLiteral("last.qly");
    if (answer.isEmpty()) {
        QCOMPARE(asked, QStringList());
    } else {
        QCOMPARE(asked, QStringList{question(name, time)});
        QCOMPARE(shown.front().caption, QStringLiteral("Confirm"));
        QCOMPARE(shown.front().buttons, MsgButtons::YesNo);
        QCOMPARE(shown.front().defaultAnswer, MsgAnswer::Yes);
    }
    const QStringList files = recoveryFiles();
    QCOMPARE(files.contains(key + QStringLiteral(".qly")), kept);
    QCOMPARE(files.contains(key + QStringLiteral(".info")), kept);

    if (answer == QLatin1String("Yes")) {
        // The recovered tree, not the last catalog reopened over it.
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Changed));
        QVERIFY(Modified);
        const QString expected = kind == QLatin1String("untitled") ? name
                                 : elsewhere                      ? other + QStringLiteral("/last.qly")
                                                                  : name;
        QCOMPARE(QString::fromStdString(CurrentFile), expected);
        QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - ") + expected); // no mark for unsaved changes
        // Nothing to undo, and nothing undone makes it the file on disk.
        QVERIFY(!AppFixture::enabled("IDM_Undo"));
        QCOMPARE(AppFixture::enabled("IDM_Save"), kind != QLatin1String("untitled"));
        QVERIFY(AppFixture::enabled("IDM_Saveas"));
        // This run keeps the copy on; saving writes the catalog's own file and ends the copy.
        QCOMPARE(DocumentRecovery::instance()->copyPath(), recoveryFile(key + QStringLiteral(".qly")));
        if (kind != QLatin1String("untitled")) {
            const QString onDisk = QString::fromStdString(CurrentFile).startsWith(QLatin1Char('/'))
                                       ? QString::fromStdString(CurrentFile)
                                       : app.path(QString::fromStdString(CurrentFile));
            // Followed and locked from the start, as an opened catalog is.
            QCOMPARE(MainForm->Watch->Follows(onDisk), kind != QLatin1String("missing"));
            QCOMPARE(QFile::exists(CatalogWatch::LockFileName(onDisk)), kind != QLatin1String("missing"));
            AppFixture::trigger("IDM_Save");
            QCOMPARE(readAll(QString::fromStdString(CurrentFile).startsWith(QLatin1Char('/'))
                                 ? QString::fromStdString(CurrentFile)
                                 : app.path(QString::fromStdString(CurrentFile))),
                     catalogFile(Changed));
            QCOMPARE(recoveryFiles(), QStringList());
            if (elsewhere)
                QCOMPARE(app.readFile(QStringLiteral("last.qly")), catalogFile(Saved));
        }
    } else if (!held) {
        // No copy taken: the last catalog reopens as usual.
        if (kind != QLatin1String("missing"))
            QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Saved));
        QVERIFY(!Modified);
    }
    if (!kept)
        QVERIFY(!files.contains(key + QStringLiteral(".lock")));
}

// The copy is read as Open reads a catalog: a big one off the window thread,
// a bad one refused with the reader's reasons, and the copy kept.
void TestRecovery::recoveredAsOpened_data()
{
    QTest::addColumn<bool>("big");
    QTest::newRow("big copy") << true;
    QTest::newRow("unreadable copy") << false;
}

void TestRecovery::recoveredAsOpened()
{
    QFETCH(bool, big);
    const QString key = QStringLiteral("untitled-1-2");
    QString copy; // known once the fixture has made the home
    constexpr qint32 BigCount = OffThreadItems + 1;
    std::atomic<bool> offThread{false};
    OffThreadFault = [&] {
        offThread = true;
        QThread::msleep(200);
    };
    // Counts while the copy is read: the window thread goes on with its events.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    AppFixture app(false, [&](const QString& dir) {
        copy = recoveryFile(key + QStringLiteral(".qly"));
        writeAll(dir + QStringLiteral("/options.dat"), options("last.qly"));
        writeAll(dir + QStringLiteral("/last.qly"), catalogFile(Saved));
        leaveCopy(key, Changed, "Untitled.qly", QByteArray(), dir, QDateTime::currentDateTimeUtc().addSecs(-600));
        if (big) {
            // Records of zeros after the first: top-level items, made in an instant.
            writeAll(copy, catalogHeader(BigCount) + catalogRecord({1, "first"}));
            QCOMPARE(::truncate(QFile::encodeName(copy).constData(), 26 + qint64(BigCount) * 771), 0);
        } else {
            writeAll(copy, catalogHeader(3, "Not a catalog file!!"));
        }
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
    });
    QStringList told;
    for (const MsgBoxScript::Shown& s : MsgBoxScript::shown())
        if (s.buttons == MsgButtons::Ok)
            told << s.text;
    QCOMPARE(offThread.load(), big);
    if (big) {
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(told, QStringList());
        QCOMPARE(MainForm->Tree.ItemCount(), BigCount);
        QVERIFY(Modified);
        QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - Untitled.qly"));
        QCOMPARE(DocumentRecovery::instance()->copyPath(), copy);
    } else {
        QVERIFY2(told.size() >= 2, qPrintable(told.join(QLatin1Char('|'))));
        QCOMPARE(told.front(), QStringLiteral("The recovery copy of Untitled.qly cannot be read. It is kept in %1.").arg(copy));
        // Nothing of it is lost, and the last catalog opens as it would have.
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(recoveryFile(key + QStringLiteral(".info"))));
        QCOMPARE(dumpTree(MainForm->Tree), dumpRecs(Saved));
        QVERIFY(!Modified);
    }
}

QLY_GUI_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
