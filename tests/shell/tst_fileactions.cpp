// Open, Quick View, Explorer, the double-click and the file properties dialog,
// through the fake shell.
#include "ShellTestHelpers.h"
#include "support/Bevel.h"

#include "app/DateText.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/ShortEdit.h"
#include "settings/Optionsf.h"
#include "shell/Filef.h"
#include "shell/OpenWith.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTimeZone>
#include <QToolTip>

namespace {

// A single flat colour lets a test tell which icon reached a picture by reading one pixel: red,
// green and blue stand for different sources in the icon tests below.
QIcon solidIcon(QColor colour)
{
    QPixmap p(32, 32);
    p.fill(colour);
    return QIcon(p);
}

// Both pictures are converted to one format first, because QImage counts images of different
// formats as unequal even when their pixels look the same. The null check keeps two labels without
// a picture from passing as a match.
bool sameImage(const QLabel* a, const QLabel* b)
{
    const QImage x = a->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage y = b->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    return !x.isNull() && x == y;
}

// Creates the file or replaces its content; the folder must already exist, since QFile does not
// create it. A failing check in here records the failure but returns only from this helper, so the
// calling test runs on.
void touch(const QString& path, const QByteArray& bytes = "data")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Takes the text before the path, the reverse of addFileItem(), and converts both to the byte
// strings the catalog stores. Tests that check the stored description, or need the item's row in
// the tree, keep the returned node.
CatalogNode* addFile(const QString& text, const QString& path, const char* descr = "", std::uint8_t isFile = 1)
{
    return addFileItem(PathBytes(path), descr, isFile, FromQString(text));
}

// Flattens the recorded calls to lines of call name, program and arguments, so a whole sequence
// can be compared at once. An empty program leaves two blanks, as in "openDefault  /dir/a.txt",
// and an empty argument list leaves a blank at the end. Arguments are joined with "|", so a path
// split at its blanks would show. Icon extractions are left out unless asked for.
QStringList what(const FakeShell& shell, bool withIcons = false)
{
    QStringList out;
    for (const auto& c : shell.calls)
        if (withIcons || c.what != QLatin1String("extractIcon"))
            out << c.what + u' ' + c.program + u' ' + c.args.join(u'|');
    return out;
}

} // namespace

// Checks what the file commands ask of the desktop and what the user is told. The usual path is to
// create files below the fixture's folder, add a catalog item for one, set the fake shell's
// answers, trigger a command, and then compare the recorded calls, the messages and the Modified
// flag. Dialogs are modal, so their checks run in callbacks handed over before the dialog opens.
// Each slot ending in _data supplies the rows for the slot of the same name.
class TestFileActions : public QObject {
    Q_OBJECT
private slots:
    void existenceTest_data();
    void existenceTest();
    void openWithChooser_data();
    void openWithChooser();
    void openWithChooserByKeyboard_data();
    void openWithChooserByKeyboard();
    void explorer_data();
    void explorer();
    void doubleClick_data();
    void doubleClick();
    void quickViewWithoutPreviewer();
    void showInFolder_data();
    void showInFolder();
    void copyPath();

    void propertiesFields();
    void panelsAreEtched();
    void iconLocation_data();
    void iconLocation();
    void typeAndApplication_data();
    void typeAndApplication();
    void midnightShowsTheDateAlone();
    void dateWithoutZone_data();
    void dateWithoutZone();
    void sizeAbove4GiB();
    void okAndCancel_data();
    void okAndCancel();
    void tooLongDescriptionIsRefused();
};

// Crosses three commands with four kinds of path, which makes twelve rows. A hidden file counts as
// found, while a directory counts as missing although something exists at that path.
void TestFileActions::existenceTest_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("entry"); // what the item's path names
    QTest::addColumn<bool>("found");
    for (const char* command : {"IDM_FOpen", "IDM_QuickView", "IDM_FShowFolder"}) {
        const QString c = QLatin1String(command);
        QTest::newRow(qPrintable(c + " regular")) << c << "file" << true;
        QTest::newRow(qPrintable(c + " hidden")) << c << "hidden" << true;
        QTest::newRow(qPrintable(c + " missing")) << c << "missing" << false;
        QTest::newRow(qPrintable(c + " directory")) << c << "directory" << false;
    }
}

// Each command must check the item's path before it calls the shell: for a missing file or a
// directory, no call may be recorded at all.
void TestFileActions::existenceTest()
{
    QFETCH(QString, command);
    QFETCH(QString, entry);
    QFETCH(bool, found);
    AppFixture app;
    touch(app.path("file.txt"));
    touch(app.path(".hidden"));
    QDir(app.dir()).mkdir("folder.d");
    const QString path = entry == "file"     ? app.path("file.txt")
                         : entry == "hidden" ? app.path(".hidden")
                         : entry == "missing" ? app.path("gone.txt")
                                              : app.path("folder.d");
    addFile("item", path);
    // Cleared after the item is added, so that the check at the end speaks of the command alone.
    Modified = false;
    AppFixture::takeMessages();
    // The temporary byte array lives until the end of this statement, so the pointer is valid
    // during the call but must not be kept in a variable.
    AppFixture::trigger(command.toLatin1().constData());
    const QString verb = command == "IDM_FOpen"       ? "openDefault"
                         : command == "IDM_QuickView" ? "quickView"
                                                      : "showInFileManager";
    if (found) {
        QCOMPARE(AppFixture::takeMessages(), QStringList());
        QCOMPARE(what(app.shell), QStringList{verb + "  " + path});
    } else {
        // The box's caption and icon are read before takeMessages(), because that call also
        // empties the record of shown boxes; quickViewWithoutPreviewer depends on this between its
        // passes.
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::shown()[0].caption, QString("Attention"));
        QCOMPARE(MsgBoxScript::shown()[0].icon, MsgIcon::Warning);
        // The path goes to the status bar, not into the box.
        QCOMPARE(AppFixture::takeMessages(), QStringList{"File not found."});
        QCOMPARE(MainForm->StatusText(), "File not found: " + path);
        QCOMPARE(what(app.shell), QStringList());
    }
    QVERIFY(!Modified);
}

void TestFileActions::openWithChooser_data()
{
    QTest::addColumn<int>("apps");     // how many applications the shell knows
    QTest::addColumn<QString>("pick"); // the entry chosen, or "" to cancel
    QTest::addColumn<QStringList>("expected");
    // The blanks, the semicolon and the $(x) would be split or expanded if the path ever went
    // through a command line. The expected call has it whole, as one argument.
    const QString p = "/f/my file;$(x).txt"; // completed with the test dir below
    QTest::newRow("type's own application") << 3 << "Editor" << QStringList{"launchWith editor.desktop " + p};
    QTest::newRow("one of the others") << 3 << "Viewer" << QStringList{"launchWith viewer.desktop " + p};
    QTest::newRow("cancel") << 3 << "" << QStringList();
    QTest::newRow("no application at all") << 0 << "" << QStringList();
}

// Makes the default open fail, which leads to the chooser, and then picks an entry or cancels.
// Neither cancelling nor having no application to offer may produce a message.
void TestFileActions::openWithChooser()
{
    QFETCH(int, apps);
    QFETCH(QString, pick);
    QFETCH(QStringList, expected);
    AppFixture app;
    QDir(app.dir()).mkdir("f");
    const QString path = app.path("f/my file;$(x).txt");
    touch(path);
    // The rows are built before the fixture exists, so its folder is filled in here.
    for (QString& e : expected)
        e.replace("/f/my file;$(x).txt", path);
    // The failed default open is what brings up the chooser. The failed attempt is still recorded,
    // so "openDefault" comes first in the expected calls below.
    app.shell.openDefaultResult = false;
    // The last field decides the group in the list: entries with true stand above the "Other
    // programs" line, those with false below it. Hence the order Editor, Other, the line, Viewer.
    const std::vector<AppEntry> known{{"editor.desktop", "Editor", "/usr/bin/editor", {}, true},
                                      {"other.desktop", "Other", "other", {}, true},
                                      {"viewer.desktop", "Viewer", "/usr/bin/viewer", {}, false}};
    app.shell.apps.assign(known.begin(), known.begin() + apps);
    addFile("item", path);

    QStringList listed;
    bool shown = false;
    // Without applications no dialog is expected, so no callback is left waiting for one.
    if (apps > 0)
        AppFixture::whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<OpenWithDialog*>(w);
            QVERIFY(dialog);
            shown = true;
            // A failing check returns from the callback at once, and the dialog would then stay
            // open and block trigger() for good. The guard closes it on every way out, which is
            // also how the cancel row cancels. After Open was clicked the dialog is hidden and the
            // guard does nothing.
            const QScopeGuard close([&] {
                if (dialog->isVisible())
                    dialog->CancelButton->click();
            });
            for (int i = 0; i < dialog->AppList->count(); ++i)
                listed << dialog->AppList->item(i)->text();
            // The type's first application is the guess.
            QCOMPARE(dialog->chosenId(), QString("editor.desktop"));
            QVERIFY(dialog->OkButton->isEnabled());
            // Tab goes round in a circle: from the search field, which has the focus at the start,
            // to the list, Open, Cancel and back to the search field.
            for (QWidget* next : std::initializer_list<QWidget*>{dialog->AppList, dialog->OkButton,
                                                                 dialog->CancelButton, dialog->SearchEdit}) {
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
                QCOMPARE(dialog->focusWidget(), next);
            }
            // The empty pick of the cancel row matches no entry, so the callback returns and the
            // guard presses Cancel.
            const auto items = dialog->AppList->findItems(pick, Qt::MatchExactly);
            if (items.isEmpty())
                return;
            dialog->AppList->setCurrentItem(items.first());
            dialog->OkButton->click();
        });
    AppFixture::trigger("IDM_FOpen");
    QCOMPARE(shown, apps > 0);
    if (apps > 0)
        QCOMPARE(listed, (QStringList{"Editor", "Other", "Other programs", "Viewer"}));
    QCOMPARE(what(app.shell), QStringList{"openDefault  " + path} + expected);
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

// The chooser as a keyboard user meets it: the search field has the focus,
// typing narrows the list, Down goes on into it, Return opens what is chosen.
void TestFileActions::openWithChooserByKeyboard_data()
{
    QTest::addColumn<bool>("recommended"); // the shell knows programs for the type
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs"); // Down presses after typing
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("launched"); // by Return; "" when Open is disabled
    // The order on screen: the recommended programs, the dividing line, then the others. Without
    // recommended ones the line is gone too, as the second list shows.
    const QStringList all{"Editor", "Notes", "Other programs", "Image Viewer", "Text Tool"};
    const QStringList others{"Image Viewer", "Text Tool"};
    QTest::newRow("recommended one preselected") << true << "" << 0 << all << "editor.desktop";
    QTest::newRow("nothing preselected without") << false << "" << 0 << others << "";
    QTest::newRow("by name, in any case") << true << "VIEW" << 0 << QStringList{"Image Viewer"} << "viewer.desktop";
    // "mouse" occurs in no display name, only in the program path /usr/bin/mousepad.
    QTest::newRow("by program file") << true << "mouse" << 0 << QStringList{"Text Tool"} << "tool.desktop";
    // The words may match in any place, but all of them must match. Notes has "te" but no "to",
    // and Editor has "to" but no "te". The identifier is not searched, or "notes.desktop" would
    // match through the "to" in "desktop".
    QTest::newRow("every word") << true << "te to" << 0 << QStringList{"Text Tool"} << "tool.desktop";
    // The line stays only while there are matches on both sides of it; "VIEW" above leaves a
    // single group and so no line. The first match, Notes, becomes the chosen one.
    QTest::newRow("both groups keep the line")
        << true << "te" << 0 << QStringList{"Notes", "Other programs", "Text Tool"} << "notes.desktop";
    QTest::newRow("no match") << true << "zzz" << 0 << QStringList() << "";
    QTest::newRow("down enters the list") << false << "" << 1 << others << "viewer.desktop";
    QTest::newRow("down moves in the list") << false << "" << 2 << others << "tool.desktop";
    // Editor is chosen at the start, and three presses end on Image Viewer, with Notes and the
    // line in between. The line itself is never what Return would open.
    QTest::newRow("down passes the line") << true << "" << 3 << all << "viewer.desktop";
    QTest::newRow("down in a narrowed list")
        << true << "te" << 2 << QStringList{"Notes", "Other programs", "Text Tool"} << "tool.desktop";
}

// Types into the search field, presses Down as often as the row says, compares the visible entries
// and the choice, and ends with Return. Where nothing is chosen, Return must leave the dialog
// open.
void TestFileActions::openWithChooserByKeyboard()
{
    QFETCH(bool, recommended);
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(QStringList, shown);
    QFETCH(QString, launched);
    AppFixture app;
    const QString path = app.path("a.txt");
    touch(path);
    app.shell.openDefaultResult = false;
    app.shell.apps = {{"viewer.desktop", "Image Viewer", "/usr/bin/ristretto", {}, false},
                      {"tool.desktop", "Text Tool", "/usr/bin/mousepad", {}, false}};
    // Put in front, so that the shell lists the recommended programs first, as the expected lists
    // have them.
    if (recommended)
        app.shell.apps.insert(app.shell.apps.begin(), {{"editor.desktop", "Editor", "/usr/bin/editor", {}, true},
                                                       {"notes.desktop", "Notes", "/usr/bin/gnotes", {}, true}});
    addFile("item", path);

    // The checks inside the callback prove nothing if no dialog ever opens; this flag, tested
    // after trigger(), catches that.
    bool ran = false;
    AppFixture::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<OpenWithDialog*>(w);
        QVERIFY(dialog);
        ran = true;
        // Needed for the rows where Return does not close the dialog, and for a check that fails
        // half way: trigger() returns only when the dialog is gone.
        const QScopeGuard close([&] {
            if (dialog->isVisible())
                dialog->CancelButton->click();
        });
        QCOMPARE(dialog->focusWidget(), dialog->SearchEdit);
        QCOMPARE(dialog->OkButton->isEnabled(), recommended);
        QTest::keyClicks(dialog->SearchEdit, typed);
        // Sent to whatever has the focus at that moment: the first press reaches the search field,
        // which hands the focus to the list, and later presses reach the list.
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
        if (downs > 0)
            QCOMPARE(dialog->focusWidget(), dialog->AppList);
        // Filtering hides entries and does not remove them, so count() stays the same and each
        // entry has to be asked whether it is hidden.
        QStringList visible;
        for (int i = 0; i < dialog->AppList->count(); ++i)
            if (!dialog->AppList->item(i)->isHidden())
                visible << dialog->AppList->item(i)->text();
        QCOMPARE(visible, shown);
        QCOMPARE(dialog->chosenId(), launched);
        QCOMPARE(dialog->OkButton->isEnabled(), !launched.isEmpty());
        // Goes to the search field or to the list, depending on whether Down was pressed; Return
        // has to work from both.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog->isVisible(), launched.isEmpty());
    });
    AppFixture::trigger("IDM_FOpen");
    QVERIFY(ran);
    QStringList expected{"openDefault  " + path};
    if (!launched.isEmpty())
        expected << "launchWith " + launched + " " + path;
    QCOMPARE(what(app.shell), expected);
}

// "%dir" stands for a folder known only when the test runs. The program text "my fm; ls" is
// expected whole as the program's name, with no arguments, which is why its call ends in a blank.
void TestFileActions::explorer_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("messages");
    const QStringList failed{"Cannot launch the Explorer"};
    QTest::newRow("file manager") << "" << true << "openFileManager  %dir" << QStringList();
    QTest::newRow("no file manager") << "" << false << "openFileManager  %dir" << failed;
    QTest::newRow("own program, no arguments") << "my fm; ls" << true << "startProgram my fm; ls " << QStringList();
    QTest::newRow("own program fails") << "nonesuch" << false << "startProgram nonesuch " << failed;
}

void TestFileActions::explorer()
{
    QFETCH(QString, program);
    QFETCH(bool, starts);
    QFETCH(QString, call);
    QFETCH(QStringList, messages);
    AppFixture app;
    touch(app.path("a.txt"));
    addFile("item", app.path("a.txt"));
    OptionsForm->ExpEdit->setText(program);
    // One value serves both ways of starting: an empty program field uses the file manager's
    // answer, a filled one the answer for starting a program.
    app.shell.startResult = app.shell.fileManagerResult = starts;
    AppFixture::trigger("IDM_Explorer");
    // The file manager is expected to get the process's current directory, asked for here at the
    // moment of comparison.
    QCOMPARE(what(app.shell), QStringList{QString(call).replace("%dir", QDir::currentPath())});
    if (!messages.isEmpty()) {
        QCOMPARE(MsgBoxScript::shown().size(), 1);
        QCOMPARE(MsgBoxScript::shown()[0].caption, QString("Error"));
        QCOMPARE(MsgBoxScript::shown()[0].icon, MsgIcon::Warning);
    }
    QCOMPARE(AppFixture::takeMessages(), messages);
}

// The outcome depends on the chosen option, the item's file flag, the file's existence and the
// button. Only a flag of exactly 1 makes an item respond: 0 and 2 both do nothing, under either
// option for 2. A missing file gives "not found" even when the properties were asked for.
void TestFileActions::doubleClick_data()
{
    QTest::addColumn<bool>("openChosen");
    QTest::addColumn<int>("isFile");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("result"); // "opened", "properties", "not found" or "nothing"
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("popup"); // whether the tree keeps its pop-up menu
    const Qt::MouseButton left = Qt::LeftButton;
    QTest::newRow("open file") << true << 1 << true << "opened" << left << true;
    QTest::newRow("show properties") << false << 1 << true << "properties" << left << true;
    QTest::newRow("show properties, file missing") << false << 1 << false << "not found" << left << true;
    QTest::newRow("open, file missing") << true << 1 << false << "not found" << left << true;
    QTest::newRow("folder") << true << 0 << true << "nothing" << left << true;
    QTest::newRow("file flag other than 1") << true << 2 << true << "nothing" << left << true;
    QTest::newRow("file flag other than 1, properties") << false << 2 << true << "nothing" << left << true;
    // Only the left button double-clicks.
    QTest::newRow("middle button") << true << 1 << true << "nothing" << Qt::MiddleButton << true;
    QTest::newRow("middle button, properties") << false << 1 << true << "nothing" << Qt::MiddleButton << true;
    QTest::newRow("right button, no pop-up menu") << true << 1 << true << "nothing" << Qt::RightButton << false;
    QTest::newRow("left button, no pop-up menu") << true << 1 << true << "opened" << left << false;
}

void TestFileActions::doubleClick()
{
    QFETCH(bool, openChosen);
    QFETCH(int, isFile);
    QFETCH(bool, exists);
    QFETCH(QString, result);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, popup);
    AppFixture app;
    const QString path = app.path("a.txt");
    if (exists)
        touch(path);
    (openChosen ? OptionsForm->OpenRadioButton : OptionsForm->ShowRadioButton)->setChecked(true);
    // An item that is no file gets an empty path, while the row with flag 2 has a real, existing
    // one, so there the flag alone must stop the double-click.
    CatalogNode* node = addFile("item", isFile ? path : QString(), "", static_cast<std::uint8_t>(isFile));
    AppFixture::takeMessages();
    // Any dialog that opens is noted and closed; the watch ends with the test.
    QString shown;
    // A modal dialog would hold up the double-click below until someone closed it. The timer keeps
    // firing inside the dialog's own event loop, so it can note the name and reject the dialog.
    // Polling suits rows where no dialog may appear at all.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            dialog->reject();
        }
    });
    watch.start();
    TOutline* view = MainForm->Outline;
    // The rectangle is valid only if the row is laid out in the tree. Without this check the
    // clicks could land elsewhere, and the rows expecting "nothing" would pass for the wrong
    // reason.
    const QRect r = view->visualRect(MainForm->IndexOf(node));
    QVERIFY(r.isValid());
    // A double-click as a mouse gives it: a click, then the second press.
    // The row was clicked with the left button before, as a user would pick it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    if (!popup)
        MainForm->PopupMenu = nullptr; // as after File, Open cancelled
    QTest::mouseDClick(view->viewport(), button, {}, r.center());
    QCOMPARE(what(app.shell), result == "opened" ? QStringList{"openDefault  " + path} : QStringList());
    QCOMPARE(shown, result == "properties" ? FileForm->objectName() : QString());
    QCOMPARE(AppFixture::takeMessages(), result == "not found" ? QStringList{"File not found."} : QStringList());
    QVERIFY(!FileForm->isVisible());
}

// The look-up answers later; with no previewer installed the user is told
// once a run what Quick View looks for.
void TestFileActions::quickViewWithoutPreviewer()
{
    // With a previewer there is never a message. Without one the first request explains and the
    // second stays silent, but both still reach the shell, so the number of calls grows with each
    // pass.
    for (const bool found : {false, true}) {
        AppFixture app;
        touch(app.path("a.txt"));
        addFile("item", app.path("a.txt"));
        app.shell.quickViewResult = found;
        for (int time = 1; time <= 2; ++time) {
            AppFixture::trigger("IDM_QuickView");
            // The answer has not arrived yet when trigger() returns, so no box may be up at this
            // point. The wait below runs the event loop and lets it come in.
            QVERIFY(MsgBoxScript::shown().isEmpty());
            QTest::qWait(50);
            QCOMPARE(what(app.shell).size(), time);
            if (found || time == 2) {
                QCOMPARE(AppFixture::takeMessages(), QStringList());
                continue;
            }
            QCOMPARE(MsgBoxScript::shown().size(), 1);
            // Taken as a copy, because the record is emptied before the next pass, which starts by
            // expecting no boxes.
            const MsgBoxScript::Shown told = MsgBoxScript::shown()[0];
            QCOMPARE(told.caption, QString("Attention"));
            QCOMPARE(told.icon, MsgIcon::Information);
            QVERIFY2(told.text.startsWith("No previewer found.") && told.text.contains("Sushi") &&
                         told.text.contains("gnome-sushi"),
                     qPrintable(told.text));
            AppFixture::takeMessages();
        }
    }
}

// Opening the folder is tried only after the request to select the file has failed, and the user
// is told only when both have failed.
void TestFileActions::showInFolder_data()
{
    QTest::addColumn<bool>("selected");     // a file manager took the request to select the file
    QTest::addColumn<bool>("folderOpened"); // the folder could be opened instead
    QTest::addColumn<bool>("told");
    QTest::newRow("file selected") << true << true << false;
    QTest::newRow("folder instead") << false << true << false;
    QTest::newRow("no file manager") << false << false << true;
}

// The answer of the bus comes later; without a file manager that selects the
// file, its folder is opened.
void TestFileActions::showInFolder()
{
    QFETCH(bool, selected);
    QFETCH(bool, folderOpened);
    QFETCH(bool, told);
    AppFixture app;
    QVERIFY(QDir(app.dir()).mkdir("sub dir"));
    const QString path = app.path("sub dir/a b.txt");
    touch(path);
    addFile("item", path);
    Modified = false;
    app.shell.showInFileManagerResult = selected;
    app.shell.fileManagerResult = folderOpened;
    AppFixture::trigger("IDM_FShowFolder");
    // Directly after the command only the request itself may be recorded. The fallback depends on
    // the answer, which is delivered during the wait below.
    QCOMPARE(what(app.shell), QStringList{"showInFileManager  " + path});
    QTest::qWait(50);
    QStringList calls{"showInFileManager  " + path};
    if (!selected)
        calls << "openFileManager  " + app.path("sub dir");
    QCOMPARE(what(app.shell), calls);
    QCOMPARE(AppFixture::takeMessages(), told ? QStringList{"Cannot launch the file manager"} : QStringList());
    QVERIFY(!Modified);
}

void TestFileActions::copyPath()
{
    AppFixture app;
    // Any file, there or not: the path is text to paste elsewhere.
    const QString path = app.path("gone \u00fcber/a 'b'.txt");
    addFile("item", path);
    // A known text first, so the comparison cannot succeed on something an earlier test left
    // behind.
    QGuiApplication::clipboard()->setText("before");
    AppFixture::trigger("IDM_FCopyPath");
    QCOMPARE(QGuiApplication::clipboard()->text(), path);
    QCOMPARE(what(app.shell), QStringList());
    QCOMPARE(AppFixture::takeMessages(), QStringList());
}

// Opens the dialog several times in a row: for a plain file, for one whose texts are all too long,
// for the plain one again, and after that file was deleted. This shows that each opening fills and
// sizes the dialog afresh. The dialog is about the item added last, which is why the short one is
// added a second time.
void TestFileActions::propertiesFields()
{
    AppFixture app;
    QDir(app.dir()).mkdir("sub dir");
    const QString path = app.path("sub dir/Report 2004.final.doc");
    // Seven digits, to show that the size is written in plain bytes without group separators.
    touch(path, QByteArray(1234567, 'x'));
    addFile("A long name the user gave", path, "described");
    showProperties([&](TFileForm* f) {
        QCOMPARE(f->NLabel->text(), QString("Report 2004.final.doc"));
        QCOMPARE(f->PLabel->text(), app.path("sub dir") + "/");
        QCOMPARE(f->SLabel->text(), QString("1234567"));
        QCOMPARE(f->DLabel->text(), DateTimeText(QFileInfo(path).lastModified()));
        QCOMPARE(f->DescrEdit->text(), QString("described"));
        // Filling in the description must not count as editing it, or Ok could not tell an
        // untouched field from a changed one.
        QVERIFY(!f->DescrEdit->isModified());
        QCOMPARE(f->focusWidget(), f->DescrEdit);
    });

    // The width with short texts, kept to show that the long ones below do not widen the dialog.
    int width = 0;
    showProperties([&](TFileForm* f) { width = f->width(); });

    // A long name, type and program, each a single word, are shortened in
    // their middle and shown whole as tooltips; a long folder takes more
    // lines, and a word wider than a line is broken too.
    const QString deep = app.path(QString("folder_of_a_long_path").repeated(4) + "/sub-folder/");
    QVERIFY(QDir().mkpath(deep));
    const QString longName = QString("a_very_long_file_name_of_the_catalog").repeated(2) + ".typ";
    touch(deep + longName);
    const QString longType = QString("Typ_document_").repeated(8) + "end";
    const QString longProgram = QString("typ_viewer_").repeated(8) + "end";
    app.shell.types[".typ"] = FileTypeInfo{true, "application/x-typ", longType, {}, ""};
    // The label is expected to show only the last part of this path, the program's file name, and
    // not the folder before it.
    app.shell.defaultApps[".typ"] = AppEntry{"typ.desktop", "Typ", "/opt/typ/bin/" + longProgram, {}, true};
    addFile("long", deep + longName);
    showProperties([&](TFileForm* f) {
        QCOMPARE(f->width(), width);
        const std::pair<QLabel*, QString> lines[] = {
            {f->NLabel, longName}, {f->AppLabel, longType}, {f->OpenAppLabel, longProgram}};
        for (const auto& [label, whole] : lines) {
            // The form declares plain labels, so the cast also proves that these three are of the
            // shortening kind.
            auto* fit = dynamic_cast<FitLabel*>(label);
            QVERIFY(fit);
            QCOMPARE(fit->text(), whole);
            const QString shown = fit->shownText();
            // Cut in the middle means both ends survive: the long file name has to begin with
            // "a_ve" and end with ".typ", with the ellipsis character between them.
            QVERIFY2(shown.contains(QChar(0x2026)) && shown.startsWith(whole.left(4)) && shown.endsWith(whole.right(4)),
                     qPrintable(shown));
            QVERIFY(fit->fontMetrics().horizontalAdvance(shown) <= fit->contentsRect().width());
            QVERIFY(fit->contentsRect().right() <= fit->parentWidget()->contentsRect().right());
            // Sends the tooltip request directly, so the test needs no resting mouse pointer and
            // no delay.
            QHelpEvent help(QEvent::ToolTip, fit->rect().center(), fit->mapToGlobal(fit->rect().center()));
            QApplication::sendEvent(fit, &help);
            QCOMPARE(QToolTip::text(), whole);
        }
        QCOMPARE(f->PLabel->text(), deep);
        const QFontMetrics fm = f->PLabel->fontMetrics();
        // The fewest lines the path can need: a text 700 pixels wide in a label of 300 gives 700 /
        // 300 + 1 = 3. The label must be at least that many text lines high, or part of the path
        // would be cut off.
        const int least = fm.horizontalAdvance(deep) / f->PLabel->contentsRect().width() + 1;
        QVERIFY2(f->PLabel->height() >= least * fm.height(), qPrintable(QString::number(f->PLabel->height())));
        QVERIFY(f->PLabel->height() >= f->PLabel->heightForWidth(f->PLabel->width()));
    });
    // Short ones again: the dialog shrinks back, and a name shown whole has no tooltip.
    QToolTip::hideText();
    addFile("A long name the user gave", path, "described");
    showProperties([&](TFileForm* f) {
        QCOMPARE(f->PLabel->height(), f->PLabel->heightForWidth(f->PLabel->width()));
        auto* name = dynamic_cast<FitLabel*>(f->NLabel);
        QCOMPARE(name->shownText(), name->text());
        QTest::qWait(400); // the earlier tooltip's time to go
        QHelpEvent help(QEvent::ToolTip, name->rect().center(), name->mapToGlobal(name->rect().center()));
        QApplication::sendEvent(name, &help);
        QVERIFY(!QToolTip::isVisible());
    });

    // Gone: the dialog still fills, and says so where the date would be.
    QFile::remove(path);
    showProperties([&](TFileForm* f) {
        QCOMPARE(f->NLabel->text(), QString("Report 2004.final.doc"));
        QCOMPARE(f->DLabel->text(), QString("File not found"));
        QCOMPARE(f->SLabel->text(), QString());
    });
}

// The helper returns a description of what is wrong with the bevel and an empty string when it is
// right, so a failed comparison prints the fault itself.
void TestFileActions::panelsAreEtched()
{
    AppFixture app;
    const QString path = app.path("a.txt");
    touch(path);
    addFile("a.txt", path);
    showProperties([&](TFileForm* f) {
        for (QWidget* panel : {static_cast<QWidget*>(f->PropPanel), static_cast<QWidget*>(f->CPanel)})
            QCOMPARE(etchedBevelFault(panel), QString());
    });
}

// A location is a file name, optionally followed by a comma and an index. Text that is no number
// counts as 0, blanks before the digits are skipped, and only the low 16 bits are kept: 65539 is
// 65536 + 3 and so gives 3.
void TestFileActions::iconLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::newRow("no comma") << "shell.icons" << "shell.icons" << 0;
    QTest::newRow("placeholder") << "shell.icons,%1" << "shell.icons" << 0;
    QTest::newRow("blank and digit") << "shell.icons, 2" << "shell.icons" << 2;
    QTest::newRow("above 16 bits") << "shell.icons,65539" << "shell.icons" << 3;
    QTest::newRow("letters") << "shell.icons,abc" << "shell.icons" << 0;
}

void TestFileActions::iconLocation()
{
    QFETCH(QString, location);
    QFETCH(QString, file);
    QFETCH(int, index);
    AppFixture app;
    touch(app.path("a.typ"));
    app.shell.types[".typ"] = FileTypeInfo{true, "application/x-typ", "Typ document", {}, PathBytes(location)};
    // The fake shell has the red icon under the expected file and index alone, so the picture
    // turns red only if the location was taken apart correctly.
    app.shell.iconFiles[{PathBytes(file), index}] = solidIcon(Qt::red);
    app.shell.defaultApps[".typ"] = AppEntry{"typ.desktop", "Typ Viewer", "/opt/typ/bin/typview", solidIcon(Qt::blue), true};
    addFile("a", app.path("a.typ"));
    showProperties([&](TFileForm* f) {
        QCOMPARE(QColor(centre(f->AppImage)), QColor(Qt::red));
        // An index that is no number does not stop the filling.
        QCOMPARE(f->AppLabel->text(), QString("Typ document"));
        QCOMPARE(f->OpenAppLabel->text(), QString("typview"));
        QCOMPARE(f->OpenAppImage->toolTip(), QString("Typ Viewer"));
        QCOMPARE(QColor(centre(f->OpenAppImage)), QColor(Qt::blue));
    });
    // Includes the icon calls this time and allows exactly one, for example "extractIcon
    // shell.icons 3".
    QCOMPARE(what(app.shell, true), QStringList{"extractIcon " + file + " " + QString::number(index)});
}

// The file's own icon comes before the type's icon, and the default picture comes last. An
// unregistered type shows the default even if the file has an icon of its own. The application is
// independent of this: it is shown for an unregistered type as well.
void TestFileActions::typeAndApplication_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("ownIcon");
    QTest::addColumn<QString>("iconLocation");
    QTest::addColumn<bool>("hasApp");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("shown"); // "own", "type" or "default"
    QTest::addColumn<QString>("appText");
    QTest::addColumn<QString>("appName"); // the application's display name
    QTest::newRow("own icon, registered") << true << true << "type.icon" << true << "Typ document" << "own"
                                          << "typview" << "Typ Viewer";
    QTest::newRow("own icon, unregistered") << false << true << "" << true << "Unregistered" << "default"
                                            << "typview" << "Typ Viewer";
    // The label names the program's file whatever the entry is called.
    QTest::newRow("application without a name") << true << true << "type.icon" << true << "Typ document" << "own"
                                                << "typview" << "";
    QTest::newRow("type icon") << true << false << "type.icon" << false << "Typ document" << "type" << "Absent" << "";
    QTest::newRow("type without icon") << true << false << "" << false << "Typ document" << "default" << "Absent" << "";
    QTest::newRow("type icon missing") << true << false << "gone.icon" << false << "Typ document" << "default"
                                       << "Absent" << "";
    QTest::newRow("nothing known") << false << false << "" << false << "Unregistered" << "default" << "Absent" << "";
}

void TestFileActions::typeAndApplication()
{
    QFETCH(bool, registered);
    QFETCH(bool, ownIcon);
    QFETCH(QString, iconLocation);
    QFETCH(bool, hasApp);
    QFETCH(QString, typeText);
    QFETCH(QString, shown);
    QFETCH(QString, appText);
    QFETCH(QString, appName);
    AppFixture app;
    const QString path = app.path("a.typ");
    touch(path);
    if (registered)
        app.shell.types[".typ"] = FileTypeInfo{true, "application/x-typ", "Typ document", {}, PathBytes(iconLocation)};
    if (ownIcon)
        app.shell.icons[PathBytes(path)] = solidIcon(Qt::green);
    // Present in every row, so whether it is shown depends only on the location given with the
    // type; "gone.icon" finds nothing and falls back to the default.
    app.shell.iconFiles[{"type.icon", 0}] = solidIcon(Qt::red);
    if (hasApp)
        app.shell.defaultApps[".typ"] = AppEntry{"typ.desktop", appName, "/opt/typ/bin/typview", {}, true};
    addFile("a", path);
    showProperties([&](TFileForm* f) {
        QCOMPARE(f->AppLabel->text(), typeText);
        // The default picture has no colour known to this test, so it is compared with the form's
        // own copy.
        if (shown == "default")
            QVERIFY(sameImage(f->AppImage, f->DefaultImage));
        else
            QCOMPARE(QColor(centre(f->AppImage)), QColor(shown == "own" ? Qt::green : Qt::red));
        QCOMPARE(f->OpenAppLabel->text(), appText);
        QCOMPARE(f->OpenAppImage->toolTip(), appName);
        // An application without an icon, or none, leaves the picture empty.
        QVERIFY(f->OpenAppImage->pixmap().isNull());
    });
}

// A time of exactly 00:00:00 is left out of the text, but two seconds past midnight already brings
// it back. The seconds are looked for because they must not be dropped.
void TestFileActions::midnightShowsTheDateAlone()
{
    AppFixture app;
    const QString path = app.path("a.txt");
    touch(path);
    const QDate day(2004, 6, 15);
    const struct {
        QTime time;
        bool withTime;
    } cases[] = {{QTime(0, 0, 0), false}, {QTime(0, 0, 2), true}, {QTime(23, 59, 58), true}};
    addFile("a", path);
    for (const auto& c : cases) {
        const QDateTime when(day, c.time);
        QFile f(path);
        // The file must be open for its time to be set. ReadWrite keeps the content, and closing
        // before the dialog opens means the dialog sees the final time.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        f.close();
        const QString date = QLocale::system().toString(day, QLocale::ShortFormat);
        showProperties([&](TFileForm* form) {
            if (c.withTime) {
                QVERIFY2(form->DLabel->text().startsWith(date + " "), qPrintable(form->DLabel->text()));
                QVERIFY(form->DLabel->text().contains(c.time.toString("ss")));
            } else {
                QCOMPARE(form->DLabel->text(), date);
            }
        });
    }
}

// These locales place a time zone differently around the time, so each would leave its own kind of
// remnant if the zone were cut out carelessly. The expected texts have neither zone nor stray
// brackets, commas or blanks.
void TestFileActions::dateWithoutZone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    QTest::newRow("zone in brackets") << "ca_ES" << "15:04:06";
    QTest::newRow("zone in square brackets, day period") << "zh_TW" << QString::fromUtf8("\u4e0b\u53483:04:06");
    QTest::newRow("comma before the zone") << "be_BY" << "15:04:06";
    QTest::newRow("zone in front") << "zh_CN" << "15:04:06";
}

// The dialog's date is the program's one date text, in the user's locale.
void TestFileActions::dateWithoutZone()
{
    QFETCH(QString, locale);
    QFETCH(QString, time);
    AppFixture app;
    const QString path = app.path("a.txt");
    touch(path);
    const QDateTime when(QDate(2005, 12, 21), QTime(15, 4, 6));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    addFile("a", path);
    // Remembers the default locale before it is replaced. The guard restores it even when a check
    // fails, or all later tests would run in this row's locale.
    const QLocale was;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(was); });
    showProperties([&](TFileForm* form) {
        QCOMPARE(form->DLabel->text(), QLocale().toString(when.date(), QLocale::ShortFormat) + " " + time);
        QCOMPARE(form->DLabel->text(), DateTimeText(when));
    });
}

void TestFileActions::sizeAbove4GiB()
{
    AppFixture app;
    const QString path = app.path("big.bin");
    // 5368709127 bytes. Kept in 32 bits it would wrap round to 1073741831, so a narrowing anywhere
    // on the way to the label would show.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Sets the length without writing any data, so on file systems with sparse files this takes
    // hardly any space or time.
    if (!f.resize(size))
        QSKIP("this file system cannot hold a sparse file of 5 GiB");
    f.close();
    addFile("big", path);
    showProperties([&](TFileForm* form) { QCOMPARE(form->SLabel->text(), QString::number(size)); });
}

void TestFileActions::okAndCancel_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed"); // "" for untouched
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("modified");
    QTest::newRow("ok untouched") << QByteArray("old") << "" << true << QByteArray("old") << false;
    // The byte E9 alone is not valid UTF-8. Reading the text into the field and writing it back
    // could change it, so an untouched description must keep its bytes.
    QTest::newRow("ok untouched, not UTF-8") << QByteArray("caf\xe9") << "" << true << QByteArray("caf\xe9") << false;
    QTest::newRow("ok edited") << QByteArray("old") << "new text" << true << QByteArray("new text") << true;
    // The same bytes again change nothing, so there is nothing to save.
    QTest::newRow("ok typed back") << QByteArray("old") << "old" << true << QByteArray("old") << false;
    QTest::newRow("ok cleared") << QByteArray("old") << "\b" << true << QByteArray() << true;
    QTest::newRow("cancel edited") << QByteArray("old") << "new text" << false << QByteArray("old") << false;
}

// Edits the description through the keyboard and closes with Ok or Cancel, then checks the stored
// bytes, the Modified flag and the memo in the main window.
void TestFileActions::okAndCancel()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);
    QFETCH(bool, modified);
    AppFixture app;
    touch(app.path("a.txt"));
    CatalogNode* node = addFile("a", app.path("a.txt"), before.constData());
    Modified = false;
    showProperties(
        [&](TFileForm* f) {
            if (typed.isEmpty())
                return;
            // Emptying the field comes first in each edited row. "\b" stops there; any other text
            // is typed afterwards, so "old" typed over "old" is a real edit that ends with the
            // same bytes.
            f->DescrEdit->selectAll();
            QTest::keyClick(f->DescrEdit, Qt::Key_Backspace);
            if (typed != "\b")
                QTest::keyClicks(f->DescrEdit, typed);
        },
        ok);
    QCOMPARE(QByteArray::fromStdString(node->Data()->Descr.str()), after);
    QCOMPARE(Modified, modified);
    // Ok shows the item again.
    QCOMPARE(MainForm->DMemo->toPlainText(), ToQString(after.toStdString()));
}

// A stored description may fit as it is and still be too long once edited, because it is then
// measured as UTF-8. Ok must refuse it, leave the dialog open and keep the old bytes until enough
// has been deleted.
void TestFileActions::tooLongDescriptionIsRefused()
{
    AppFixture app;
    touch(app.path("a.txt"));
    // 200 bytes in a catalog made on Windows, 400 as UTF-8.
    const std::string windows(200, '\xE9');
    CatalogNode* node = addFile("a", app.path("a.txt"), windows.c_str());
    Modified = false;
    showProperties([&](TFileForm* f) {
        QVERIFY(!f->DescrEdit->fits());
        // Puts the cursor at the end without selecting, so Backspace removes one letter. That
        // makes it an edited text of 199 letters, or 398 bytes, still over the limit of 255.
        f->DescrEdit->end(false);
        QTest::keyClick(f->DescrEdit, Qt::Key_Backspace);
        QTest::mouseClick(f->OkBitBtn, Qt::LeftButton);
        QVERIFY(f->isVisible()); // refused, not cut
        QCOMPARE(AppFixture::takeMessages(),
                 QStringList{QStringLiteral("The text is longer than 255 bytes. Please shorten it.")});
        QCOMPARE(node->Data()->Descr.str(), windows);
        // Deleting 100 of the 199 letters leaves 99, which take 198 bytes and fit. The Ok that
        // follows this callback then stores them.
        f->DescrEdit->setSelection(0, 100);
        QTest::keyClick(f->DescrEdit, Qt::Key_Delete);
    });
    QCOMPARE(ToQString(node->Data()->Descr.view()), QStringLiteral("\u00e9").repeated(99));
    QVERIFY(Modified);
}

// The class with Q_OBJECT stands in a .cpp file, so the code moc generates for it has to be
// included here, after the class is complete.
QLY_GUI_TEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
