// The ways to a catalog beyond the open dialog's list: File, Recent catalogs,
// Browse to another folder, a double-click in the list; and the window's
// size and place kept for the next start. Offscreen, through the controls.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"
#include "support/TestFiles.h"

#include "CatalogBytes.h"
#include "mainwin/Windows.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Savef.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "settings/UserState.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QSplitter>

namespace {
// Drives the main window, the open form and the save form of a started program and compares the
// recent list, CurrentFile, the title and the tree with what each step should leave. The helpers
// open a catalog, bring the menu up to date and read it back as one string list, so order, text
// and enabled state are compared together. Modal dialogs are worked from a callback that is
// registered before the command that shows them, because that command does not return until the
// dialog is closed.
const QByteArray Catalog = catalogFile({{1, "Trip", 0, "", "Summer"}});

// The Recent catalogs menu as the user sees it when opening it.
QStringList recentMenu()
{
    // Emitted by hand, as no menu is really opened: whatever fills it on this signal has to run
    // before the actions are read.
    emit MainForm->IDM_Recent->aboutToShow();
    QStringList out;
    for (const QAction* a : MainForm->IDM_Recent->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]")));
    return out;
}

// Clicks a Browse button and picks path in the file dialog it shows, typed as
// a user may (picking in its list waits on its folder being read); the
// dialog's filter, or empty when no file dialog came.
QString browseTo(QPushButton* browse, const QString& path)
{
    QString filter;
    // The dialog of the button is still the modal one until the file dialog shows.
    auto* poll = new QTimer(browse);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        filter = dialog->nameFilters().join(QLatin1Char(';'));
        auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!typed) {
            dialog->reject();
            QFAIL("the file dialog has no file name field");
        }
        typed->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
    browse->click();
    delete poll;
    return filter;
}

// Opens a catalog as the command line or the open dialog would.
void open(const AppFixture& app, const QString& name)
{
    // The form gets the short name and the full path in the file system's encoding. A failed check
    // below leaves just this helper; the calling test runs on.
    const std::string path = QFile::encodeName(app.path(name)).toStdString();
    QVERIFY(OpenForm->OpenFile(name.toStdString(), path));
}

// The number is the 1-based place in the list, as in IDM_Recent2. The menu is refreshed first, so
// the action matches the list as it stands now.
void triggerRecent(int number)
{
    recentMenu();
    AppFixture::trigger(qPrintable(QStringLiteral("IDM_Recent%1").arg(number)));
}
} // namespace

class TestRecent : public QObject {
    Q_OBJECT
private slots:
    void listsOpenedAndSavedNewestFirst();
    void keepsEightAndNeverTouchesOptions();
    void choosingOpens();
    void goneCatalogIsMarkedAndRemoved();
    void clearList();
    void browseOpensAnotherFolder();
    void browseSavesInAnotherFolder();
    void doubleClickOpensAndLabelNamesTheFolder();
    void windowPlaceKept();
    void openFoldersKeptPerCatalog();
};

void TestRecent::listsOpenedAndSavedNewestFirst()
{
    AppFixture app;
    // An empty list still shows three entries: a disabled placeholder, the separator and a
    // disabled Clear.
    QCOMPARE(recentMenu(), (QStringList{"No recent catalogs [off]", "-", "&Clear list [off]"}));
    app.writeFile(QStringLiteral("a.qly"), Catalog);
    app.writeFile(QStringLiteral("Tom & Jerry.qly"), Catalog);
    open(app, QStringLiteral("a.qly"));
    open(app, QStringLiteral("Tom & Jerry.qly"));
    // Saved under a new name, below the working directory.
    QDir(app.dir()).mkdir(QStringLiteral("sub"));
    // The save form is filled and its OK handler called directly, without showing it. The name is
    // relative, yet the menu must list the full path.
    SaveForm->SaveEdit->setText(QStringLiteral("sub/b.qly"));
    SaveForm->OkBitBtnClick();
    // Opened again: to the front, not twice.
    open(app, QStringLiteral("a.qly"));
    // Four steps, three entries: a, Tom & Jerry, sub/b, then a again, which moves from third place
    // to first. The ampersand is doubled, since a single one in a menu text would mark a shortcut
    // letter.
    QCOMPARE(recentMenu(), (QStringList{"&1 " + app.path("a.qly"), "&2 " + app.path("sub/b.qly"),
                                        "&3 " + app.path("Tom && Jerry.qly"), "-", "&Clear list"}));
}

void TestRecent::keepsEightAndNeverTouchesOptions()
{
    AppFixture app;
    // Taken before any catalog is opened and compared byte for byte at the end: the list must be
    // kept somewhere else.
    const QByteArray options = app.readFile(QStringLiteral("options.dat"));
    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("c%1.qly").arg(i);
        app.writeFile(name, Catalog);
        open(app, name);
    }
    const QStringList menu = recentMenu();
    // Nine catalogs were opened and eight stay, plus the separator and Clear.
    QCOMPARE(menu.size(), 8 + 2);
    QCOMPARE(menu.first(), "&1 " + app.path("c9.qly"));
    // Index 7 is the eighth and last catalog. c9 down to c2 fill the list, so c1, the oldest, has
    // dropped out.
    QCOMPARE(menu[7], "&8 " + app.path("c2.qly"));
    QCOMPARE(app.readFile(QStringLiteral("options.dat")), options);
    QVERIFY(QFileInfo(PathString(StateDirectory())).isDir());
    QVERIFY(!QFileInfo(PathString(StateDirectory())).absoluteFilePath().startsWith(app.dir()));
}

void TestRecent::choosingOpens()
{
    AppFixture app;
    app.writeFile(QStringLiteral("a.qly"), Catalog);
    // Two items here against one in a.qly, so the item count tells which catalog is in the tree.
    app.writeFile(QStringLiteral("b.qly"), catalogFile({{1, "Other", 0, "", ""}, {1, "Two", 0, "", ""}}));
    open(app, QStringLiteral("a.qly"));
    open(app, QStringLiteral("b.qly"));
    // A changed catalog is asked about first, as Open asks.
    MainForm->Tree.AddChild(0, "added", TNodeData{"", 0, ""});
    // The flag is set directly; the question about saving depends on it.
    Modified = true;
    // Queued beforehand, because the message box comes up inside the trigger call.
    MsgBoxScript::setNextAnswer(MsgAnswer::No);
    // b.qly was opened last and is number 1, so 2 is a.qly.
    triggerRecent(2);
    QCOMPARE(AppFixture::takeMessages(), QStringList{"Save changes to b.qly?"});
    QCOMPARE(CurrentFile, std::string("a.qly"));
    QCOMPARE(AppFixture::shownTitle(), QStringLiteral("Quillery - a.qly"));
    QCOMPARE(MainForm->Tree.ItemCount(), 1);
    QVERIFY(AppFixture::enabled("IDM_Save"));
    QCOMPARE(recentMenu().first(), "&1 " + app.path("a.qly"));
}

void TestRecent::goneCatalogIsMarkedAndRemoved()
{
    AppFixture app;
    app.writeFile(QStringLiteral("a.qly"), Catalog);
    app.writeFile(QStringLiteral("gone.qly"), Catalog);
    open(app, QStringLiteral("gone.qly"));
    open(app, QStringLiteral("a.qly"));
    // Removed only after it was listed, so the entry outlives its file.
    QVERIFY(QFile::remove(app.path("gone.qly")));
    QCOMPARE(recentMenu()[1], "&2 " + app.path("gone.qly") + " (missing)");
    // Choosing the entry is what takes it off; opening the menu above merely marked it.
    triggerRecent(2);
    QCOMPARE(AppFixture::takeMessages(),
             QStringList{"The catalog " + app.path("gone.qly") + " is no longer there; it is taken off the list."});
    // The open catalog stays as it was.
    QCOMPARE(CurrentFile, std::string("a.qly"));
    QCOMPARE(recentMenu(), (QStringList{"&1 " + app.path("a.qly"), "-", "&Clear list"}));
}

void TestRecent::clearList()
{
    AppFixture app;
    app.writeFile(QStringLiteral("a.qly"), Catalog);
    open(app, QStringLiteral("a.qly"));
    recentMenu();
    AppFixture::trigger("IDM_RecentClear");
    QCOMPARE(recentMenu(), (QStringList{"No recent catalogs [off]", "-", "&Clear list [off]"}));
    // Clearing touches the list alone, not the open catalog.
    QCOMPARE(CurrentFile, std::string("a.qly"));
}

void TestRecent::browseOpensAnotherFolder()
{
    AppFixture app;
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString path = QDir(other.path()).filePath(QStringLiteral("far away.qly"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(Catalog) == Catalog.size());
    }
    QString filter;
    AppFixture::whenModal([&](QWidget* w) {
        auto* open = qobject_cast<TOpenForm*>(w);
        QVERIFY(open);
        QCOMPARE(open->BrowseBitBtn->text(), QStringLiteral("&Browse\u2026"));
        filter = browseTo(open->BrowseBitBtn, path);
        if (open->isVisible())
            open->reject();
    });
    AppFixture::trigger("IDM_Open");
    QCOMPARE(filter, QStringLiteral("Quillery catalogs (*.qly)"));
    QVERIFY(!OpenForm->isVisible());
    QCOMPARE(QString::fromStdString(CurrentFile), path);
    QCOMPARE(AppFixture::shownTitle(), "Quillery - " + path);
    QCOMPARE(MainForm->Tree.ItemCount(), 1);
    // Save writes where it came from, not into the working directory.
    MainForm->Tree.AddChild(0, "More", TNodeData{"", 0, ""});
    AppFixture::trigger("IDM_Save");
    QCOMPARE(QFileInfo(path).size(), 26 + 2 * 771);
    QVERIFY(!QFile::exists(app.path("far away.qly")));
    QCOMPARE(recentMenu().first(), "&1 " + path);
}

// Save as, Browse: the system's save dialog with the catalogs' filter; the
// name picked there is taken as if typed, so a bare name gets ".qly" and a
// file it would replace is asked about once, in the program's own words.
void TestRecent::browseSavesInAnotherFolder()
{
    AppFixture app;
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString taken = QDir(other.path()).filePath(QStringLiteral("taken.qly"));
    {
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep") == 4);
    }
    AppFixture::trigger("IDM_New");
    MainForm->Tree.AddChild(0, "Trip", TNodeData{"Summer", 0, ""});
    QStringList filters;
    bool stayedOpen = false;
    AppFixture::whenModal([&](QWidget* w) {
        auto* save = qobject_cast<TSaveForm*>(w);
        QVERIFY(save);
        QCOMPARE(save->BrowseBitBtn->text(), QStringLiteral("&Browse\u2026"));
        // No to the question keeps the dialog open for another name.
        filters << browseTo(save->BrowseBitBtn, taken);
        stayedOpen = save->isVisible();
        // Offered again, the existing file would be picked in the dialog's
        // list once its folder is read, over the name typed meanwhile.
        save->SaveEdit->clear();
        filters << browseTo(save->BrowseBitBtn, QDir(other.path()).filePath(QStringLiteral("trip")));
        if (save->isVisible())
            save->reject();
    });
    AppFixture::trigger("IDM_Saveas");
    QCOMPARE(filters, (QStringList{"Quillery catalogs (*.qly)", "Quillery catalogs (*.qly)"}));
    QCOMPARE(AppFixture::takeMessages(), QStringList{taken + " already exists. Replace it?"});
    QVERIFY(stayedOpen);
    QCOMPARE(QFileInfo(taken).size(), 4);
    const QString path = QDir(other.path()).filePath(QStringLiteral("trip.qly"));
    QCOMPARE(QString::fromStdString(CurrentFile), path);
    QCOMPARE(AppFixture::shownTitle(), "Quillery - " + path);
    QCOMPARE(QFileInfo(path).size(), 26 + 771);
    QVERIFY(AppFixture::enabled("IDM_Save"));
}

void TestRecent::doubleClickOpensAndLabelNamesTheFolder()
{
    AppFixture app;
    app.writeFile(QStringLiteral("a.qly"), Catalog);
    app.writeFile(QStringLiteral("b.qly"), catalogFile({{1, "B", 0, "", ""}}));
    QString label;
    AppFixture::whenModal([&](QWidget* w) {
        auto* open = qobject_cast<TOpenForm*>(w);
        QVERIFY(open);
        label = open->DirectoryLabel->text();
        QListWidget* list = open->FileListBox;
        QCOMPARE(list->count(), 2);
        // Row 1 is b.qly, the second of the two. The rectangle is in viewport coordinates, which
        // is why the mouse events go to the viewport and not to the list.
        const QRect row = list->visualItemRect(list->item(1));
        // The press of a double-click comes first, as from a real mouse.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // If the double-click did not close the form, reject it, or the trigger below would not
        // return.
        if (open->isVisible())
            open->reject();
    });
    AppFixture::trigger("IDM_Open");
    QCOMPARE(label, "In " + QDir::toNativeSeparators(app.dir()));
    QVERIFY(!OpenForm->isVisible());
    QCOMPARE(CurrentFile, std::string("b.qly"));
    QCOMPARE(MainForm->Tree.ItemCount(), 1);
}

void TestRecent::windowPlaceKept()
{
    AppFixture app;
    // The first start: the usual size, centred (give or take the frame, known once shown).
    QCOMPARE(MainForm->size(), QSize(452, 367));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(MainForm->frameGeometry().center().x() - screen.center().x()) <= 4);
    QVERIFY(qAbs(MainForm->frameGeometry().center().y() - screen.center().y()) <= 4);

    MainForm->setGeometry(40, 50, 610, 420);
    MainForm->HorzSplitter->setSizes({300, 307});
    // Gives the event loop time to settle the layout before the sizes are read.
    QTest::qWait(20);
    // Read back, not taken from the call above, since a splitter may adjust the sizes it is given.
    const QList<int> sizes = MainForm->HorzSplitter->sizes();
    const QRect placed = MainForm->geometry();
    DestroyWindows();

    // The next start, in this home, comes back where it was left.
    AppFixture next(true, {}, StartAs{std::nullopt, true});
    // MainForm is the second start's window by now; the first was destroyed, and the values
    // compared were copied before that.
    QCOMPARE(MainForm->geometry(), placed);
    QCOMPARE(MainForm->HorzSplitter->sizes(), sizes);
}

// Each catalog opens the folders that were open when it was last seen,
// whether it was left for another, or the program ended, and its file is not touched.
void TestRecent::openFoldersKeptPerCatalog()
{
    const QByteArray a = catalogFile({{1, "Docs"}, {2, "Letters"}, {3, "2004"}, {1, "Music"}, {2, "Jazz"}});
    const QByteArray b = catalogFile({{1, "Docs"}, {2, "Other"}});
    QTemporaryDir files;
    QVERIFY(writeFile(files.filePath(QStringLiteral("a.qly")), a) && writeFile(files.filePath(QStringLiteral("b.qly")), b));
    const QString pathA = QFileInfo(files.filePath(QStringLiteral("a.qly"))).canonicalFilePath();
    const QString pathB = QFileInfo(files.filePath(QStringLiteral("b.qly"))).canonicalFilePath();
    auto openByPath = [](const QString& path) {
        const std::string bytes = QFile::encodeName(path).toStdString();
        return OpenForm->OpenFile(bytes, bytes);
    };
    {
        AppFixture app;
        QVERIFY(openByPath(pathA));
        MainForm->Tree.SetExpanded(*byName("Docs"), true);
        MainForm->Tree.SetExpanded(*byName("Letters"), true);
        QVERIFY(openByPath(pathB));
        QVERIFY(!byName("Docs")->Expanded()); // the other catalog's folder of that name
        QVERIFY(QTest::qWaitFor([&] { return !LoadOpenFolders(pathA).empty(); }, 5000));
        // Kept a while after the change, with no end of the run to wait for.
        MainForm->Tree.SetExpanded(*byName("Docs"), true);
        QVERIFY(QTest::qWaitFor([&] { return !LoadOpenFolders(pathB).empty(); }, 5000));
    }
    AppFixture next(true, {}, StartAs{std::nullopt, true});
    QVERIFY(openByPath(pathA));
    for (const auto& [name, open] : {std::pair{"Docs", true}, {"Letters", true}, {"2004", false}, {"Music", false}}) {
        QCOMPARE(byName(name)->Expanded(), open);
        QCOMPARE(MainForm->Outline->isExpanded(MainForm->IndexOf(byName(name))), open);
    }
    QVERIFY(!Modified);
    QVERIFY(openByPath(pathB));
    QVERIFY(byName("Docs")->Expanded());
    QCOMPARE(readAll(pathA), a);
    QCOMPARE(readAll(pathB), b);
}

QLY_GUI_TEST_MAIN(TestRecent)
#include "tst_recent.moc"
