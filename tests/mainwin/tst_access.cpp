// The program without a mouse and through a screen reader's eyes: the Tab
// order of every window, a name for every control, what the tree says of
// its items, and access letters that do not clash.
#include "support/AppFixture.h"
#include "support/CatalogItems.h"

#include "catalog/Document.h"
#include "mainwin/FindBar.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "report/Rdonef.h"
#include "shell/OpenWith.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

CatalogNode* add(CatalogNode* parent, const char* text, bool isFile, const std::string& path = {})
{
    return &tree().Item(tree().AddChild(tree().Index(*parent), text, isFile ? file(path) : folder()));
}

// A catalog of a folder holding a file that is there and one that is gone;
// current: the item named current.
void catalog(const char* current = "Letters")
{
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    CatalogNode* letters = add(&tree().Root(), "Letters", false);
    add(letters, "here.txt", true, "/data/here.txt");
    add(letters, "gone.txt", true, "/data/gone.txt");
    add(&tree().Root(), "Trips", false);
    tree().SetExpanded(*letters, true);
    if (CatalogNode* n = byName(current))
        select(n);
    Modified = false;
}

// Unchecked buttons of an exclusive group take the focus by the arrow keys,
// not by Tab.
bool takesTab(const QWidget* w, const QWidget* window)
{
    if (!w->isVisibleTo(window) || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->isChecked() || !radio->autoExclusive();
    return true;
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Walks the Tab chain from the control that has the focus until it comes
// back; the controls' names in that order. Every control that takes Tab is
// met, and each has a name a screen reader can say.
QStringList walkTabs(QWidget* window)
{
    QStringList order;
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window) {
        qWarning("no focus in %s", qPrintable(window->objectName()));
        return order;
    }
    QSet<QWidget*> met;
    QWidget* at = start;
    for (int i = 0; i < 50; ++i) {
        met.insert(at);
        order << at->objectName();
        if (accessibleName(at).isEmpty())
            order << QStringLiteral("(no accessible name)");
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (!at || at == start)
            break;
    }
    for (QWidget* w : window->findChildren<QWidget*>())
        if (takesTab(w, window) && !met.contains(w))
            order << QStringLiteral("(not reached: %1)").arg(w->objectName());
    return order;
}

// Opens a window and walks its Tab chain; the dialog is closed afterwards.
QStringList tabsOfDialog(const std::function<void()>& open)
{
    QStringList order;
    bool shown = false;
    AppFixture::whenModal([&](QWidget* d) {
        shown = true;
        order = walkTabs(d);
        d->close();
    });
    open();
    if (!shown)
        order << QStringLiteral("(no dialog)");
    return order;
}

// The controls of a window that look the same with the focus as without.
QStringList focusUnseen(QWidget* window)
{
    QStringList unseen;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    QList<QWidget*> tabbed;
    std::copy_if(all.begin(), all.end(), std::back_inserter(tabbed), [window](QWidget* w) { return takesTab(w, window); });
    // The user has used the keyboard, so the style draws focus frames.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    for (QWidget* w : tabbed) {
        // Away to another control, then back, as Tab moves it: the picture
        // of each state. A push button is left for another one, which then
        // takes over the default button's look.
        auto isButton = [](QWidget* c) {
            auto* b = qobject_cast<QPushButton*>(c);
            return b && b->autoDefault();
        };
        auto other = std::find_if(tabbed.begin(), tabbed.end(),
                                  [&](QWidget* c) { return c != w && isButton(c) == isButton(w); });
        if (other == tabbed.end())
            other = std::find_if(tabbed.begin(), tabbed.end(), [&](QWidget* c) { return c != w; });
        if (other == tabbed.end())
            continue; // the only control: it always has the focus
        (*other)->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        const QImage without = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        if (w->grab().toImage() == without)
            unseen << window->objectName() + QLatin1Char('.') + w->objectName();
    }
    return unseen;
}

QString description(CatalogNode* n)
{
    return MainForm->OutlineItems->data(MainForm->IndexOf(n), Qt::AccessibleDescriptionRole).toString();
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void tabOrder_data();
    void tabOrder();
    void speedBarNamed();
    void treeItemsDescribed();
    void accessLettersOfTheWindow();
    void focusShows();
    void copyFromTheReadOnlyParts();
};

void TestAccess::tabOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("order");
    const QStringList okCancel{"OkBitBtn", "CancelBitBtn"};
    QTest::newRow("main window") << "MainForm" << "Letters" << QStringList{"Outline", "DMemo", "PathPanel"};
    QTest::newRow("main window, find bar open")
        << "FindBar" << "Letters"
        << QStringList{"FindEdit", "FindPrevious", "FindNext", "FindFilter", "PathPanel",
                       "Outline", "DMemo", "FindClose"};
    QTest::newRow("add folder") << "IDM_Add" << "Letters"
                                << QStringList{"NameEdit", "DescrEdit", "OkBitBtn", "CancelBitBtn", "AddRadioButton"};
    QTest::newRow("folder properties") << "IDM_Edit" << "Letters"
                                       << QStringList{"NameEdit", "DescrEdit", "OkBitBtn", "CancelBitBtn"};
    QTest::newRow("file properties") << "IDM_Edit" << "here.txt" << QStringList{"DescrEdit", "OkBitBtn", "CancelBitBtn"};
    QTest::newRow("open") << "IDM_Open" << "Letters"
                          << QStringList{"FileListBox", "BrowseBitBtn", "OkBitBtn", "CancelBitBtn"};
    QTest::newRow("save as") << "IDM_Saveas" << "Letters" << QStringList{"SaveEdit", "BrowseBitBtn", "OkBitBtn", "CancelBitBtn"};
    QTest::newRow("information") << "IDM_Info" << "Letters" << QStringList{"OkBitBtn"};
    QTest::newRow("report") << "IDM_Report" << "Letters"
                            << QStringList{"ReportBitBtn", "CancelBitBtn", "FoldersCheckBox", "FilesCheckBox",
                                           "LocCheckBox", "CommCheckBox", "ReportEdit"};
    QTest::newRow("report written") << "RDoneForm" << "Letters" << QStringList{"OkBitBtn", "OpenBitBtn", "PrintBitBtn"};
    QTest::newRow("about") << "IDM_About" << "Letters" << QStringList{"OkBitBtn", "LicBitBtn"};
    QTest::newRow("options") << "IDM_General" << "Letters"
                             << QStringList{"OkBitBtn", "CancelBitBtn", "AutoCheckBox", "ExpEdit", "OpenRadioButton"};
    QTest::newRow("open with") << "OpenWith" << "Letters"
                               << QStringList{"SearchEdit", "AppList", "OkButton", "CancelButton"};
}

void TestAccess::tabOrder()
{
    QFETCH(QString, window);
    QFETCH(QString, select);
    QFETCH(QStringList, order);
    AppFixture app;
    // The file properties open for a file that is there.
    app.shell.useRealFiles = false;
    app.shell.files.insert("/data/here.txt");
    catalog(select.toUtf8().constData());
    MainForm->show();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QStringList got;
    if (window == u"MainForm") {
        MainForm->Outline->setFocus();
        got = walkTabs(MainForm);
    } else if (window == u"FindBar") {
        AppFixture::trigger("IDM_Find");
        TFindBar* bar = MainForm->FindBar;
        QVERIFY(bar->FindEdit->hasFocus());
        // With matches, so that the buttons that step through them are on.
        QTest::keyClicks(bar->FindEdit, QStringLiteral("txt"));
        QVERIFY(QTest::qWaitFor([bar] { return !bar->Searching() && bar->FindNext->isEnabled(); }, 10000));
        got = walkTabs(MainForm);
    } else if (window == u"RDoneForm") {
        got = tabsOfDialog([] { RDoneForm->ShowModal(); });
    } else if (window == u"OpenWith") {
        got = tabsOfDialog([] {
            std::vector<AppEntry> apps(2);
            apps[0].id = QStringLiteral("editor.desktop");
            apps[0].name = QStringLiteral("Editor");
            apps[0].forType = true;
            apps[1].id = QStringLiteral("viewer.desktop");
            apps[1].name = QStringLiteral("Viewer");
            OpenWithDialog dialog(apps, QStringLiteral("a.txt"), MainForm);
            dialog.exec();
        });
    } else {
        got = tabsOfDialog([&] { AppFixture::trigger(window.toLatin1().constData()); });
    }
    QCOMPARE(got.join(QStringLiteral(", ")), order.join(QStringLiteral(", ")));
}

// The buttons show pictures only; a screen reader says their captions, and
// each command is in a menu too, where the keyboard reaches it.
void TestAccess::speedBarNamed()
{
    AppFixture app;
    catalog();
    QStringList unnamed;
    QStringList notInMenu;
    // The menu command each button copies, where its name does not say it.
    const QMap<QString, QString> copies{{"PropsSpeedItem", "IDM_Edit"},
                                        {"OptionsSpeedItem", "IDM_General"},
                                        {"HelpSpeedItem", "IDM_Help1"}};
    for (QAction* a : MainForm->SpeedBar->actions()) {
        QWidget* button = MainForm->SpeedBar->widgetForAction(a);
        if (a->objectName().isEmpty() || !button || !a->isVisible())
            continue;
        if (accessibleName(button) != a->text())
            unnamed << a->objectName();
        const QString command = copies.value(a->objectName(),
                                             QStringLiteral("IDM_") + a->objectName().chopped(int(qstrlen("SpeedItem"))));
        bool inMenu = false;
        for (QAction* top : MainForm->menuBar()->actions())
            if (QMenu* m = top->menu())
                for (QAction* entry : m->actions())
                    inMenu = inMenu || entry->objectName() == command;
        if (!inMenu)
            notInMenu << a->objectName();
    }
    QCOMPARE(unnamed.join(QStringLiteral(", ")), QString());
    QCOMPARE(notInMenu.join(QStringLiteral(", ")), QString());
    // The path bar is named by the path it shows, and by a word when it shows none.
    QCOMPARE(accessibleName(MainForm->PathPanel), QStringLiteral("Letters"));
    AppFixture::trigger("IDM_New");
    QCOMPARE(accessibleName(MainForm->PathPanel), QStringLiteral("No current item"));
    for (QWidget* w : {static_cast<QWidget*>(MainForm->Outline), static_cast<QWidget*>(MainForm->DMemo),
                       static_cast<QWidget*>(MainForm->FindBar->FindClose),
                       static_cast<QWidget*>(MainForm->FindBar->FindPrevious),
                       static_cast<QWidget*>(MainForm->FindBar->FindNext),
                       static_cast<QWidget*>(MainForm->CheckProgress)})
        QVERIFY2(!accessibleName(w).isEmpty(), qPrintable(w->objectName()));
}

// What the pictures show, in words: the kind, the file's state, the level;
// the view adds the expanded state itself.
void TestAccess::treeItemsDescribed()
{
    AppFixture app;
    app.shell.lookUp = [](const std::string& path) {
        return path == "/data/gone.txt" ? FileState::Missing : FileState::Present;
    };
    catalog();
    CatalogNode* letters = tree().First();
    CatalogNode* here = letters->Child(0);
    CatalogNode* gone = letters->Child(1);
    CatalogNode* trips = letters->Parent()->Child(1);
    QCOMPARE(description(letters), QStringLiteral("Folder, level 1"));
    QCOMPARE(description(here), QStringLiteral("File, level 2"));
    QCOMPARE(description(gone), QStringLiteral("File, level 2")); // not checked yet

    QSignalSpy changed(MainForm->OutlineItems, &QAbstractItemModel::dataChanged);
    MainForm->Marks->check();
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    QCOMPARE(description(gone), QStringLiteral("Missing file, level 2"));
    QCOMPARE(description(letters), QStringLiteral("Folder with missing files, level 1"));
    QCOMPARE(description(trips), QStringLiteral("Folder, level 1"));
    // The view is told, so that a screen reader hears of the change.
    const bool told = std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant>& args) {
        const auto roles = args.at(2).value<QList<int>>();
        return args.at(0).toModelIndex() == MainForm->IndexOf(gone) &&
               roles.contains(Qt::AccessibleDescriptionRole);
    });
    QVERIFY(told);

    app.shell.lookUp = [](const std::string&) { return FileState::Unreachable; };
    MainForm->Marks->check();
    QVERIFY(QTest::qWaitFor([] { return !MainForm->Marks->checking(); }, 10000));
    QCOMPARE(description(here), QStringLiteral("File not reachable, level 2"));

    // As the accessible tree has it: each row's cell with the item's text and the description.
    MainForm->show();
    MainForm->Outline->expandAll();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(MainForm->Outline);
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Catalog"));
    QStringList cells;
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* cell = view->child(i);
        if (cell && cell->role() != QAccessible::ColumnHeader)
            cells << cell->text(QAccessible::Name) + QStringLiteral(": ") + cell->text(QAccessible::Description);
    }
    QCOMPARE(cells.join(QStringLiteral("; ")),
             QStringLiteral("Letters: Folder, level 1; here.txt: File not reachable, level 2; "
                            "gone.txt: File not reachable, level 2; Trips: Folder, level 1"));
}

// Alt and a letter does one thing: no two menus of the bar and no two
// controls of the window (the find bar's among them) share one.
void TestAccess::accessLettersOfTheWindow()
{
    AppFixture app;
    catalog();
    MainForm->show();
    AppFixture::trigger("IDM_Find");
    QMap<QChar, QStringList> users;
    auto letterOf = [](const QString& text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    for (QAction* top : MainForm->menuBar()->actions())
        if (QChar c = letterOf(top->text()); !c.isNull())
            users[c] << top->objectName();
    for (QWidget* w : MainForm->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(MainForm))
            continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            text = l->text();
        if (QChar c = letterOf(text); !c.isNull())
            users[c] << (w->objectName().isEmpty() ? text : w->objectName());
    }
    QStringList clashes;
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        if (it.value().size() > 1)
            clashes << QStringLiteral("%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    QCOMPARE(clashes.join(QStringLiteral("; ")), QString());
}

// A control with the focus looks different from one without, so the user
// sees where the keys go.
void TestAccess::focusShows()
{
    AppFixture app;
    // A caret that blinks could be caught while it is off.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    auto restore = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
    catalog();
    MainForm->show();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    AppFixture::trigger("IDM_Find");
    QTest::keyClicks(MainForm->FindBar->FindEdit, QStringLiteral("txt"));
    QVERIFY(QTest::qWaitFor([] { return MainForm->FindBar->FindNext->isEnabled(); }, 10000));
    QStringList unseen = focusUnseen(MainForm);
    // The find bar made a file current; the folder dialogs want a folder.
    select(tree().First());
    for (const char* command : {"IDM_Add", "IDM_Edit", "IDM_Open", "IDM_Saveas", "IDM_Info", "IDM_Report",
                                "IDM_About", "IDM_General"}) {
        bool shown = false;
        AppFixture::whenModal([&](QWidget* d) {
            shown = true;
            unseen << focusUnseen(d);
            d->close();
        });
        AppFixture::trigger(command);
        QVERIFY2(shown, command);
    }
    QCOMPARE(unseen.join(QStringLiteral(", ")), QString());
}

// The path bar and the description pane are read by the keyboard too: Ctrl+C
// there copies their selected text, not the tree's item.
void TestAccess::copyFromTheReadOnlyParts()
{
    AppFixture app;
    catalog("here.txt");
    tree().SetDescr(*tree().Current(), ShortString("A letter"));
    MainForm->OutlineClick();
    MainForm->show();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    for (QWidget* part : {static_cast<QWidget*>(MainForm->PathPanel), static_cast<QWidget*>(MainForm->DMemo)}) {
        QGuiApplication::clipboard()->clear();
        part->setFocus(Qt::TabFocusReason);
        QTest::keyClick(part, Qt::Key_Home);
        QTest::keyClick(part, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(part, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 part == MainForm->PathPanel ? QStringLiteral("Letters\\here.txt") : QStringLiteral("A letter"));
        QVERIFY2(!MainForm->ClipItem(), qPrintable(part->objectName()));
        // Nothing to paste into, and the tree is left alone.
        const std::int32_t items = tree().ItemCount();
        QTest::keyClick(part, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(tree().ItemCount(), items);
    }
}

QLY_GUI_TEST_MAIN(TestAccess)
#include "tst_access.moc"
