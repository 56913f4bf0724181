// The options dialog and the options file through the real windows, each test
// in its own working directory: start-up reading, the reopening hand-off, the
// dialog's snapshot, and the file written at the end of the run.
#include "support/AppFixture.h"
#include "support/OptionsBytes.h"
#include "support/TestFiles.h"

#include "mainwin/Windows.h"
#include "catalog/CatalogFile.h"
#include "catalog/Document.h"
#include "catalog/SafeReplace.h"
#include "mainwin/Main.h"
#include "settings/OptionsRecord.h"
#include "settings/Optionsf.h"
#include "settings/UserState.h"
#include "catalog/QtText.h"
#include "catalog/Openf.h"
#include "catalog/Savef.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A copy of the three user settings, for comparing and restoring. openFile is true for the Open
// button and false for Show.
struct Settings {
    bool autoOpen;
    QString expProgram;
    bool openFile;
    // Lets QCOMPARE take whole structs, so one check covers the three values.
    friend bool operator==(const Settings&, const Settings&) = default;
};

Settings liveSettings()
{
    // Exactly one of the two radio buttons is checked; anything else compares unequal.
    if (OptionsForm->OpenRadioButton->isChecked() == OptionsForm->ShowRadioButton->isChecked())
        return {false, QStringLiteral("(both radio buttons alike)"), false};
    // The dialog's controls hold the settings even while it is hidden, so they can be read at any
    // time between the creation and the destruction of the windows.
    return {OptionsForm->AutoCheckBox->isChecked(), OptionsForm->ExpEdit->text(),
            OptionsForm->OpenRadioButton->isChecked()};
}

// Checking one radio button is enough, as the exclusive pair clears the other; liveSettings would
// report a pair that does not.
void setSettings(const Settings& s)
{
    OptionsForm->AutoCheckBox->setChecked(s.autoOpen);
    OptionsForm->ExpEdit->setText(s.expProgram);
    (s.openFile ? OptionsForm->OpenRadioButton : OptionsForm->ShowRadioButton)->setChecked(true);
}

// Shows the dialog through a command the user could choose; while it is up,
// changes the settings and closes it with the given button.
void showAndChange(const char* command, const Settings& to, QPushButton* TOptionsForm::*button)
{
    // Stays false if the dialog did not come up or a check in the callback returned early.
    bool ran = false;
    AppFixture::whenModal([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(OptionsForm));
        // The focus must start on Ok at every showing, also after the dialog was last closed with
        // Cancel.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(OptionsForm->OkBitBtn));
        // The changes are made while the dialog is up, after it has taken the snapshot that Cancel
        // goes back to.
        setSettings(to);
        (OptionsForm->*button)->click();
        ran = true;
    });
    // Returns once the callback has closed the dialog, so the caller can check the settings
    // straight away.
    AppFixture::trigger(command);
    QVERIFY(ran);
    QVERIFY(!OptionsForm->isVisible());
}

// A catalog file of top-level folders, laid out by hand.
QByteArray catalogOf(const QList<QByteArray>& names)
{
    // The header takes 1 + 20 + 1 + 4 = 26 bytes, followed by one record of 771 bytes per folder.
    // The test of the command line counts on these sizes.
    QByteArray f;
    // The length of the text that follows, in one byte.
    f += char(20);
    f += "Virtual Folders File";
    f += char(10);
    // The count is written low byte first, whatever the machine's own order: two folders give 02
    // 00 00 00.
    const qint32 count = qint32(names.size());
    for (int i = 0; i < 4; ++i)
        f += char((count >> (8 * i)) & 0xFF);
    for (const QByteArray& n : names) {
        // Starting from zeros leaves the fields that are not set below empty.
        QByteArray rec(771, '\0');
        // The length goes into byte 0 and the text starts at byte 1: "Letters" puts 7 into byte 0
        // and fills bytes 1 to 7. A name must stay within 255 bytes, as byte 256 holds the level.
        rec[0] = char(n.size());
        rec.replace(1, n.size(), n);
        rec[256] = 1; // level 1
        f += rec;
    }
    return f;
}

// Puts these bytes into "options.dat" before the program starts.
std::function<void(const QString&)> withOptions(const QByteArray& bytes)
{
    // The bytes are captured by value because the fixture calls the function later, when the
    // caller's argument may be gone.
    return [bytes](const QString& dir) { QVERIFY(writeFile(dir + QStringLiteral("/options.dat"), bytes)); };
}

// The one message shown: the application's error box with the system's reason.
void expectErrorBox(int error)
{
    // The count is checked first, so that first() is not called on an empty list and a second box
    // does not go unnoticed.
    QCOMPARE(MsgBoxScript::shown().size(), 1);
    const auto& m = MsgBoxScript::shown().first();
    // The text is the system's own for this error with a full stop added, for example "Permission
    // denied." for EACCES in English.
    QCOMPARE(m.text, QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'));
    QCOMPARE(m.caption, ApplicationTitle());
    QCOMPARE(m.icon, MsgIcon::Stop);
}

// What the program had done when its main window was first shown.
class FirstShowProbe : public QObject {
public:
    // Latches at the first show event, so later showings do not overwrite what was recorded.
    bool seen = false;
    std::string currentFile;
    int messages = 0;
    int items = 0;

protected:
    // Copies the program's state at the moment of the event, because by the time the fixture is
    // ready the start-up has gone further.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of every object, also before
        // MainForm is set; hence the null check.
        if (!seen && MainForm && watched == MainForm && event->type() == QEvent::Show) {
            seen = true;
            currentFile = CurrentFile;
            messages = int(MsgBoxScript::shown().size());
            items = MainForm->Tree.ItemCount();
        }
        // The event is passed on, so watching does not change the start-up.
        return false;
    }
};

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void firstRunWithoutFile();
    void startupReads_data();
    void startupReads();
    void reopening_data();
    void reopening();
    void reopensSavedCatalogBeforeShowing();
    void longNameReopensWhole_data();
    void longNameReopensWhole();
    void reopensNameAsItStands_data();
    void reopensNameAsItStands();
    void reopensOnlyWhatThisDirectoryOpened();
    void commandLine_data();
    void commandLine();
    void cancelRestoresOkApplies_data();
    void cancelRestoresOkApplies();
    void snapshotAtEveryShowing();
    void escapeCancels();
    void enterOnCancelCancels();
    void typedLengthAndStoredLength();
    void bytesOfAKnownState();
    void untouchedProgramKeepsItsBytes_data();
    void untouchedProgramKeepsItsBytes();
    void readOnlyFile();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();
    void writtenWhereNoFileCanBeMadeBeside();
    void killedWriteRestoredBeforeReading();
    void temporariesOfKilledWritesRemovedAtStart();
};

void TestOptions::firstRunWithoutFile()
{
    // With false the fixture supplies no options.dat, which gives the warning checked next.
    AppFixture app(false);
    QCOMPARE(MsgBoxScript::shown().size(), 1);
    const auto& m = MsgBoxScript::shown().first();
    QCOMPARE(m.text, QStringLiteral("Cannot open options.dat"));
    QCOMPARE(m.caption, QStringLiteral("Warning"));
    QCOMPARE(m.icon, MsgIcon::Warning);
    // The defaults: reopening on, no program name, and Show chosen.
    QCOMPARE(liveSettings(), (Settings{true, QString(), false}));
    // The setting is on, but without a last file there is nothing to reopen.
    QVERIFY(!AutoOpening);
    QVERIFY(LastFile.empty());
    // Cleared so that the check at the end sees just the messages of the closing run.
    MsgBoxScript::clearShown();

    // The close box ends the run as well; the options are written all the same.
    MainForm->close();
    DestroyWindows();
    QVERIFY(AppFixture::takeMessages().isEmpty());
    // With no catalog saved, the name of the untitled one is stored. The third value is 1 for Show
    // and 0 for Open.
    QCOMPARE(app.readFile("options.dat"), laidOut(1, "", 1, "Untitled.qly"));
    // The directory must hold nothing else, such as a temporary file left by the writer.
    QCOMPARE(entries(app.dir()), QStringList{"options.dat"});
}

// The row cut to 5 bytes keeps the flag, the length 6 and the letters "thu". The length promises
// more than is there, and just those three letters are shown.
void TestOptions::startupReads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QString>("expProgram");
    QTest::addColumn<bool>("openFile");

    QTest::newRow("record") << laidOut(0, "thunar", 0, "") << false << "thunar" << true;
    // Any value other than zero counts as set, so 0x80 and 2 read like 1.
    QTest::newRow("other flag values") << laidOut(char(0x80), "", 2, "") << true << "" << false;
    // A short file: what is missing counts as zero, so Open file is chosen.
    QTest::newRow("short") << laidOut(1, "thunar", 1, "").left(5) << true << "thu" << true;
    // An empty file is not an absent one: it gives zeros throughout, not the defaults of a first
    // run.
    QTest::newRow("empty") << QByteArray() << false << "" << true;
    // The first record counts and what follows it is ignored.
    QTest::newRow("longer") << laidOut(0, "mc", 1, "") + laidOut(1, "other", 0, "x.qly") << false << "mc" << false;
    QByteArray tooLong = laidOut(1, "abcdefghijklm", 1, "");
    // The length byte claims 200 characters, but the field has room for 13, so 13 are taken.
    tooLong[1] = char(200);
    QTest::newRow("length byte above 13") << tooLong << true << "abcdefghijklm" << false;
}

void TestOptions::startupReads()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, autoOpen);
    QFETCH(QString, expProgram);
    QFETCH(bool, openFile);
    AppFixture app(false, withOptions(file));
    // Short, long and odd files are accepted without a message.
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(liveSettings(), (Settings{autoOpen, expProgram, openFile}));
    DestroyWindows();
    // Whatever was read, the run ends with one 30-byte record.
    QCOMPARE(app.readFile("options.dat").size(), 30);
}

void TestOptions::reopening_data()
{
    QTest::addColumn<char>("autoOpen");
    QTest::addColumn<QByteArray>("lastFile");
    QTest::addColumn<bool>("reopens");

    // Thirteen bytes fill the field exactly, so this name is stored whole.
    QTest::newRow("13 characters") << char(1) << QByteArray("thirteen1.qly") << true;
    QTest::newRow("setting off") << char(0) << QByteArray("mycat.qly") << false;
    QTest::newRow("never saved") << char(1) << QByteArray("Untitled.qly") << false;
    // The untitled name is compared with its case, so this one is an ordinary file name.
    QTest::newRow("case counts") << char(1) << QByteArray("UNTITLED.QLY") << true;
    QTest::newRow("empty") << char(1) << QByteArray() << false;
}

void TestOptions::reopening()
{
    QFETCH(char, autoOpen);
    QFETCH(QByteArray, lastFile);
    QFETCH(bool, reopens);
    // Set to the opposite first, so that a start which leaves the variable alone fails the check.
    AutoOpening = !reopens;
    AppFixture app(false, withOptions(laidOut(autoOpen, "", 1, lastFile)));
    // This is the decision alone; the test makes no catalog of that name.
    QCOMPARE(AutoOpening, reopens);
    QCOMPARE(QByteArray::fromStdString(LastFile), lastFile);

    // With the setting off the name is still kept, and written back at the end.
    CurrentFile = lastFile.toStdString();
    // The name written comes from CurrentFile, not from LastFile, which is why it was set by hand.
    DestroyWindows();
    QCOMPARE(app.readFile("options.dat"), laidOut(autoOpen ? 1 : 0, "", 1, lastFile));
}

void TestOptions::reopensSavedCatalogBeforeShowing()
{
    // The fixture shows the main window in its constructor, so the probe must be installed before
    // it.
    FirstShowProbe probe;
    qApp->installEventFilter(&probe);
    AppFixture app(false, [](const QString& dir) {
        QVERIFY(writeFile(dir + QStringLiteral("/options.dat"), laidOut(1, "", 1, "mycat.qly")));
        QVERIFY(writeFile(dir + QStringLiteral("/mycat.qly"), catalogOf({"Letters", "Photos"})));
    });
    // Removed before the checks, since a failed one would leave the test at once.
    qApp->removeEventFilter(&probe);
    QVERIFY(probe.seen);
    QVERIFY(AutoOpening);
    QCOMPARE(LastFile, std::string("mycat.qly"));
    // The catalog must be loaded by the first showing, so the user does not see an empty window
    // fill up.
    QCOMPARE(probe.currentFile, std::string("mycat.qly"));
    // One item for each of the two folders in the file.
    QCOMPARE(probe.items, 2);
    QCOMPARE(probe.messages, 0);
    QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - mycat.qly"));
}

void TestOptions::longNameReopensWhole_data()
{
    QTest::addColumn<QString>("saved");     // the name the catalog was saved under in the first run
    QTest::addColumn<bool>("keepRecent");   // whether the recent list is still there at the next start
    QTest::addColumn<QString>("reopened");  // CurrentFile after the next start
    QTest::addColumn<QString>("item");      // its first item
    QTest::newRow("long name") << "holiday-photos.qly" << true << "holiday-photos.qly" << "Trip";
    QTest::newRow("with a directory") << "Documents/letters.qly" << true << "Documents/letters.qly" << "Trip";
    QTest::newRow("13 bytes, whole") << "thirteen1.qly" << true << "thirteen1.qly" << "Trip";
    // Without the list the name is taken as it stands: "holiday-photo" is a catalog here.
    QTest::newRow("list gone") << "holiday-photos.qly" << false << "holiday-photo" << "Someone else's";
}

void TestOptions::longNameReopensWhole()
{
    QFETCH(QString, saved);
    QFETCH(bool, keepRecent);
    QFETCH(QString, reopened);
    QFETCH(QString, item);
    AppFixture app;
    QDir(app.dir()).mkdir(QStringLiteral("Documents"));
    app.writeFile(QStringLiteral("holiday-photo"), catalogOf({"Someone else's"}));
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    MainForm->Tree.AddChild(0, "Trip", TNodeData{"", 0, ""});
    SaveForm->SaveEdit->setText(saved);
    SaveForm->OkBitBtnClick();
    QCOMPARE(QString::fromStdString(CurrentFile), saved);
    DestroyWindows();
    QCOMPARE(app.readFile("options.dat"), laidOut(1, "", 1, saved.toUtf8().left(13)));

    if (!keepRecent)
        QVERIFY(QDir(PathString(StateDirectory())).removeRecursively());
    CreateWindows();
    QVERIFY(AutoOpening);
    QCOMPARE(QString::fromStdString(CurrentFile), reopened);
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - ") + reopened);
    QCOMPARE(MainForm->Tree.ItemCount(), 1);
    QCOMPARE(QString::fromStdString(MainForm->Tree.Item(1).Text().str()), item);
}

void TestOptions::reopensNameAsItStands_data()
{
    QTest::addColumn<QByteArray>("lastFile");
    QTest::addColumn<bool>("there");
    // Names that end in no ".qly" and may or may not be cut: the file decides.
    QTest::newRow("10 bytes") << QByteArray("mycatalog1") << true;
    QTest::newRow("13 bytes") << QByteArray("holiday-photo") << true;
    QTest::newRow("cut before a character") << QByteArray("photos-\xc3\xa9-") << true;
    QTest::newRow("10 bytes, not there") << QByteArray("mycatalog1") << false;
    QTest::newRow("13 bytes, not there") << QByteArray("holiday-photo") << false;
}

// A stored name that the recent list does not complete opens as it stands,
// or the reader says there is no such file.
void TestOptions::reopensNameAsItStands()
{
    QFETCH(QByteArray, lastFile);
    QFETCH(bool, there);
    AppFixture app(false, [&](const QString& dir) {
        withOptions(laidOut(1, "", 1, lastFile))(dir);
        if (there)
            QVERIFY(writeFile(dir + QLatin1Char('/') + QFile::decodeName(lastFile), catalogOf({"Letters", "Photos"})));
    });
    QVERIFY(AutoOpening);
    const QString name = QString::fromUtf8(lastFile);
    if (there) {
        QVERIFY(AppFixture::takeMessages().isEmpty());
        QCOMPARE(QByteArray::fromStdString(CurrentFile), lastFile);
        QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - ") + name);
        QCOMPARE(MainForm->Tree.ItemCount(), 2);
        QVERIFY(AppFixture::enabled("IDM_Save"));
    } else {
        const QStringList told = AppFixture::takeMessages();
        QVERIFY2(!told.isEmpty() && told[0] == QStringLiteral("Cannot open %1: No such file or directory").arg(name), qPrintable(told.join(u'|')));
        QCOMPARE(CurrentFile, std::string(UntitledName));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillery "));
        QCOMPARE(MainForm->Tree.ItemCount(), 0);
    }
}

void TestOptions::reopensOnlyWhatThisDirectoryOpened()
{
    // The same cut name, stored by a run in another directory, is not completed
    // here by what that run opened: it names the file of this directory.
    QByteArray stored;
    {
        AppFixture first;
        first.writeFile(QStringLiteral("holiday-photos.qly"), catalogOf({"Trip"}));
        QVERIFY(OpenForm->OpenFile("holiday-photos.qly", "holiday-photos.qly"));
        DestroyWindows();
        stored = first.readFile("options.dat");
    }
    QCOMPARE(stored, laidOut(1, "", 1, "holiday-photo"));
    AppFixture second(false, [stored](const QString& dir) {
        withOptions(stored)(dir);
        QVERIFY(writeFile(dir + QStringLiteral("/holiday-photo"), catalogOf({"Someone else's"})));
    }, StartAs{std::nullopt, true});
    QCOMPARE(CurrentFile, std::string("holiday-photo"));
    QCOMPARE(MainForm->Tree.ItemCount(), 1);
    QCOMPARE(QString::fromStdString(MainForm->Tree.Item(1).Text().str()), QStringLiteral("Someone else's"));
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestOptions::commandLine_data()
{
    QTest::addColumn<QString>("given");      // the argument, relative to the working directory
    QTest::addColumn<bool>("absolute");      // CurrentFile is the absolute path, not the bare name
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("this directory") << "given.qly" << false << QStringList{};
    QTest::newRow("dot slash") << "./given.qly" << false << QStringList{};
    QTest::newRow("another directory") << "sub/given.qly" << true << QStringList{};
    QTest::newRow("a text file") << "notes.txt" << false
                                 << QStringList{"Invalid file format.", "Wrong file version."};
    QTest::newRow("missing") << "sub/gone.qly" << true << QStringList{"Cannot open %1: No such file or directory"};
    // Said why, at once: a pipe is not waited on for a writer.
    QTest::newRow("a named pipe") << "pipe.qly" << false << QStringList{"Cannot open %1: Is a named pipe"};
    QTest::newRow("a directory") << "dir.qly" << false << QStringList{"Cannot open %1: Is a directory"};
}

void TestOptions::commandLine()
{
    QFETCH(QString, given);
    QFETCH(bool, absolute);
    QFETCH(QStringList, messages);
    // The last catalog would reopen, but the one named on the command line comes instead.
    AppFixture app(false, [](const QString& dir) {
        withOptions(laidOut(1, "", 1, "last.qly"))(dir);
        QDir(dir).mkdir(QStringLiteral("sub"));
        for (const char* name : {"last.qly", "given.qly", "sub/given.qly"})
            QVERIFY(writeFile(dir + QLatin1Char('/') + QLatin1String(name), catalogOf({"Given", name})));
        QVERIFY(writeFile(dir + QStringLiteral("/notes.txt"), "Plain text, not a catalog.\n"));
        QVERIFY(QDir(dir).mkdir(QStringLiteral("dir.qly")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.qly")).constData(), 0644), 0);
    }, StartAs{given.toStdString(), false});
    QVERIFY(!AutoOpening);
    const QString full = QDir::cleanPath(app.path(given));
    const QString name = absolute ? full : QFileInfo(given).fileName();
    for (QString& m : messages)
        if (m.contains(QLatin1String("%1")))
            m = m.arg(name);
    QCOMPARE(AppFixture::takeMessages(), messages);
    if (!messages.isEmpty()) {
        QCOMPARE(CurrentFile, std::string(UntitledName));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillery "));
        QCOMPARE(MainForm->Tree.ItemCount(), 0);
        QVERIFY(!AppFixture::enabled("IDM_Save"));
        return;
    }
    QCOMPARE(QString::fromStdString(CurrentFile), name);
    QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - ") + name);
    QCOMPARE(MainForm->Tree.ItemCount(), 2);
    QCOMPARE(QString::fromStdString(MainForm->Tree.Item(2).Text().str()), QFileInfo(given).filePath().remove(QStringLiteral("./")));
    // Save writes where the catalog came from.
    MainForm->Tree.AddChild(0, "Added", TNodeData{"", 0, ""});
    AppFixture::trigger("IDM_Save");
    QCOMPARE(app.readFile(given).size(), 26 + 3 * 771);
    QCOMPARE(app.readFile(QStringLiteral("last.qly")), catalogOf({"Given", "last.qly"}));
}

void TestOptions::cancelRestoresOkApplies_data()
{
    // The menu command and the speed button must behave alike, so each is tried with both buttons.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ok");
    QTest::newRow("menu, Cancel") << "IDM_General" << false;
    QTest::newRow("menu, Ok") << "IDM_General" << true;
    QTest::newRow("button, Cancel") << "OptionsSpeedItem" << false;
    QTest::newRow("button, Ok") << "OptionsSpeedItem" << true;
}

void TestOptions::cancelRestoresOkApplies()
{
    QFETCH(QString, command);
    QFETCH(bool, ok);
    AppFixture app;
    const Settings before = liveSettings();
    // Each value of changed below differs from this state, so a setting that is not applied or not
    // restored shows.
    QCOMPARE(before, (Settings{true, QString(), false}));
    const Settings changed{false, QStringLiteral("thunar"), true};
    // The temporary byte array lives until the end of this statement, which covers the whole time
    // the dialog is up.
    showAndChange(command.toLatin1().constData(), changed, ok ? &TOptionsForm::OkBitBtn : &TOptionsForm::CancelBitBtn);
    // The controls are the settings: what they hold now is what is in force.
    QCOMPARE(liveSettings(), ok ? changed : before);
    DestroyWindows();
    // Cancel must be seen in the file too, not just in the controls.
    QCOMPARE(app.readFile("options.dat"), ok ? laidOut(0, "thunar", 0, "Untitled.qly") : laidOut(1, "", 1, "Untitled.qly"));
}

void TestOptions::snapshotAtEveryShowing()
{
    AppFixture app;
    const Settings first{false, QStringLiteral("mc"), true};
    // The first showing ends with Ok, so its values become the ones a later Cancel has to return
    // to.
    showAndChange("IDM_General", first, &TOptionsForm::OkBitBtn);
    // Cancel goes back to the state of this showing, not of the first one.
    showAndChange("IDM_General", Settings{true, QStringLiteral("xterm"), false}, &TOptionsForm::CancelBitBtn);
    QCOMPARE(liveSettings(), first);
}

void TestOptions::escapeCancels()
{
    AppFixture app;
    bool ran = false;
    AppFixture::whenModal([&](QWidget*) {
        setSettings({false, QStringLiteral("mc"), true});
        // The key goes to the dialog itself, so the result does not depend on which control has
        // the focus.
        QTest::keyClick(OptionsForm, Qt::Key_Escape);
        ran = true;
    });
    AppFixture::trigger("IDM_General");
    QVERIFY(ran);
    // The changes made before the key was pressed are undone, as with the Cancel button.
    QCOMPARE(liveSettings(), (Settings{true, QString(), false}));
}

// Enter clicks the button that has the focus: on Cancel it must not apply the changes.
void TestOptions::enterOnCancelCancels()
{
    AppFixture app;
    bool ran = false;
    AppFixture::whenModal([&](QWidget*) {
        setSettings({false, QStringLiteral("mc"), true});
        OptionsForm->CancelBitBtn->setFocus();
        // Ok had the focus when the dialog opened; it was moved to Cancel, and the key must follow
        // the focus.
        QTest::keyClick(OptionsForm->CancelBitBtn, Qt::Key_Return);
        ran = true;
    });
    AppFixture::trigger("IDM_General");
    QVERIFY(ran);
    QVERIFY(!OptionsForm->isVisible());
    QCOMPARE(liveSettings(), (Settings{true, QString(), false}));
}

void TestOptions::typedLengthAndStoredLength()
{
    // Thirteen characters in the file are shown and kept whole, although no
    // more than twelve can be typed.
    AppFixture app(false, withOptions(laidOut(1, "abcdefghijklm", 1, "")));
    // Loading goes past the typing limit, since a stored text must not be shortened by merely
    // starting the program.
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijklm"));
    QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_End);
    // The field is already over the limit, so the letter is refused and the text stays as it was.
    QTest::keyClicks(OptionsForm->ExpEdit, QStringLiteral("n"));
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijklm"));
    DestroyWindows();
    QCOMPARE(app.readFile("options.dat"), laidOut(1, "abcdefghijklm", 1, "Untitled.qly"));

    // Once shortened by the user, it is back to twelve.
    AppFixture shortened(false, withOptions(laidOut(1, "abcdefghijklm", 1, "")));
    // DestroyWindows has ended the earlier run, so another fixture can start in the same function.
    QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_End);
    QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_Backspace);
    QTest::keyClicks(OptionsForm->ExpEdit, QStringLiteral("m"));
    // Backspace leaves 12 letters, and the "m" would make 13 again. The longer text was accepted
    // from the file alone.
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijkl"));
    DestroyWindows();

    AppFixture typed;
    OptionsForm->ExpEdit->setFocus();
    // Sixteen letters are typed one by one; the first twelve are taken and the others dropped.
    QTest::keyClicks(OptionsForm->ExpEdit, QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijkl"));
    OptionsForm->ExpEdit->insert(QStringLiteral("\u00e9")); // as pasted
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijkl"));
    // The limit is in bytes: a two-byte letter needs two free ones.
    QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_Backspace);
    OptionsForm->ExpEdit->insert(QStringLiteral("\u00e9"));
    // Eleven bytes and two more would make 13, so the letter is refused as a whole.
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghijk"));
    QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_Backspace);
    OptionsForm->ExpEdit->insert(QStringLiteral("\u00e9"));
    // Ten bytes and two make exactly 12, which fits.
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("abcdefghij\u00e9"));
    DestroyWindows();

    // What the user typed is what the file gets, never cut at the end of the run.
    AppFixture accented;
    OptionsForm->ExpEdit->setFocus();
    // Seven letters of two bytes need 14; the first six fill the 12 bytes.
    for (int i = 0; i < 7; ++i) {
        // The event is built by hand because the letter is carried as text, without a key code of
        // its own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(OptionsForm->ExpEdit, &press);
    }
    QCOMPARE(OptionsForm->ExpEdit->text(), QStringLiteral("\u00e9").repeated(6));
    DestroyWindows();
    // Each letter takes the two bytes C3 A9, so 12 of the field's 13 bytes are used.
    QCOMPARE(accented.readFile("options.dat"), laidOut(1, QByteArray("\xC3\xA9").repeated(6), 1, "Untitled.qly"));
}

void TestOptions::bytesOfAKnownState()
{
    // Longer texts of the previous run must leave nothing behind the new ones.
    AppFixture app(false, withOptions(laidOut(1, "abcdefghijklm", 1, "longname1.qly")));
    // Shorter texts than the stored ones, so leftovers of the old record would show behind them.
    setSettings({false, QStringLiteral("mc"), true});
    CurrentFile = "a.qly";
    DestroyWindows();
    // The record spelled out by hand: a flag at 0, the program's length at 1 and its text from 2
    // to 14, a flag at 15, the file name's length at 16 and its text from 17 to 29. Unused bytes
    // must be zero.
    QByteArray expected(30, '\0');
    expected[0] = 0;
    expected[1] = 2;
    expected[2] = 'm';
    expected[3] = 'c';
    // Byte 15 is 0 because Open was chosen; Show would store 1.
    expected[15] = 0;
    expected[16] = 5;
    expected.replace(17, 5, "a.qly");
    // Compared as hex, so that a failure shows the differing bytes readably.
    QCOMPARE(app.readFile("options.dat").toHex(' '), expected.toHex(' '));

    // Texts are cut to 13 bytes on a character boundary.
    AppFixture second;
    // Seven letters of two bytes make 14. A cut at 13 would split the last one, so six letters
    // with 12 bytes are written.
    setSettings({true, QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"), false});
    CurrentFile = "Documents/letters.qly";
    DestroyWindows();
    QCOMPARE(second.readFile("options.dat"), laidOut(1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1, "Documents/let"));
}

void TestOptions::untouchedProgramKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edit"); // "none", "ok" (shown, Ok), "cancel" (edited, Cancel), "typed"
    QTest::addColumn<QByteArray>("written");
    // The literal is split after the escape, because "d" is a hex digit and would be read as part
    // of it.
    const QByteArray editeur("\xE9" "diteur");
    // Thirteen bytes as stored, but 14 once the accent is written as UTF-8, which no longer fits
    // the field. An untouched text must therefore go back as its original bytes.
    const QByteArray thirteen("\xE9" "abcdefghijkl"); // 14 bytes in UTF-8
    // The last byte begins a UTF-8 letter that is not finished, so the text is not valid UTF-8 and
    // the byte is shown as a letter of its own.
    const QByteArray brokenEnd("abcdefghijkl\xC3");
    QTest::newRow("Windows-1252, untouched") << editeur << QStringLiteral("\u00e9diteur") << "none" << editeur;
    QTest::newRow("Windows-1252, shown and Ok") << editeur << QStringLiteral("\u00e9diteur") << "ok" << editeur;
    QTest::newRow("Windows-1252, edited then cancelled") << editeur << QStringLiteral("\u00e9diteur") << "cancel" << editeur;
    // Once the user has changed the text it is written as UTF-8, whatever the stored encoding was.
    QTest::newRow("Windows-1252, typed over") << editeur << QStringLiteral("\u00e9diteur") << "typed"
                                              << QByteArray("\xC3\xA9" "dit");
    QTest::newRow("13 bytes with an accent") << thirteen << QStringLiteral("\u00e9abcdefghijkl") << "none" << thirteen;
    QTest::newRow("13 bytes, a broken last letter") << brokenEnd << QStringLiteral("abcdefghijkl\u00c3") << "none"
                                                    << brokenEnd;
    QTest::newRow("UTF-8, untouched") << QByteArray("\xC3\xA9" "dit") << QStringLiteral("\u00e9dit") << "none"
                                      << QByteArray("\xC3\xA9" "dit");
}

void TestOptions::untouchedProgramKeepsItsBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, edit);
    QFETCH(QByteArray, written);
    AppFixture app(false, withOptions(laidOut(1, stored, 1, "")));
    QCOMPARE(OptionsForm->ExpEdit->text(), shown);
    // Both of these cases go through the dialog and must end with the text and the stored bytes
    // unchanged.
    if (edit == "ok" || edit == "cancel") {
        bool ran = false;
        AppFixture::whenModal([&](QWidget*) {
            if (edit == "cancel") {
                QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_End);
                QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_Backspace);
                // Makes sure that the edit was taken, so that Cancel has something to undo.
                QVERIFY(OptionsForm->ExpEdit->text() != shown);
            }
            (edit == "ok" ? OptionsForm->OkBitBtn : OptionsForm->CancelBitBtn)->click();
            ran = true;
        });
        AppFixture::trigger("IDM_General");
        QVERIFY(ran);
        QCOMPARE(OptionsForm->ExpEdit->text(), shown);
    } else if (edit == "typed") {
        // The text is replaced through the field's own editing, as a user would do it.
        OptionsForm->ExpEdit->setFocus();
        OptionsForm->ExpEdit->selectAll();
        QTest::keyClick(OptionsForm->ExpEdit, Qt::Key_Delete);
        OptionsForm->ExpEdit->insert(QStringLiteral("\u00e9dit"));
    }
    DestroyWindows();
    // The untouched last file is empty in the stored record, and the run writes the untitled name
    // in its place.
    QCOMPARE(app.readFile("options.dat").toHex(' '), laidOut(1, written, 1, "Untitled.qly").toHex(' '));
}

void TestOptions::readOnlyFile()
{
    const QByteArray previous = laidOut(0, "thunar", 0, "mycat.qly");
    AppFixture app(false, [&](const QString& dir) {
        const QString options = dir + QStringLiteral("/options.dat");
        QVERIFY(writeFile(options, previous));
        // The permission is taken away before the program starts, so both the reading and the
        // writing meet it.
        QCOMPARE(::chmod(QFile::encodeName(options).constData(), 0444), 0);
    });
    QCOMPARE(AppFixture::takeMessages(), QStringList{"Cannot open options.dat"});
    // The defaults hold, not the values in the file: a file that is turned down at start is not
    // used in part.
    QCOMPARE(liveSettings(), (Settings{true, QString(), false}));
    QVERIFY(!AutoOpening);

    DestroyWindows();
    // The end of the run tries to write all the same and reports the refusal.
    expectErrorBox(EACCES);
    QCOMPARE(app.readFile("options.dat"), previous);
    // A failed write must not leave a temporary file beside the old one.
    QCOMPARE(entries(app.dir()), QStringList{"options.dat"});
    ::chmod(QFile::encodeName(app.path("options.dat")).constData(), 0644);
}

void TestOptions::failedWriteKeepsPreviousFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::newRow("read-only target") << "read-only" << EACCES;
    QTest::newRow("a directory of that name") << "directory" << EISDIR;
    QTest::newRow("disk full") << "full" << ENOSPC;
}

void TestOptions::failedWriteKeepsPreviousFile()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    const QByteArray previous = laidOut(0, "thunar", 0, "mycat.qly");
    // The fault is set up after the start, so it meets the write alone. In the directory case the
    // name options.dat has to be free for mkdir.
    AppFixture app(fault == "full");
    if (fault == "directory") {
        QVERIFY(QDir(app.dir()).mkdir(QStringLiteral("options.dat")));
    } else {
        app.writeFile(QStringLiteral("options.dat"), previous);
        // The full disk is played through the writer's hook: it returns ENOSPC at the write step
        // and 0, meaning go on, at the others.
        if (fault == "read-only")
            QCOMPARE(::chmod(QFile::encodeName(app.path("options.dat")).constData(), 0444), 0);
        else
            ReplaceFault = [](const ReplaceFaultPoint& at) { return at.step == ReplaceStep::Write ? ENOSPC : 0; };
    }
    // Starting without options.dat gives a warning, which must not be counted with the error of
    // the write.
    MsgBoxScript::clearShown();
    // Differs from the previous record, so a partial or completed write would be seen in the
    // bytes.
    setSettings({true, QStringLiteral("mc"), true});
    DestroyWindows();

    expectErrorBox(error);
    // One entry whatever the fault: the old file or the directory, with nothing left beside it.
    QCOMPARE(entries(app.dir()), QStringList{"options.dat"});
    if (fault == "directory")
        QVERIFY(QFileInfo(app.path("options.dat")).isDir());
    else
        QCOMPARE(app.readFile("options.dat"), previous);
    // The hook is a global and would go on failing the writes of later tests.
    ReplaceFault = {};
    ::chmod(QFile::encodeName(app.path("options.dat")).constData(), 0755);
}

// An options.dat the user may write, in a directory he may not (played through
// the writer's seam, since the tests run as root): the run's settings are
// written in place, not lost.
void TestOptions::writtenWhereNoFileCanBeMadeBeside()
{
    AppFixture app(true);
    // A file replaced by a new one gets another inode, while writing in place keeps it. That tells
    // the two ways apart.
    const auto inode = app.inode("options.dat");
    setSettings({false, QStringLiteral("mc"), true});
    // Failing this step makes the writer fall back to writing into the existing file.
    ReplaceFault = [](const ReplaceFaultPoint& at) { return at.step == ReplaceStep::CreateTemporary ? EACCES : 0; };
    DestroyWindows();
    // Reset before the checks, because a failed one returns at once and would leave the hook set.
    ReplaceFault = {};
    // The fallback is not an error for the user, so no message appears.
    QVERIFY(AppFixture::takeMessages().isEmpty());
    QCOMPARE(app.readFile("options.dat"), laidOut(0, "mc", 0, "Untitled.qly"));
    QCOMPARE(app.inode("options.dat"), inode);
    QCOMPARE(entries(app.dir()), QStringList{"options.dat"});
}

// A run killed while it wrote options.dat in place left the old bytes in the
// state directory: the next start puts them back and says so, once, before
// it reads the file.
void TestOptions::killedWriteRestoredBeforeReading()
{
    QTemporaryDir home; // a state directory of the test's own
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QByteArray previous = laidOut(0, "thunar", 0, "");
    {
        AppFixture app(false, [&](const QString& dir) {
            withOptions(previous)(dir);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ReplaceFault = [](const ReplaceFaultPoint& at) {
                    if (at.step == ReplaceStep::Complete)
                        ::_exit(9);
                    return at.step == ReplaceStep::CreateTemporary ? EACCES : 0;
                };
                writeOptionsFile(TOptionsRecord{1, "mc", 1, "x.qly"}, OptionsFileName, StateDirectory());
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 9);
            QFile f(dir + QStringLiteral("/options.dat"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // All but the first byte, which goes in last.
            QCOMPARE(f.readAll().mid(1), laidOut(1, "mc", 1, "x.qly").mid(1));
        });
        const auto& shown = MsgBoxScript::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("The program stopped while writing %1. Its previous contents have been restored.")
                                    .arg(QFileInfo(app.path("options.dat")).canonicalFilePath()));
        QCOMPARE(shown[0].caption, QStringLiteral("Warning"));
        QCOMPARE(shown[0].icon, MsgIcon::Warning);
        QCOMPARE(liveSettings(), (Settings{false, QStringLiteral("thunar"), true}));
        MsgBoxScript::clearShown();
    }
    AppFixture again;
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

// Writes killed at their rename left their temporary files beside
// options.dat and beside the last catalog, in another directory: the next
// start removes them, but not one that a write going on holds.
void TestOptions::temporariesOfKilledWritesRemovedAtStart()
{
    QTemporaryDir elsewhere;
    const std::string catalog = QFile::encodeName(elsewhere.filePath(QStringLiteral("far.qly"))).toStdString();
    const QString held = QStringLiteral(".quillery-heldheld00.tmp");
    int holder = -1;
    const auto release = qScopeGuard([&] {
        if (holder >= 0)
            ::close(holder);
    });
    auto killedAtRename = [](const std::function<void()>& write) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ReplaceFault = [](const ReplaceFaultPoint& at) {
                if (at.step == ReplaceStep::Rename)
                    ::_exit(9);
                return 0;
            };
            write();
            ::_exit(0);
        }
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 9;
    };
    auto temporaries = [](const QString& dir) {
        return QDir(dir).entryList({QStringLiteral(".quillery-*.tmp")}, QDir::Files | QDir::Hidden);
    };
    AppFixture app(true, [&](const QString& dir) {
        QVERIFY(killedAtRename([] { writeOptionsFile(TOptionsRecord{1, "mc", 1, "x.qly"}); }));
        CatalogTree tree;
        QVERIFY(killedAtRename([&] { WriteCatalog(tree, catalog, StateDirectory()); }));
        RecentList recent;
        recent.add({catalog, PathBytes(dir)});
        QVERIFY(SaveRecentCatalogs(recent));
        QVERIFY(writeFile(dir + QLatin1Char('/') + held, "a write going on"));
        holder = ::open(QFile::encodeName(dir + QLatin1Char('/') + held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        QCOMPARE(temporaries(dir).size(), 2);
        QCOMPARE(temporaries(elsewhere.path()).size(), 1);
    });
    // Removed on a thread of their own, the working directory's first.
    QTRY_VERIFY(temporaries(elsewhere.path()).isEmpty());
    QCOMPARE(temporaries(app.dir()), QStringList{held});
    QCOMPARE(app.readFile("options.dat"), laidOut(1, "", 1, ""));
}

QLY_GUI_TEST_MAIN(TestOptions)
#include "tst_options.moc"
