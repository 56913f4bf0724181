// The main window offscreen: start-up state, the selection refresh, keys,
// the right click, short-cuts and the enabling table.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"
#include "support/Bevel.h"

#include "catalog/Document.h"
#include "app/Form.h"
#include "catalog/Openf.h"
#include "catalog/Savef.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "catalog/QtText.h"
#include "mainwin/Main.h"
#include "report/Infof.h"
#include "report/Rdonef.h"
#include "report/Reportf.h"
#include "settings/Aboutf.h"
#include "settings/Optionsf.h"
#include "settings/UserState.h"
#include "shell/Filef.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolBar>

#include <cmath>
#include <map>

namespace {
// The node's ancestors must be expanded first, since a row under a collapsed parent has no valid
// rectangle. A failed QVERIFY returns from this helper alone: the test is marked as failed, but
// the caller goes on.
void clickRow(CatalogNode* node, Qt::MouseButton button = Qt::LeftButton)
{
    TOutline* view = MainForm->Outline;
    const QRect r = view->visualRect(MainForm->IndexOf(node));
    QVERIFY(r.isValid());
    // visualRect gives viewport coordinates, and an item view takes its mouse events through the
    // viewport, so the click is sent there and not to the view itself.
    QTest::mouseClick(view->viewport(), button, {}, r.center());
}

// Docs (described) > Letters > 2004, then notes.txt at the top level.
struct Sample {
    // The pointers refer to nodes held by MainForm->Tree, so use them only while those nodes are
    // still in it.
    CatalogNode* docs;
    CatalogNode* letters;
    CatalogNode* y2004;
    CatalogNode* notes;
};

// Call this on an empty tree: the four nodes are fetched by the fixed indexes 1 to 4, which would
// be other nodes if anything came before them. Items that a test needs besides these are added
// afterwards.
Sample buildSample()
{
    CatalogTree& t = MainForm->Tree;
    t.AddChild(0, "Docs", folder("My documents"));
    t.AddChild(1, "Letters", folder());
    t.AddChild(2, "2004", folder("Letters of 2004"));
    t.AddSibling(0, "notes.txt", file("/home/u/notes.txt", "Notes"));
    // Indexes start at 1 and run depth first, a parent before its children: Docs is 1, Letters 2,
    // 2004 3 and notes.txt 4. Index 0 stands for the top level as the place to add to.
    return {&t.Item(1), &t.Item(2), &t.Item(3), &t.Item(4)};
}
// What a run of pixels shows, from a step by step: "none" (all background),
// "line N" (one run of N pixels of the line colour, nothing else), or
// "mixed" (anything else: two runs, or colours between, as a blurred line has).
QString lineAcross(const QImage& image, QPoint from, QPoint step, int count, QRgb line, QRgb background)
{
    int runs = 0;
    int width = 0;
    bool inRun = false;
    for (int i = 0; i < count; ++i) {
        const QRgb c = image.pixel(from + i * step);
        if (c == line) {
            // A run is counted at its first pixel, and the background resets inRun, so
            // neighbouring line pixels count once.
            runs += inRun ? 0 : 1;
            ++width;
            inRun = true;
        } else if (c == background) {
            inRun = false;
        } else {
            // A single pixel of another colour settles the answer, so a smoothed edge is caught
            // even when a full line lies beside it.
            return QStringLiteral("mixed");
        }
    }
    if (runs == 0)
        return QStringLiteral("none");
    return runs == 1 ? QStringLiteral("line %1").arg(width) : QStringLiteral("mixed");
}
} // namespace

// Each test but titleFromProgramFile makes its own AppFixture before it touches MainForm or the
// other globals. Where a name has a _data twin, Qt Test runs the function once for each row, so
// every row begins with a new fixture and no row may depend on what an earlier one did.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void windowsInCreationOrder();
    void startupState_data();
    void startupState();
    void shortcutsFollowTheEditMenu();
    void standardKeysFollowEnabling_data();
    void standardKeysFollowEnabling();
    void selectionRefresh();
    void pathBarDecodesEachText();
    void pathBarIsEtched();
    void pathBarFitsItsFont_data();
    void pathBarFitsItsFont();
    void windowPlaceKeptWhenItChanges();
    void treeLines_data();
    void treeLines();
    void emptyTreeRefresh();
    void keyboardMovesRefresh();
    void rightClickKeepsCurrent();
    void onlyTheLeftButtonPicks_data();
    void onlyTheLeftButtonPicks();
    void collapseHidesAndCollapsesDescendants();
    void enterTogglesCurrent();
    void expandKeysKeepCurrent();
    void enablingRows_data();
    void enablingRows();
    void enablingNamesEveryCommand();
    void enablingSequences_data();
    void enablingSequences();
    void menus_data();
    void menus();
    void emptyTreeSaysHowToStart_data();
    void emptyTreeSaysHowToStart();
    void speedBar();
    void picturesFollowState();
    void expandedEmptyFolderShowsNewChild();
    void removeKeepsViewInStep();
    void doubleClickToggles();
    void rightClickPopup_data();
    void rightClickPopup();
    void uncaughtErrorsGoToTheErrorBox();
    void questionsAnswerNoToEscapeAndCloseBox_data();
    void questionsAnswerNoToEscapeAndCloseBox();
    void failedAddsGoToTheErrorBox();
    void titleFromProgramFile_data();
    void titleFromProgramFile();
};

// QObject::children() lists children in the order they were added, so the object names read from
// it give the creation order. The global pointers are then matched with the same list, place by
// place, which shows that each one points to the dialog of its name.
void TestMainWindow::windowsInCreationOrder()
{
    AppFixture app;
    // The dialogs are children of the main window in the order they were made;
    // the options dialog comes last, as it may reopen a catalog through the others.
    QStringList dialogs;
    // The cast leaves out the other children of the window, such as its actions, so the list holds
    // forms alone.
    for (QObject* o : MainForm->children())
        if (qobject_cast<TForm*>(o))
            dialogs << o->objectName();
    QCOMPARE(dialogs, (QStringList{"AddForm", "OpenForm", "SaveForm", "EditForm", "FileForm", "InfoForm", "ReportForm",
                                   "RDoneForm", "AboutForm", "OptionsForm"}));
    const QWidget* globals[] = {AddForm, OpenForm, SaveForm, EditForm, FileForm, InfoForm,
                                ReportForm, RDoneForm, AboutForm, OptionsForm};
    // A null global becomes an empty string, so a dialog that was not made fails the comparison
    // instead of crashing the test.
    for (std::size_t k = 0; k < std::size(globals); ++k)
        QCOMPARE(globals[k] ? globals[k]->objectName() : QString(), dialogs.value(qsizetype(k)));
}

// Each command gets a row of its own, so a failure names the command. The entries of the two
// pop-up menus are among the enabled ones, although no pop-up menu is attached to the tree at
// start-up.
void TestMainWindow::startupState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("available");
    for (const char* n : {"IDM_File", "IDM_Options", "IDM_Help", "IDM_New", "IDM_Open", "IDM_Info", "IDM_Explorer",
                          "IDM_Exit", "IDM_General", "IDM_Help1", "IDM_About", "NewSpeedItem", "OpenSpeedItem",
                          "ExitSpeedItem", "OptionsSpeedItem", "HelpSpeedItem", "IDM_PEdit", "IDM_PDelete",
                          "IDM_FOpen", "IDM_QuickView", "IDM_FProp", "IDM_FDelete"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    for (const char* n : {"IDM_Folder", "IDM_Tools", "IDM_Save", "IDM_Saveas", "IDM_Add", "IDM_Delete", "IDM_Edit",
                          "IDM_Report", "SaveSpeedItem", "AddSpeedItem", "DeleteSpeedItem", "PropsSpeedItem",
                          "ReportSpeedItem"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

// The checks of title, panes and globals are the same in every row; just the command looked up by
// name differs.
void TestMainWindow::startupState()
{
    QFETCH(QString, name);
    QFETCH(bool, available);
    AppFixture app;
    QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillery "));
    QCOMPARE(MainForm->Tree.ItemCount(), 0);
    QVERIFY(MainForm->PathPanel->text().isEmpty());
    QVERIFY(MainForm->DMemo->toPlainText().isEmpty());
    QVERIFY(!MainForm->PopupMenu);
    QVERIFY(!MainForm->AcceptsDrops());
    QCOMPARE(QString::fromStdString(CurrentFile), QStringLiteral("Untitled.qly"));
    QVERIFY(!Modified);
    QCOMPARE(AppFixture::enabled(name.toLatin1().constData()), available);
    // Start-up must also be silent: a message box shown while the windows were made would be found
    // here.
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

// The keys are pressed in four states in turn: at start-up, with the items enabled under a
// disabled menu, with a new empty catalog, and with a current item. Each state builds on the one
// before, so the order of the blocks matters.
void TestMainWindow::shortcutsFollowTheEditMenu()
{
    AppFixture app;
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    MainForm->Outline->setFocus();
    struct Key {
        const char* action;
        Qt::Key key;
    };
    const Key keys[] = {{"IDM_Add", Qt::Key_A}, {"IDM_Delete", Qt::Key_D}, {"IDM_Edit", Qt::Key_P}};
    // Returns how often the key triggered its action. The -1 for a window that does not become
    // active matches no expected count, so a lost activation cannot pass for a short-cut that was
    // rightly blocked.
    auto presses = [&](const Key& k) {
        // A dialog closed before leaves no window active on this platform.
        MainForm->activateWindow();
        if (!QTest::qWaitForWindowActive(MainForm))
            return qsizetype(-1);
        QSignalSpy spy(AppFixture::action(k.action), &QAction::triggered);
        QTest::keyClick(MainForm->Outline, k.key, Qt::ControlModifier);
        return spy.count();
    };
    for (const Key& k : keys)
        QCOMPARE(presses(k), 0); // the Edit menu is disabled at start-up

    // Enable the items themselves but keep their menu disabled: still blocked.
    for (const Key& k : keys)
        AppFixture::action(k.action)->setEnabled(true);
    for (const Key& k : keys)
        QCOMPARE(presses(k), 0);

    // This enables the Edit menu and also disables Delete and Properties again, undoing the
    // setEnabled(true) above. That is why just the first of the three keys works next.
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // The script has to be in place before the key is pressed: the dialog runs its own event loop
    // inside keyClick, which returns only when the dialog has closed.
    AppFixture::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }); // Ctrl+A opens the add dialog
    QCOMPARE(presses(keys[0]), 1);
    QCOMPARE(presses(keys[1]), 0); // no current item: Delete and Properties stay disabled
    QCOMPARE(presses(keys[2]), 0);

    MainForm->Tree.AddChild(0, "Only", folder());
    // Adding to the tree from code does not stand for a selection. The refresh run here is what
    // enables Delete and Properties for the new item.
    MainForm->OutlineClick();
    auto rejectDialog = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    AppFixture::whenModal(rejectDialog);
    QCOMPARE(presses(keys[0]), 1);
    QCOMPARE(presses(keys[1]), 1); // the question is answered No by the script
    AppFixture::whenModal(rejectDialog); // the folder's properties
    QCOMPARE(presses(keys[2]), 1);
}

namespace {
// Counts the short-cuts that reach an action, and keeps them from running it.
class ShortcutCounter : public QObject {
public:
    // Number of Shortcut events taken since the counter was made; a test makes a new counter for
    // each key.
    int count = 0;

protected:
    // QAction triggers itself when it handles a Shortcut event. Returning true stops the event
    // before the action sees it, so Exit or Open can be tested without running; all other events
    // pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        ++count;
        return true;
    }
};
} // namespace

// The six flags follow the order of the keys array in the test, and the two must be changed
// together. In "untitled catalog", for example, the third flag is false because Save is disabled,
// while savesAs is true because its key still brings up the save dialog.
void TestMainWindow::standardKeysFollowEnabling_data()
{
    QTest::addColumn<QString>("state");
    // Which of New, Open, Save, Save as, Exit and Help their keys reach.
    QTest::addColumn<QList<bool>>("reached");
    // Whether Save's key shows the save dialog while Save is disabled.
    QTest::addColumn<bool>("savesAs");
    QTest::newRow("no catalog yet") << "start-up" << QList<bool>{true, true, false, false, true, true} << false;
    QTest::newRow("untitled catalog") << "new" << QList<bool>{true, true, false, true, true, true} << true;
    QTest::newRow("named catalog") << "named" << QList<bool>{true, true, true, true, true, true} << false;
    QTest::newRow("their menus disabled") << "menus off" << QList<bool>{false, false, false, false, false, false}
                                          << false;
}

// The state is built up with enabling events, then each key is sent while a filter on its action
// counts and swallows the short-cut. Save's key on an untitled catalog bypasses that filter, as it
// does not reach the Save action, so its effect is seen through the dialog that appears.
void TestMainWindow::standardKeysFollowEnabling()
{
    QFETCH(QString, state);
    QFETCH(QList<bool>, reached);
    QFETCH(bool, savesAs);
    AppFixture app;
    // The events are applied on top of each other: "named" is NewCatalog followed by Named, and
    // "menus off" is the same state with the File and Help menus disabled afterwards. So its keys
    // fail because of the menus and not because of their own items.
    if (state != QLatin1String("start-up"))
        MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    if (state == QLatin1String("named") || state == QLatin1String("menus off"))
        MainForm->ApplyEnabling(EnableEvent::Named);
    if (state == QLatin1String("menus off"))
        for (QMenu* m : {MainForm->IDM_File, MainForm->IDM_Help}) {
            m->setEnabled(false);
            m->menuAction()->setEnabled(false);
        }
    struct Key {
        const char* action;
        QKeySequence keys;
    };
    const Key keys[] = {{"IDM_New", QKeySequence(Qt::CTRL | Qt::Key_N)},
                        {"IDM_Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
                        {"IDM_Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
                        {"IDM_Saveas", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                        {"IDM_Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                        {"IDM_Help1", QKeySequence(Qt::Key_F1)}};
    // Save's key on an untitled catalog shows the save dialog, with Save itself left disabled.
    bool shown = false;
    // A modal dialog would hold up the key loop below, as control comes back only when it closes.
    // The timer keeps firing inside the dialog's own event loop, so it can close the dialog from
    // there, at whichever key it appears.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Each dialog overwrites the flag, so it tells whether the last one closed was the
            // save dialog. It stays false if no dialog came up.
            shown = w == SaveForm;
            w->reject();
        }
    });
    closer.start();
    for (std::size_t k = 0; k < std::size(keys); ++k) {
        // A dialog closed before leaves no window active on this platform.
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        MainForm->Outline->setFocus();
        ShortcutCounter counter;
        AppFixture::action(keys[k].action)->installEventFilter(&counter);
        QTest::keySequence(MainForm->Outline, keys[k].keys);
        AppFixture::action(keys[k].action)->removeEventFilter(&counter);
        // The count must be exactly one or zero, so a short-cut delivered twice fails as well.
        QVERIFY2(counter.count == (reached[qsizetype(k)] ? 1 : 0), keys[k].action);
        // What the table says the user can choose is what the key reaches.
        QCOMPARE(AppFixture::enabled(keys[k].action), reached[qsizetype(k)]);
    }
    // Compared after all six keys, so a save dialog that comes up in a state that should not show
    // it is caught whichever key raised it.
    QCOMPARE(shown, savesAs);
}

// The clicks go through the real view, and after each one the path bar, the description, the
// pop-up menu, the accepting of drops, CurData and the item commands have to agree with the
// clicked node. The later parts use the same window and rely on notes.txt being current again.
void TestMainWindow::selectionRefresh()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    // clickRow needs the rows of Letters and 2004 to be shown, and they are hidden while their
    // parents are collapsed.
    MainForm->Outline->expandAll();

    clickRow(s.y2004);
    // The path joins the names from the top level down with backslashes. The descriptions are no
    // part of it.
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs\\Letters\\2004"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("Letters of 2004"));
    QCOMPARE(MainForm->PopupMenu, MainForm->FolderPopup);
    QVERIFY(MainForm->AcceptsDrops());
    QCOMPARE(CurData, s.y2004->Data());
    for (const char* n : {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"})
        QVERIFY2(AppFixture::enabled(n), n);

    // An empty description empties the pane, whatever it showed before.
    clickRow(s.letters);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs\\Letters"));
    QVERIFY(MainForm->DMemo->toPlainText().isEmpty());

    // A file reference shows its place in the catalog, not its path on disk.
    clickRow(s.notes);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("notes.txt"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("Notes"));
    QCOMPARE(MainForm->PopupMenu, MainForm->FilePopup);

    // A long path does not widen the window to show itself whole.
    const int width = MainForm->width();
    // The new item goes to the end of the top level, so its index equals ItemCount(). Its 250
    // letters would need far more room than the window has.
    MainForm->Tree.AddSibling(0, std::string(250, 'w'), folder());
    clickRow(&MainForm->Tree.Item(MainForm->Tree.ItemCount()));
    QCOMPARE(MainForm->PathPanel->text().size(), 250);
    // Layout changes are posted as events. Without this the width would be compared before the
    // window had a chance to grow, and the check would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(MainForm->width(), width);
    // Makes notes.txt current again for the two selection checks that follow.
    clickRow(s.notes);

    // A click below the last row leaves the current row shown as selected.
    TOutline* view = MainForm->Outline;
    // The point is measured from notes.txt, though the row with the long name comes after it. The
    // next check makes sure that the distance of 20 pixels also clears that row.
    const QPoint below(5, view->visualRect(MainForm->IndexOf(s.notes)).bottom() + 20);
    QVERIFY(!view->indexAt(below).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(MainForm->Tree.Current(), s.notes);
    // Qt keeps the current row and the selected rows apart, so a row can stay current and lose its
    // highlight. Both are therefore checked.
    QVERIFY(view->selectionModel()->isSelected(MainForm->IndexOf(s.notes)));
    // Nor does a Ctrl+click on the current row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(MainForm->IndexOf(s.notes)).center());
    // In Qt's views a Ctrl+click normally toggles the selection, which would take the highlight
    // off the row that is still current.
    QVERIFY(view->selectionModel()->isSelected(MainForm->IndexOf(s.notes)));
}

// The two parts of one path have different encodings, so each name has to be decoded by itself
// before they are joined. Decoding the joined bytes in one way would spoil one of the two.
void TestMainWindow::pathBarDecodesEachText()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    // "Ärger" from a catalog made on Windows, "été" typed here.
    MainForm->Tree.AddChild(0, "\xC4rger", folder());
    // The byte C4 followed by "r" is not valid UTF-8, so the first name has to be read as a
    // single-byte text. C3 A9 is the valid UTF-8 form of "é", so this one must not be.
    MainForm->Tree.AddChild(1, "\xC3\xA9t\xC3\xA9", folder());
    MainForm->Outline->expandAll();
    clickRow(&MainForm->Tree.Item(2));
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("\u00c4rger\\\u00e9t\u00e9"));
}

void TestMainWindow::pathBarIsEtched()
{
    AppFixture app;
    // etchedBevelFault answers with a description of what is wrong, and with an empty string if
    // nothing is. Comparing it with an empty string puts that description in the test's output.
    QCOMPARE(etchedBevelFault(MainForm->PathPanel), QString());
}

// Kept as soon as it rests, not only at the end: a crash does not lose it.
void TestMainWindow::windowPlaceKeptWhenItChanges()
{
    AppFixture app;
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    // Two sizes are tried because one could match a state that was already stored. The second
    // round can pass only if the place is written again.
    for (const QSize size : {QSize(610, 430), QSize(520, 400)}) {
        MainForm->resize(size);
        // The saving is not immediate, so the stored state is read again and again for up to five
        // seconds until it equals the window's present geometry byte for byte.
        QVERIFY(QTest::qWaitFor([] { return LoadWindowState().geometry == MainForm->saveGeometry(); }, 5000));
    }
    // setSizes moves the handle without sending splitterMoved, which Qt emits when the user drags
    // it. The test therefore emits the signal itself, for handle 1 at position 200.
    MainForm->HorzSplitter->setSizes({200, 300});
    emit MainForm->HorzSplitter->splitterMoved(200, 1);
    QVERIFY(QTest::qWaitFor([] { return LoadWindowState().splitter == MainForm->HorzSplitter->saveState(); }, 5000));
}

// The sizes are in pixels and not points, so that they mean the same at every screen resolution.
void TestMainWindow::pathBarFitsItsFont_data()
{
    QTest::addColumn<int>("pixels");
    for (int pixels : {11, 16, 24, 40})
        QTest::newRow(qPrintable(QString::number(pixels))) << pixels;
}

// The dots of "Ü" above and the tail of "g" below are inside the bar's frame.
void TestMainWindow::pathBarFitsItsFont()
{
    QFETCH(int, pixels);
    AppFixture app;
    // A font set on the window passes down to the children that have none of their own, and this
    // is how the path bar is meant to get it. The metrics below are taken from the bar's own font
    // for that reason.
    QFont font = MainForm->font();
    font.setPixelSize(pixels);
    MainForm->setFont(font);
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    // Runs the layout at once. Otherwise the bar could still have the height it was given for the
    // font before.
    MainForm->centralWidget()->layout()->activate();
    QLabel* bar = MainForm->PathPanel;
    bar->setText(QStringLiteral("\u00dcbung\\gypsy"));
    const QFontMetrics fm(bar->font());
    // A guard for the test itself: if the new size had not reached the bar, the larger rows would
    // be measuring the old font and would pass without proving anything.
    QCOMPARE(fm.height() >= pixels, true);
    QVERIFY2(bar->contentsRect().height() >= fm.height(),
             qPrintable(QStringLiteral("%1 of %2").arg(bar->contentsRect().height()).arg(fm.height())));
    // The bar also has a least height, which matters for small fonts: text of 11 pixels alone
    // would need less than 20.
    QVERIFY(bar->height() >= 20);
    QCOMPARE(etchedBevelFault(bar), QString());
}

// The fractional scales matter most, since there a line of one logical pixel does not fall on
// whole device pixels and can come out blurred or uneven.
void TestMainWindow::treeLines_data()
{
    QTest::addColumn<qreal>("scale");
    for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::newRow(qPrintable(QString::number(scale))) << scale;
}

// The tree is drawn into an image at the given scale, and strips of pixels are read across the
// indentation columns. Each strip must show either pure background or one sharp line of the
// expected width, so a missing line, an extra one and a blurred one all fail.
void TestMainWindow::treeLines()
{
    QFETCH(qreal, scale);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    const Sample s = buildSample();
    TOutline* view = MainForm->Outline;
    view->expandAll();
    // A highlighted row would be painted in another colour than the base, and lineAcross would
    // report "mixed" for its columns.
    view->selectionModel()->clear();
    QWidget* viewport = view->viewport();
    // The image has as many pixels as the viewport has on a screen of that scale. With the pixel
    // ratio set, painting still uses logical coordinates, while image.pixel() takes device ones.
    QImage image(viewport->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    viewport->render(&image);
    const QRgb mid = view->palette().color(QPalette::Mid).rgb();
    const QRgb base = view->palette().color(QPalette::Base).rgb();
    const int indent = view->indentation();
    // Turns a logical coordinate into a device pixel, rounding down: 10 at scale 1.25 is 12.5 and
    // gives 12.
    const auto dev = [&](qreal v) { return int(v * scale); };

    // Column k of a row belongs to its k-th ancestor, 0 to the row itself.
    enum Where { Above, Below, Across };
    // Finds column k by going left from the row's content. If the indentation were 20 and the
    // content of Letters began at 40, column 0 would start at 20 and column 1, which belongs to
    // Docs, at 0.
    const auto look = [&](CatalogNode* row, int k, Where where) {
        const QRect r = view->visualRect(MainForm->IndexOf(row));
        const int left = r.left() - (k + 1) * indent;
        // The strip covers the middle half of the row's height, from one quarter down, near the
        // right end of the column. There it meets the branch that leads to the item and stays
        // clear of the upright line.
        if (where == Across) // down through the right end of the column
            return lineAcross(image, {dev(left + indent - 2), dev(r.top() + r.height() / 4.0)}, {0, 1},
                              dev(r.height() / 2.0), mid, base);
        // Above and Below are read one pixel inside the row's edges, across the whole column, so
        // an upright line shows as one run wherever in the column it stands.
        const qreal y = where == Above ? r.top() + 1 : r.bottom() - 1;
        return lineAcross(image, {dev(left), dev(y)}, {1, 0}, dev(indent), mid, base);
    };
    // The width is rounded to whole device pixels and is at least one: scales 1 and 1.25 give 1,
    // 1.5 and 2 give 2, and 3 gives 3.
    const QString line = QStringLiteral("line %1").arg(std::max(1, int(std::lround(scale))));
    const QString none = QStringLiteral("none");
    // An upright line goes on below an item only if a sibling follows it. Letters is the last
    // child of Docs, so column 1 of the row 2004 is empty, while column 2 has a line because
    // notes.txt follows Docs.
    const struct {
        CatalogNode* row;
        int column;
        Where where;
        QString want;
    } checks[] = {
        {s.docs, 0, Above, none}, // the first row of all
        {s.docs, 0, Below, line},     {s.docs, 0, Across, line},   {s.letters, 0, Above, line},
        {s.letters, 0, Below, none},  {s.letters, 0, Across, line}, {s.letters, 1, Above, line},
        {s.letters, 1, Below, line},  {s.y2004, 0, Above, line},    {s.y2004, 0, Below, none},
        {s.y2004, 0, Across, line},   {s.y2004, 1, Above, none},    {s.y2004, 2, Above, line},
        {s.y2004, 2, Below, line},    {s.notes, 0, Above, line},    {s.notes, 0, Below, none},
        {s.notes, 0, Across, line},
    };
    // The message names the row, the column and both results, since the table's entries carry no
    // names of their own.
    for (const auto& c : checks)
        QVERIFY2(look(c.row, c.column, c.where) == c.want,
                 qPrintable(QStringLiteral("%1, column %2, %3: %4, not %5")
                                .arg(ToQString(c.row->Text().view()))
                                .arg(c.column)
                                .arg(c.where == Above ? "above" : c.where == Below ? "below" : "across")
                                .arg(look(c.row, c.column, c.where), c.want)));
}

// First the panes, the pop-up menu and the commands are filled by a real selection, so that the
// second half shows them being cleared and not just left as they were at start-up.
void TestMainWindow::emptyTreeRefresh()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    MainForm->Tree.AddChild(0, "Only", folder("d"));
    clickRow(&MainForm->Tree.Item(1));
    QVERIFY(MainForm->AcceptsDrops());

    MainForm->Tree.Remove(1);
    // With the tree empty there is no current item, and the refresh has to clear everything that
    // depended on one.
    MainForm->OutlineClick();
    QVERIFY(MainForm->PathPanel->text().isEmpty());
    QVERIFY(MainForm->DMemo->toPlainText().isEmpty());
    QVERIFY(!MainForm->PopupMenu);
    QVERIFY(!MainForm->AcceptsDrops());
    for (const char* n : {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"})
        QVERIFY2(!AppFixture::enabled(n), n);
}

// The arrow keys move the view's current row without a click, so this shows that the refresh hangs
// on the move itself. Both the tree's current item and the two panes are compared.
void TestMainWindow::keyboardMovesRefresh()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    clickRow(s.docs);
    QTest::keyClick(MainForm->Outline, Qt::Key_Down); // Docs is collapsed: the next row is notes.txt
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("notes.txt"));
    QCOMPARE(MainForm->Tree.Current(), s.notes);
    QTest::keyClick(MainForm->Outline, Qt::Key_Up);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("My documents"));
}

void TestMainWindow::rightClickKeepsCurrent()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    clickRow(s.notes);
    // Each menu is spied on because the menu belongs to the current item and not to the row under
    // the pointer: the click falls on the folder Docs, yet the menu of the file notes.txt must
    // open.
    QSignalSpy fileMenu(MainForm->FilePopup, &QMenu::aboutToShow);
    QSignalSpy folderMenu(MainForm->FolderPopup, &QMenu::aboutToShow);
    // Through the window, as the platform delivers it, so that the press
    // and the context menu event it raises both reach the tree.
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QWidget* viewport = MainForm->Outline->viewport();
    const QRect r = MainForm->Outline->visualRect(MainForm->IndexOf(s.docs));
    // The click is sent to the native window, so the row's centre has to be converted from
    // viewport to window coordinates.
    const QPoint at = viewport->mapTo(MainForm, r.center());
    QTest::mouseClick(MainForm->windowHandle(), Qt::RightButton, {}, at);
    QCOMPARE(MainForm->Tree.Current(), s.notes);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("notes.txt"));
    QCOMPARE(fileMenu.count(), 1);
    QCOMPARE(folderMenu.count(), 0);
    // The menu is still open after the click and is closed here so that it does not outlast the
    // test.
    MainForm->FilePopup->close();
}

// Every row clicks on Docs while notes.txt is current. If picks is false, notes.txt has to stay
// current.
void TestMainWindow::onlyTheLeftButtonPicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<bool>("popup"); // whether the tree has its pop-up menu
    QTest::addColumn<bool>("picks");
    QTest::newRow("left click") << Qt::LeftButton << false << true << true;
    QTest::newRow("left double-click") << Qt::LeftButton << true << true << true;
    QTest::newRow("middle click") << Qt::MiddleButton << false << true << false;
    QTest::newRow("middle double-click") << Qt::MiddleButton << true << true << false;
    QTest::newRow("back button") << Qt::BackButton << false << true << false;
    // With the pop-up menu taken away, no menu opens at the press, so it is the double-click
    // itself that reaches the tree and has to be ignored.
    QTest::newRow("right double-click, no pop-up menu") << Qt::RightButton << true << false << false;
}

// Through the window, as the platform delivers presses, releases and the
// double-click: only the left button moves the current row or double-clicks.
void TestMainWindow::onlyTheLeftButtonPicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, twice);
    QFETCH(bool, popup);
    QFETCH(bool, picks);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    // Docs was pressed last, and then notes.txt was made current: Qt's view
    // takes a double-click on the row it saw pressed for a double-click.
    clickRow(s.docs);
    select(s.notes);
    if (!popup)
        MainForm->PopupMenu = nullptr;
    const QPoint at = MainForm->Outline->viewport()->mapTo(
        MainForm, MainForm->Outline->visualRect(MainForm->IndexOf(s.docs)).center());
    if (twice)
        QTest::mouseDClick(MainForm->windowHandle(), button, {}, at);
    else
        QTest::mouseClick(MainForm->windowHandle(), button, {}, at);
    QCOMPARE(MainForm->Tree.Current(), picks ? s.docs : s.notes);
    QCOMPARE(MainForm->PathPanel->text(), picks ? QStringLiteral("Docs") : QStringLiteral("notes.txt"));
    // The double-click handler toggles the current item.
    QCOMPARE(s.docs->Expanded(), picks && twice);
    // A double-click wrongly accepted from another button would toggle the current item, which is
    // then notes.txt and not the row that was hit. Checking Docs alone would miss that.
    QVERIFY(!s.notes->Expanded());
    MainForm->FilePopup->close();
}

// The nodes keep an expanded state of their own besides the view's, and both are compared. A
// collapse must reach all the descendants, and it must not leave the current item on a row that is
// no longer shown.
void TestMainWindow::collapseHidesAndCollapsesDescendants()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    MainForm->Outline->expandAll();
    // expandAll works on the view; this makes sure that the nodes were told, since otherwise the
    // later checks for "collapsed" would pass from the start.
    QVERIFY(s.docs->Expanded() && s.letters->Expanded());
    clickRow(s.y2004);

    MainForm->Outline->collapse(MainForm->IndexOf(s.docs));
    QVERIFY(!s.docs->Expanded());
    QVERIFY(!s.letters->Expanded());
    QVERIFY(!MainForm->Outline->isExpanded(MainForm->IndexOf(s.letters)));
    // The hidden current item gives way to its nearest shown ancestor.
    QCOMPARE(MainForm->Tree.Current(), s.docs);
    QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(s.docs));
    // The current row moved, so the pane and the path bar follow.
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("Docs"));
    QCOMPARE(MainForm->DMemo->toPlainText(), QStringLiteral("My documents"));

    // Expanding again shows the children collapsed.
    MainForm->Outline->expand(MainForm->IndexOf(s.docs));
    QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(s.letters)).isValid());
    // 2004 stays hidden because Letters was collapsed together with Docs and was not expanded
    // again.
    QVERIFY(!MainForm->Outline->visualRect(MainForm->IndexOf(s.y2004)).isValid());
}

// The keys act on Docs one after another, and each check starts from the state left by the key
// before. Enter toggles the current item, so two presses bring it back to where it was.
void TestMainWindow::enterTogglesCurrent()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    clickRow(s.docs);
    QTest::keyClick(MainForm->Outline, Qt::Key_Return);
    QVERIFY(s.docs->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Return);
    QVERIFY(!s.docs->Expanded());
    // The Enter of the number pad is Enter too.
    QTest::keyClick(MainForm->Outline, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(s.docs->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!s.docs->Expanded());
    // "*" expands the item with everything below it, "-" collapses it with everything below it,
    // and "+" opens one level. So after the last key Docs is open and Letters is still closed.
    QTest::keyClick(MainForm->Outline, Qt::Key_Asterisk);
    QVERIFY(s.docs->Expanded() && s.letters->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Minus);
    QVERIFY(!s.docs->Expanded() && !s.letters->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Plus);
    QVERIFY(s.docs->Expanded() && !s.letters->Expanded());
}

void TestMainWindow::expandKeysKeepCurrent()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    // Items named like the keys: the keys expand and collapse, they do not
    // search for a name.
    for (const char* name : {"*stars", "+plus", "-minus"})
        MainForm->Tree.AddSibling(0, name, folder());
    struct Step {
        CatalogNode* row;
        Qt::Key key;
        const char* text;
        bool expanded;
    };
    // The steps run in this order and build on each other: Docs ends up open by "+", and notes.txt
    // is open from "*" when Return toggles it shut.
    const Step steps[] = {
        {s.docs, Qt::Key_Asterisk, "*", true}, {s.docs, Qt::Key_Minus, "-", false},
        {s.docs, Qt::Key_Plus, "+", true},
        // A file's row without children keeps its own expanded state too.
        {s.notes, Qt::Key_Plus, "+", true},    {s.notes, Qt::Key_Minus, "-", false},
        {s.notes, Qt::Key_Asterisk, "*", true}, {s.notes, Qt::Key_Return, "\r", false},
    };
    for (const Step& step : steps) {
        clickRow(step.row);
        QTest::keyClick(MainForm->Outline, step.key);
        // A search by typed letter would have moved to "*stars", "+plus" or "-minus", so an
        // unchanged current row shows that the key was not taken for text.
        QCOMPARE(MainForm->Tree.Current(), step.row);
        QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(step.row));
        QCOMPARE(step.row->Expanded(), step.expanded);
        QCOMPARE(MainForm->Outline->isExpanded(MainForm->IndexOf(step.row)), step.expanded);
    }
    QVERIFY(s.letters->Expanded() == false); // "+" expands one level; "-" collapsed the rest
}

// The commands listed as off are either disabled by the event or simply not touched by it. "named"
// for example leaves Save as and Add as they were at start-up, which shows that this row of the
// table is about Save alone.
void TestMainWindow::enablingRows_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");
    const QStringList itemCommands{"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"};
    QTest::newRow("new") << int(EnableEvent::NewCatalog)
                         << QStringList{"IDM_Saveas", "IDM_Add", "IDM_Report", "AddSpeedItem", "ReportSpeedItem"}
                         << (QStringList{"IDM_Save", "SaveSpeedItem"} + itemCommands);
    QTest::newRow("before load") << int(EnableEvent::OpeningBeforeLoad) << QStringList{"IDM_Report", "ReportSpeedItem"}
                                 << QStringList{"IDM_Save", "IDM_Saveas", "IDM_Add", "AddSpeedItem"};
    QTest::newRow("after load") << int(EnableEvent::OpenedAfterLoad)
                                << QStringList{"IDM_Save", "IDM_Saveas", "IDM_Add", "SaveSpeedItem", "AddSpeedItem"}
                                << QStringList{"IDM_Report", "ReportSpeedItem"};
    QTest::newRow("named") << int(EnableEvent::Named) << QStringList{"IDM_Save", "SaveSpeedItem"}
                           << QStringList{"IDM_Saveas", "IDM_Add"};
}

void TestMainWindow::enablingRows()
{
    QFETCH(int, event);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    AppFixture app; // from start-up, each row alone
    // One event is applied to the start-up state, so the result is due to that event and not to a
    // sequence of them.
    MainForm->ApplyEnabling(static_cast<EnableEvent>(event));
    for (const QString& n : on)
        QVERIFY2(AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
    for (const QString& n : off)
        QVERIFY2(!AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
}

// Applies each row of the table once, so a name in it that the window does not have comes to light
// here and not when a user first reaches that state.
void TestMainWindow::enablingNamesEveryCommand()
{
    AppFixture app;
    CurData = nullptr; // the selection row reads it; no handler set it here
    for (const EnablingRow& row : EnablingTable())
        QVERIFY_THROWS_NO_EXCEPTION(MainForm->ApplyEnabling(row));
    for (const char* misspelt : {"IDM_Sve", "SaveSpeeditem"}) {
        // The row is a copy, so adding a wrong name to it leaves the table itself unchanged for
        // the next round.
        EnablingRow row = EnablingFor(EnableEvent::Named);
        row.enables.push_back(misspelt);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, MainForm->ApplyEnabling(row));
    }

    // Nor may a test take a name the window does not have for a disabled command.
    QEXPECT_FAIL("", "a missing command fails the test", Continue);
    // The expected failure is used up by the first check that runs after it, and that check is
    // made inside enabled().
    const bool on = AppFixture::enabled("IDM_Sve");
    QVERIFY(!on); // had the call not failed, this would be the unexpected pass, and fail
}

namespace {
// The pop-up menu that a row expects, written as a value because the menus do not exist yet when
// the data functions run.
enum class Popup { None, Folder, File };
}
// Qt Test stores column values in QVariant, which needs the type declared. The macro must stand at
// global scope, so the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Popup)

void TestMainWindow::enablingSequences_data()
{
    // Steps: an enabling event by name, "fill" (the sample goes into the tree,
    // as a load would), "clear" (the tree is emptied, as New does) and
    // "click" (the selection refresh).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");
    QTest::addColumn<Popup>("popup");
    QTest::addColumn<bool>("drops");
    // The three lists split the commands by what they depend on: an open catalog, a catalog with a
    // file name, and a current item. Each row puts its expectation together from them.
    const QStringList catalog{"IDM_Saveas", "IDM_Add", "IDM_Report", "AddSpeedItem", "ReportSpeedItem"};
    const QStringList save{"IDM_Save", "SaveSpeedItem"};
    const QStringList item{"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"};

    // A new catalog does not change whether drops are accepted, so they stay accepted from the
    // earlier click although the tree is empty. The selection refresh is what would turn them off.
    QTest::newRow("new after a selection: drops still accepted")
        << QStringList{"new", "fill", "click", "clear", "new"} << catalog << (save + item) << Popup::None << true;
    QTest::newRow("named after new") << QStringList{"new", "named"} << (catalog + save) << item << Popup::None << false;
    QTest::newRow("empty catalog opened") << QStringList{"open", "before", "after", "click"} << (catalog + save) << item
                                          << Popup::None << false;
    // The tree is filled between the two opening events, as a load does it, and the click comes
    // last, since the item commands and the pop-up menu follow the refresh.
    QTest::newRow("catalog with items opened") << QStringList{"open", "before", "fill", "after", "click"}
                                               << (catalog + save + item) << QStringList{} << Popup::Folder << true;
    // The open command by itself removes just the pop-up menu. With no further event after it, the
    // commands and the drops stay as the selection had left them.
    QTest::newRow("open cancelled: no pop-up, all else kept")
        << QStringList{"new", "fill", "click", "open"} << (catalog + item) << save << Popup::None << true;
    QTest::newRow("pop-up back with the next click")
        << QStringList{"new", "fill", "click", "open", "click"} << (catalog + item) << save << Popup::Folder << true;
    // Without a catalog the open command enables nothing, so a file that is then refused leaves
    // the start-up state.
    QTest::newRow("refused file from no catalog yet")
        << QStringList{"open"} << QStringList{} << (catalog + save + item) << Popup::None << false;
    QTest::newRow("new disables the item commands")
        << QStringList{"open", "before", "fill", "after", "click", "clear", "new"} << catalog << (save + item)
        << Popup::None << true;
}

void TestMainWindow::enablingSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    QFETCH(Popup, popup);
    QFETCH(bool, drops);
    AppFixture app;
    // A step that is not one of the three special words is looked up here with at(), which throws
    // for an unknown name, so a misspelt step cannot be passed over silently.
    const std::map<QString, EnableEvent> events{{"new", EnableEvent::NewCatalog},
                                                {"open", EnableEvent::OpenCommand},
                                                {"before", EnableEvent::OpeningBeforeLoad},
                                                {"after", EnableEvent::OpenedAfterLoad},
                                                {"named", EnableEvent::Named}};
    for (const QString& step : steps) {
        if (step == QLatin1String("fill"))
            buildSample();
        else if (step == QLatin1String("clear"))
            MainForm->Tree.Clear();
        else if (step == QLatin1String("click"))
            MainForm->OutlineClick();
        else
            MainForm->ApplyEnabling(events.at(step));
    }
    for (const QString& n : on)
        QVERIFY2(AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
    for (const QString& n : off)
        QVERIFY2(!AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
    const QMenu* want = popup == Popup::Folder ? MainForm->FolderPopup : popup == Popup::File ? MainForm->FilePopup : nullptr;
    // A null pointer is expected for Popup::None, so this also checks that the menu was detached
    // from the tree.
    QCOMPARE(MainForm->PopupMenu, want);
    QCOMPARE(MainForm->AcceptsDrops(), drops);
    // Drops over an item view arrive at its viewport, so the window's own answer is not enough;
    // the widget that receives them must agree.
    QCOMPARE(MainForm->Outline->viewport()->acceptDrops(), drops);
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    // The parts of an entry are joined with one space, and a separator has "-" for its caption.
    // "IDM_Save &Save Ctrl+S" is thus the name IDM_Save, the caption "&Save" and the keys Ctrl+S.
    QTest::addColumn<QStringList>("entries"); // name, caption and short-cut of each, in order
    QTest::newRow("menu bar") << "MainMenu" << QStringList{"IDM_File &File", "IDM_Folder &Edit", "IDM_Tools &Tools",
                                                   "IDM_Options &Options", "IDM_Help &?"};
    QTest::newRow("File") << "IDM_File"
                          << QStringList{"IDM_New &New Ctrl+N", "IDM_Open &Open... Ctrl+O",
                                         "IDM_Recent &Recent catalogs", "IDM_Save &Save Ctrl+S",
                                         "IDM_Saveas Save &as... Ctrl+Shift+S", "N3 -", "IDM_Info &Information...",
                                         "N2 -", "IDM_Explorer E&xplorer...", "N1 -", "IDM_Exit &Exit Ctrl+Q"};
    QTest::newRow("Edit") << "IDM_Folder"
                          << QStringList{"IDM_Add Add &folder... Ctrl+A", "IDM_Delete &Delete Ctrl+D",
                                         "IDM_Edit &Properties... Ctrl+P", "IDM_Locate &Locate\u2026", "N6 -", "IDM_Undo &Undo Ctrl+Z",
                                         "IDM_Redo &Redo Ctrl+Shift+Z", "N7 -", "IDM_Cut Cu&t Ctrl+X",
                                         "IDM_Copy &Copy Ctrl+C", "IDM_Paste P&aste Ctrl+V",
                                         "IDM_MoveUp Mo&ve up Alt+Up", "IDM_MoveDown Move do&wn Alt+Down", "N8 -",
                                         "IDM_Find Fi&nd… Ctrl+F", "IDM_FindNext Find ne&xt F3",
                                         "IDM_FindPrevious Find pr&evious Shift+F3"};
    QTest::newRow("Tools") << "IDM_Tools" << QStringList{"IDM_Report &Report...", "N9 -", "IDM_CheckFiles &Check files F5",
                                                           "IDM_NextMissing Next &missing Ctrl+M",
                                                           "IDM_PrevMissing Pre&vious missing Ctrl+Shift+M",
                                                           "IDM_RemoveMissing Rem&ove missing\u2026",
                                                           "IDM_Relink Relin&k folder\u2026",
                                                           "IDM_SearchMissing Searc&h for missing files\u2026"};
    QTest::newRow("Options") << "IDM_Options" << QStringList{"IDM_General &General..."};
    QTest::newRow("?") << "IDM_Help" << QStringList{"IDM_Help1 &Help F1", "N5 -", "IDM_About &About..."};
    QTest::newRow("folder pop-up") << "FolderPopup" << QStringList{"IDM_PEdit &Properties...", "IDM_PDelete &Delete",
                                                                   "IDM_PRelink Relin&k folder\u2026"};
    QTest::newRow("file pop-up") << "FilePopup"
                                 << QStringList{"IDM_FOpen &Open", "IDM_QuickView &Quick View",
                                                "IDM_FShowFolder Show in &folder", "IDM_FCopyPath &Copy path", "N4 -",
                                                "IDM_FProp &Properties...", "IDM_FLocate &Locate\u2026",
                                                "IDM_FDelete &Delete"};
}

// Each action of the menu is written as one string and the whole list is compared, which covers
// order, captions, short-cuts and separators at once.
void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    AppFixture app;
    // The menu bar and the menus alike, by name.
    const auto* m = MainForm->findChild<QWidget*>(menu);
    QVERIFY(m);
    QStringList got;
    for (const QAction* a : m->actions()) {
        QString e = a->objectName() + QLatin1Char(' ') + (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The portable form of the short-cut is the same on every platform and in every language,
        // so the expected strings can be fixed.
        if (!a->shortcut().isEmpty())
            e += QLatin1Char(' ') + a->shortcut().toString(QKeySequence::PortableText);
        got << e;
    }
    QCOMPARE(got, entries);
    // Each entry has an access letter of its own.
    QSet<QChar> letters;
    for (const QAction* a : m->actions()) {
        // A doubled "&&" shows a plain ampersand and marks no access letter, so it is removed
        // before the search for the marker.
        const QString text = QString(a->text()).replace(QStringLiteral("&&"), QString());
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // Separators, captions without a marker and a marker at the very end have no letter to
        // compare.
        if (a->isSeparator() || at < 0 || at + 1 >= text.size())
            continue;
        // Letters are compared without regard to case, since Alt+N and Alt+n are the same key.
        // "Save &as..." counts as "a", for instance.
        const QChar letter = text.at(at + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(a->objectName() + QStringLiteral(": &") + letter));
        letters.insert(letter);
    }
}

void TestMainWindow::emptyTreeSaysHowToStart_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("hint");
    // The part about adding a folder is common to three of the states. Without a catalog it comes
    // after the advice to create or open one.
    const QString add = QStringLiteral("Add a folder with Edit, Add folder... (Ctrl+A), then drop files onto the "
                                       "folder from your file manager.");
    QTest::newRow("no catalog yet") << "start-up"
                                    << "Start a new catalog with File, New (Ctrl+N) or open one with File, Open... "
                                       "(Ctrl+O).\n\n" + add;
    QTest::newRow("untitled catalog") << "new" << add;
    QTest::newRow("an item") << "item" << QString();
    QTest::newRow("its only item deleted") << "deleted" << add;
}

// The empty tree draws how to start, in the placeholder colour, as text and
// not as a control; the enabling stays as the table has it.
void TestMainWindow::emptyTreeSaysHowToStart()
{
    // The state is reached through the real commands where there is one, so the hint is tested
    // together with the enabling they cause.
    QFETCH(QString, state);
    QFETCH(QString, hint);
    AppFixture app;
    if (state != QLatin1String("start-up"))
        AppFixture::trigger("IDM_New");
    if (state == QLatin1String("item") || state == QLatin1String("deleted")) {
        MainForm->Tree.AddChild(0, "Only", folder());
        MainForm->OutlineClick();
    }
    if (state == QLatin1String("deleted")) {
        // The answer has to be set before the command runs, as the question is asked while it is
        // running.
        MsgBoxScript::setNextAnswer(MsgAnswer::Yes);
        AppFixture::trigger("IDM_Delete");
        QCOMPARE(MainForm->Tree.ItemCount(), 0);
    }
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    TOutline* view = MainForm->Outline;
    QCOMPARE(view->emptyHintShown(), hint);
    // If the hint were a label laid over the tree, it would be found here as a child of the
    // viewport.
    QVERIFY(view->viewport()->findChildren<QWidget*>().isEmpty());
    QCOMPARE(AppFixture::enabled("IDM_Folder"), state != QLatin1String("start-up"));
    QVERIFY(!AppFixture::enabled("IDM_Save"));
    // Below the first rows, the hint is the only thing drawn on the base.
    const QImage shown = view->viewport()->grab().toImage();
    const QRgb base = view->palette().color(QPalette::Base).rgb();
    qsizetype inked = 0;
    // The count starts a third of the way down, so the row of the item itself is left out in the
    // state that has one. There the rest must be pure background.
    for (int y = shown.height() / 3; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += shown.pixel(x, y) != base ? 1 : 0;
    QCOMPARE(inked > 0, !hint.isEmpty());
}

// The buttons are looked up by the order of the table, and their left edges are collected to check
// both the order on the bar and the gaps between the groups.
void TestMainWindow::speedBar()
{
    AppFixture app;
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    struct Button {
        const char* name;
        const char* tooltip;
    };
    // The tooltip is the part of the hint before "|".
    const Button buttons[] = {{"NewSpeedItem", "Create new file"},
                              {"OpenSpeedItem", "Open qly-file"},
                              {"SaveSpeedItem", "Save current qly-file"},
                              {"UndoSpeedItem", "Undo"},
                              {"RedoSpeedItem", "Redo"},
                              {"AddSpeedItem", "Add new folder"},
                              {"DeleteSpeedItem", "Delete current folder/file"},
                              {"PropsSpeedItem", "Show properties"},
                              {"ReportSpeedItem", "Generate report"},
                              {"OptionsSpeedItem", "Options"},
                              {"HelpSpeedItem", "Help"},
                              {"ExitSpeedItem", "Exit"}};
    std::vector<int> lefts;
    for (const Button& b : buttons) {
        // widgetForAction gives the button that the tool bar made for the action, or null if the
        // action is not on the bar.
        QWidget* w = MainForm->SpeedBar->widgetForAction(AppFixture::action(b.name));
        QVERIFY2(w, b.name);
        QCOMPARE(w->objectName(), QString::fromLatin1(b.name));
        QCOMPARE(w->toolTip(), QString::fromLatin1(b.tooltip));
        QVERIFY2(!AppFixture::action(b.name)->icon().isNull(), b.name);
        lefts.push_back(w->geometry().left());
    }
    // Left to right, with a wider step after Save, Redo, Properties and Help.
    std::vector<int> steps;
    // Step k is the distance from button k to button k + 1, so eleven steps come from the twelve
    // buttons.
    for (std::size_t k = 1; k < lefts.size(); ++k)
        steps.push_back(lefts[k] - lefts[k - 1]);
    const int plain = steps[0];
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // The first gap is step 2, from Save to Undo. The others are step 4 from Redo to Add, step
        // 7 from Properties to Report and step 10 from Help to Exit.
        const bool gap = k == 2 || k == 4 || k == 7 || k == 10;
        // Plain steps must all equal the first one, which assumes buttons of equal width. A gap
        // has to be at least 8 pixels wider, and a button out of order would give a step that fits
        // neither.
        QVERIFY2(gap ? steps[k] >= plain + 8 : steps[k] == plain, qPrintable(QStringLiteral("step %1").arg(k)));
    }
}

namespace {
// Copies of one QIcon share a cache key, so equal keys mean that the model gave the same picture,
// without comparing any pixels.
qint64 picture(CatalogNode* n)
{
    return MainForm->OutlineItems->data(MainForm->IndexOf(n), Qt::DecorationRole).value<QIcon>().cacheKey();
}
} // namespace

void TestMainWindow::picturesFollowState()
{
    AppFixture app;
    Sample s = buildSample();
    const qint64 leaf = picture(s.notes);
    const qint64 closed = picture(s.docs);
    QVERIFY(leaf != closed);
    QCOMPARE(picture(s.y2004), leaf); // by its state, not its kind: an empty folder too
    MainForm->Outline->expand(MainForm->IndexOf(s.docs));
    const qint64 open = picture(s.docs);
    QVERIFY(open != closed && open != leaf);
    QCOMPARE(picture(s.letters), closed);

    // A first child turns a leaf into a closed folder, and the view is told.
    QSignalSpy changed(MainForm->OutlineItems, &QAbstractItemModel::dataChanged);
    // notes.txt has index 4 here, so its new child gets index 5, which is the one removed further
    // down.
    MainForm->Tree.AddChild(MainForm->Tree.Index(*s.notes), "inside", file("/x"));
    QCOMPARE(picture(s.notes), closed);
    bool told = false;
    // Other rows may report a change too; it is enough that one of the signals names the row of
    // notes.txt.
    for (const auto& args : changed)
        told = told || args.at(0).value<QModelIndex>() == MainForm->IndexOf(s.notes);
    QVERIFY(told);
    // Losing it turns the folder back into a leaf.
    changed.clear();
    MainForm->Tree.Remove(MainForm->Tree.Index(*s.notes) + 1);
    QCOMPARE(picture(s.notes), leaf);
    told = false;
    for (const auto& args : changed)
        told = told || args.at(0).value<QModelIndex>() == MainForm->IndexOf(s.notes);
    QVERIFY(told);
}

void TestMainWindow::expandedEmptyFolderShowsNewChild()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogTree& t = MainForm->Tree;
    t.AddChild(0, "Expanded by hand", folder());
    t.AddChild(0, "Never expanded", folder());
    clickRow(&t.Item(1));
    QTest::keyClick(MainForm->Outline, Qt::Key_Plus);
    QVERIFY(t.Item(1).Expanded());
    // AddChild returns the index of the new item. "shown" becomes 2 and pushes "Never expanded"
    // from 2 to 3, which is why the next line adds to 3.
    CatalogNode* shown = &t.Item(t.AddChild(1, "shown", folder()));
    CatalogNode* hidden = &t.Item(t.AddChild(3, "hidden", folder()));
    // Visibility is read from the view, since a valid rectangle exists only for a row whose
    // ancestors are all expanded.
    QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(shown)).isValid());
    QVERIFY(!MainForm->Outline->visualRect(MainForm->IndexOf(hidden)).isValid());

    // Removing the last child collapses the folder in the view too: a child added later stays hidden.
    t.Remove(2);
    QVERIFY(!t.Item(1).Expanded());
    QVERIFY(!MainForm->Outline->isExpanded(MainForm->IndexOf(&t.Item(1))));
    CatalogNode* again = &t.Item(t.AddChild(1, "again", folder()));
    QVERIFY(!MainForm->Outline->visualRect(MainForm->IndexOf(again)).isValid());
}

void TestMainWindow::removeKeepsViewInStep()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogTree& t = MainForm->Tree;
    // Each name is also used as the description, so a single string per step can be compared with
    // both the path bar and the pane.
    for (const char* n : {"one", "two", "three"})
        t.AddChild(0, n, folder(n));
    clickRow(&t.Item(2));
    struct Step {
        std::int32_t remove;
        const char* path;
    };
    // The next sibling moves up; then the last one gives way to its previous sibling.
    const Step steps[] = {{2, "three"}, {2, "one"}};
    for (const Step& st : steps) {
        t.Remove(st.remove);
        MainForm->OutlineClick();
        QCOMPARE(MainForm->PathPanel->text(), QString::fromLatin1(st.path));
        QCOMPARE(MainForm->DMemo->toPlainText(), QString::fromLatin1(st.path));
        // The view has a current index of its own, which must follow the tree's choice after a
        // removal and not Qt's.
        QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(t.Current()));
    }
    // The view's current row and the tree's agree after a user's move too.
    t.AddChild(0, "four", folder());
    // The tree is now one, four, with "one" current, so Down goes to the second item.
    QTest::keyClick(MainForm->Outline, Qt::Key_Down);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("four"));
    QCOMPARE(t.SelectedIndex(), 2);
}

void TestMainWindow::doubleClickToggles()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    // The single click comes first so that the row is already current, as the double-click toggles
    // the current item.
    auto dclick = [&](CatalogNode* n) {
        const QRect r = MainForm->Outline->visualRect(MainForm->IndexOf(n));
        QTest::mouseClick(MainForm->Outline->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(MainForm->Outline->viewport(), Qt::LeftButton, {}, r.center());
    };
    dclick(s.docs);
    QVERIFY(s.docs->Expanded());
    QCOMPARE(MainForm->Tree.Current(), s.docs);
    dclick(s.docs);
    QVERIFY(!s.docs->Expanded());
    // An item without children can be expanded too. The double-click asks
    // for the properties of the file first, which is missing here.
    (void)AppFixture::takeMessages();
    dclick(s.notes);
    QVERIFY(s.notes->Expanded());
    QCOMPARE(AppFixture::takeMessages(), QStringList{"File not found."});
}

// The first column tells which node to make current; the click then falls on that same row.
void TestMainWindow::rightClickPopup_data()
{
    QTest::addColumn<QString>("current"); // "" for an empty tree
    QTest::addColumn<Popup>("popup");
    QTest::newRow("folder") << "docs" << Popup::Folder;
    QTest::newRow("file reference") << "notes" << Popup::File;
    QTest::newRow("empty tree") << "" << Popup::None;
}

void TestMainWindow::rightClickPopup()
{
    QFETCH(QString, current);
    QFETCH(Popup, popup);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    // Used as it stands for the empty tree, where there is no row to aim at.
    QPoint at(5, 5);
    if (!current.isEmpty()) {
        Sample s = buildSample();
        CatalogNode* n = current == QLatin1String("docs") ? s.docs : s.notes;
        clickRow(n);
        at = MainForm->Outline->visualRect(MainForm->IndexOf(n)).center();
    }
    QSignalSpy fileMenu(MainForm->FilePopup, &QMenu::aboutToShow);
    QSignalSpy folderMenu(MainForm->FolderPopup, &QMenu::aboutToShow);
    QTest::mouseClick(MainForm->windowHandle(), Qt::RightButton, {}, MainForm->Outline->viewport()->mapTo(MainForm, at));
    QCOMPARE(fileMenu.count(), popup == Popup::File ? 1 : 0);
    QCOMPARE(folderMenu.count(), popup == Popup::Folder ? 1 : 0);
    // Whichever menu is open has to go, as an open pop-up menu would take the events that are sent
    // next.
    MainForm->FilePopup->close();
    MainForm->FolderPopup->close();

    // The menu key opens the same menu, under the current row.
    QWidget* viewport = MainForm->Outline->viewport();
    // The event carries a position of its own, at 5, 5. The menu must ignore it and open at the
    // lower left corner of the current row, which the position check below tells apart.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), MainForm->Outline->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(MainForm->Outline, &key);
    // The counters are not reset, so the totals grow with each way of opening: 1 after the click,
    // 2 after the menu key and 3 after Shift+F10. The sum is used because just one of the two
    // menus belongs to the current item.
    QCOMPARE(fileMenu.count() + folderMenu.count(), popup == Popup::None ? 0 : 2);
    if (QMenu* shown = MainForm->PopupMenu) {
        const QRect row = MainForm->Outline->visualRect(MainForm->Outline->currentIndex());
        QCOMPARE(shown->pos(), viewport->mapToGlobal(row.bottomLeft()));
        shown->close();
    }

    // And Shift+F10, where a keyboard has no menu key.
    QTest::keyClick(MainForm->Outline, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(fileMenu.count() + folderMenu.count(), popup == Popup::None ? 0 : 3);
    if (QMenu* shown = MainForm->PopupMenu) {
        const QRect row = MainForm->Outline->visualRect(MainForm->Outline->currentIndex());
        QCOMPARE(shown->pos(), viewport->mapToGlobal(row.bottomLeft()));
        shown->close();
    }
    // F10 alone is no menu key.
    QTest::keyClick(MainForm->Outline, Qt::Key_F10);
    // The total is the same as after Shift+F10, so no menu was opened by this key.
    QCOMPARE(fileMenu.count() + folderMenu.count(), popup == Popup::None ? 0 : 3);
}

namespace {
class Thrower : public QObject {
public:
    // Index 0 is no item, as the indexes begin at 1, so asking for it throws. The exception leaves
    // the event handler uncaught and has to be dealt with by whoever delivers the event.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            MainForm->Tree.Item(0);
        return QObject::event(e);
    }
};
} // namespace

void TestMainWindow::uncaughtErrorsGoToTheErrorBox()
{
    AppFixture app;
    Thrower t;
    QEvent e(QEvent::User);
    // sendEvent goes through the application object, and the error must be turned into a message
    // there: if it came back out of this call, the test would end here.
    QApplication::sendEvent(&t, &e);
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Invalid outline index."));
    QCOMPARE(shown[0].caption, ApplicationTitle());
    QCOMPARE(shown[0].icon, MsgIcon::Stop);
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
}

void TestMainWindow::questionsAnswerNoToEscapeAndCloseBox_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Esc") << false;
    QTest::newRow("close box") << true;
}

// The real box of Delete: Esc and the close box answer No, so the file stays.
void TestMainWindow::questionsAnswerNoToEscapeAndCloseBox()
{
    QFETCH(bool, closeBox);
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    const Sample s = buildSample();
    // Selecting alone does not enable Delete; the refresh on the next line does, and a disabled
    // action would not react to trigger().
    MainForm->SelectNode(s.notes);
    MainForm->OutlineClick();
    // From here on a real QMessageBox is shown in place of the scripted answers, as the handling
    // of Esc and the close box is what is being tested.
    MsgBoxScript::setScripted(false);
    // Switches the script back on when the function is left in any way, also through a failed
    // check, so that later tests do not wait at a real box.
    const auto rescript = qScopeGuard([] { MsgBoxScript::setScripted(true); });
    bool answered = false;
    // Registered before the command is triggered, since trigger() does not return while the box is
    // open.
    AppFixture::whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        if (closeBox)
            box->close();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::processEvents();
        answered = !box->isVisible();
        // Left open, it is answered Yes, so that the test ends.
        if (box->isVisible())
            box->button(QMessageBox::Yes)->click();
    });
    AppFixture::trigger("IDM_Delete");
    // Fails both if the box did not close and if it did not come up at all, in which case the
    // callback has not run.
    QVERIFY(answered);
    QCOMPARE(MainForm->Tree.ItemCount(), 4);
}

void TestMainWindow::failedAddsGoToTheErrorBox()
{
    AppFixture app;
    CatalogTree& t = MainForm->Tree;
    std::int32_t last = 0;
    // Each item is added below the one before, so the chain is exactly as deep as the limit allows
    // and an item's index equals its level.
    for (int level = 1; level <= CatalogTree::MaxLevel; ++level)
        last = t.AddChild(last, "deep", folder());
    QVERIFY(AppFixture::takeMessages().isEmpty());
    // The caller is not told: it gets 0 and goes on; the tree has said why.
    QCOMPARE(t.AddChild(last, "deeper", folder()), 0);
    // The tree has last items, so last + 1 is the first index that does not exist. This gives the
    // second kind of refusal, with its own message.
    QCOMPARE(t.AddSibling(last + 1, "past the end", folder()), 0);
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("Maximum outline depth exceeded."));
    QCOMPARE(shown[1].text, QStringLiteral("Outline index not found."));
    for (const auto& m : shown) {
        QCOMPARE(m.caption, ApplicationTitle());
        QCOMPARE(m.icon, MsgIcon::Stop);
    }
    // Neither refused call may leave anything behind in the tree.
    QCOMPARE(t.ItemCount(), CatalogTree::MaxLevel);
}

// The folder and the extension are dropped. A name wholly in capitals is written with just its
// first letter large, so QLY.EXE gives "Qly", while names with small letters keep their spelling.
void TestMainWindow::titleFromProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/quillery" << "quillery";
    QTest::newRow("capitals") << "/opt/QLY.EXE" << "Qly";
    QTest::newRow("mixed") << "Quillery" << "Quillery";
}

// The title is computed from the path alone, so no window and no fixture are needed.
void TestMainWindow::titleFromProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromProgramPath(path), title);
}

// The test class is declared in a source file and not in a header, so the code that moc generates
// for Q_OBJECT has to be included at the end, where the class is already known.
QLY_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
