// The main window offscreen: start-up state, the selection refresh, keys,
// the right click, short-cuts and the enabling table.
#include "support/AppFixture.h"

#include "catalog/Document.h"
#include "mainwin/Main.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace {
TNodeData folder(const char* descr = "") { return TNodeData{descr, 0, ""}; }
TNodeData file(const char* path, const char* descr = "") { return TNodeData{descr, 1, path}; }

void clickRow(CatalogNode* node, Qt::MouseButton button = Qt::LeftButton)
{
    TOutline* view = MainForm->Outline;
    const QRect r = view->visualRect(MainForm->IndexOf(node));
    QVERIFY(r.isValid());
    QTest::mouseClick(view->viewport(), button, {}, r.center());
}

// Docs (described) > Letters > 2004, then notes.txt at the top level.
struct Sample {
    CatalogNode* docs;
    CatalogNode* letters;
    CatalogNode* y2004;
    CatalogNode* notes;
};

Sample buildSample()
{
    CatalogTree& t = MainForm->Tree;
    t.AddChild(0, "Docs", folder("My documents"));
    t.AddChild(1, "Letters", folder());
    t.AddChild(2, "2004", folder("Letters of 2004"));
    t.AddSibling(0, "notes.txt", file("/home/u/notes.txt", "Notes"));
    return {&t.Item(1), &t.Item(2), &t.Item(3), &t.Item(4)};
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startupState_data();
    void startupState();
    void shortcutsFollowTheEditMenu();
    void selectionRefresh();
    void emptyTreeRefresh();
    void keyboardMovesRefresh();
    void rightClickKeepsCurrent();
    void collapseHidesAndCollapsesDescendants();
    void enterTogglesCurrent();
    void enablingRows_data();
    void enablingRows();
    void uncaughtErrorsGoToTheErrorBox();
    void titleFromProgramFile_data();
    void titleFromProgramFile();
};

void TestMainWindow::startupState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("available");
    for (const char* n : {"IDM_New", "IDM_Open", "IDM_Info", "IDM_Explorer", "IDM_Exit", "IDM_General", "IDM_Help1",
                          "IDM_About", "NewSpeedItem", "OpenSpeedItem", "ExitSpeedItem", "OptionsSpeedItem",
                          "HelpSpeedItem"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    for (const char* n : {"IDM_Save", "IDM_Saveas", "IDM_Add", "IDM_Delete", "IDM_Edit", "IDM_Report", "SaveSpeedItem",
                          "AddSpeedItem", "DeleteSpeedItem", "PropsSpeedItem", "ReportSpeedItem"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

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
    QVERIFY(AppFixture::takeMessages().isEmpty());
}

void TestMainWindow::shortcutsFollowTheEditMenu()
{
    AppFixture app;
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm)); // short-cuts go to the active window only
    MainForm->Outline->setFocus();
    struct Key {
        const char* action;
        Qt::Key key;
    };
    const Key keys[] = {{"IDM_Add", Qt::Key_A}, {"IDM_Delete", Qt::Key_D}, {"IDM_Edit", Qt::Key_P}};
    auto presses = [&](const Key& k) {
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

    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    AppFixture::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }); // Ctrl+A opens the add dialog
    QCOMPARE(presses(keys[0]), 1);
    QCOMPARE(presses(keys[1]), 0); // no current item: Delete and Properties stay disabled
    QCOMPARE(presses(keys[2]), 0);
}

void TestMainWindow::selectionRefresh()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    MainForm->Outline->expandAll();

    clickRow(s.y2004);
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
}

void TestMainWindow::emptyTreeRefresh()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    MainForm->Tree.AddChild(0, "Only", folder("d"));
    clickRow(&MainForm->Tree.Item(1));
    QVERIFY(MainForm->AcceptsDrops());

    MainForm->Tree.Remove(1);
    MainForm->OutlineClick();
    QVERIFY(MainForm->PathPanel->text().isEmpty());
    QVERIFY(MainForm->DMemo->toPlainText().isEmpty());
    QVERIFY(!MainForm->PopupMenu);
    QVERIFY(!MainForm->AcceptsDrops());
    for (const char* n : {"IDM_Delete", "IDM_Edit", "PropsSpeedItem", "DeleteSpeedItem"})
        QVERIFY2(!AppFixture::enabled(n), n);
}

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
    QSignalSpy fileMenu(MainForm->FilePopup, &QMenu::aboutToShow);
    QSignalSpy folderMenu(MainForm->FolderPopup, &QMenu::aboutToShow);
    const QRect r = MainForm->Outline->visualRect(MainForm->IndexOf(s.docs));
    QTest::mouseClick(MainForm->Outline->viewport(), Qt::RightButton, {}, r.center());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, r.center(), MainForm->Outline->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(MainForm->Outline->viewport(), &menuEvent); // a scroll area takes mouse menus on its viewport
    QCOMPARE(MainForm->Tree.Current(), s.notes);
    QCOMPARE(MainForm->PathPanel->text(), QStringLiteral("notes.txt"));
    QCOMPARE(fileMenu.count(), 1);
    QCOMPARE(folderMenu.count(), 0);
    MainForm->FilePopup->close();
}

void TestMainWindow::collapseHidesAndCollapsesDescendants()
{
    AppFixture app;
    MainForm->ApplyEnabling(EnableEvent::NewCatalog);
    Sample s = buildSample();
    MainForm->Outline->expandAll();
    QVERIFY(s.docs->Expanded() && s.letters->Expanded());
    clickRow(s.y2004);

    MainForm->Outline->collapse(MainForm->IndexOf(s.docs));
    QVERIFY(!s.docs->Expanded());
    QVERIFY(!s.letters->Expanded());
    QVERIFY(!MainForm->Outline->isExpanded(MainForm->IndexOf(s.letters)));
    // The hidden current item gives way to its nearest shown ancestor.
    QCOMPARE(MainForm->Tree.Current(), s.docs);
    QCOMPARE(MainForm->Outline->currentIndex(), MainForm->IndexOf(s.docs));

    // Expanding again shows the children collapsed.
    MainForm->Outline->expand(MainForm->IndexOf(s.docs));
    QVERIFY(MainForm->Outline->visualRect(MainForm->IndexOf(s.letters)).isValid());
    QVERIFY(!MainForm->Outline->visualRect(MainForm->IndexOf(s.y2004)).isValid());
}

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
    QTest::keyClick(MainForm->Outline, Qt::Key_Asterisk);
    QVERIFY(s.docs->Expanded() && s.letters->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Minus);
    QVERIFY(!s.docs->Expanded() && !s.letters->Expanded());
    QTest::keyClick(MainForm->Outline, Qt::Key_Plus);
    QVERIFY(s.docs->Expanded() && !s.letters->Expanded());
}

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
    MainForm->ApplyEnabling(static_cast<EnableEvent>(event));
    for (const QString& n : on)
        QVERIFY2(AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
    for (const QString& n : off)
        QVERIFY2(!AppFixture::enabled(n.toLatin1().constData()), qPrintable(n));
}

namespace {
class Thrower : public QObject {
public:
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
    QApplication::sendEvent(&t, &e);
    const auto shown = MsgBoxScript::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Invalid outline index."));
    QCOMPARE(shown[0].caption, ApplicationTitle());
    QCOMPARE(shown[0].icon, MsgIcon::Stop);
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
}

void TestMainWindow::titleFromProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/quillery" << "quillery";
    QTest::newRow("capitals") << "/opt/QLY.EXE" << "Qly";
    QTest::newRow("mixed") << "Quillery" << "Quillery";
}

void TestMainWindow::titleFromProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromProgramPath(path), title);
}

QLY_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
