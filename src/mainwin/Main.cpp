#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/OffThread.h"
#include "app/SessionEnd.h"
#include "app/ValueColour.h"
#include "catalog/CatalogDocument.h"
#include "catalog/CatalogWatch.h"
#include "catalog/Document.h"
#include "catalog/OpenFolders.h"
#include "catalog/QtText.h"
#include "mainwin/FindBar.h"
#include "mainwin/OtherCopies.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"
#include "settings/UserState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <stdexcept>

TMainForm* MainForm = nullptr;
const void* AppInstance = nullptr;

namespace {
// The program's own pictures, compiled in, so they look the same under every theme.
QIcon picture(const char* name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }

// Each text of a full path is read on its own: a catalog made on Windows may
// have folders added here, so one path can join both kinds of bytes.
QString pathText(std::string_view path)
{
    QString out;
    for (std::size_t from = 0;;) {
        const std::size_t sep = path.find('\\', from);
        out += ToQString(path.substr(from, sep == std::string_view::npos ? std::string_view::npos : sep - from));
        if (sep == std::string_view::npos)
            return out;
        out += QLatin1Char('\\');
        from = sep + 1;
    }
}

// Tall enough for the font's accents above and descenders below, whatever the
// font, the scale or the style's frame; never lower than the usual 20 pixels.
class PathBar : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const int text = fontMetrics().height() + 2 * (frameWidth() + margin()) + 2;
        return {QLabel::sizeHint().width(), std::max(20, text)};
    }
    QSize minimumSizeHint() const override { return {QLabel::minimumSizeHint().width(), sizeHint().height()}; }
};
} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), Document(std::make_unique<CatalogDocument>()), Tree(Document->tree()),
      Editor(Document->editor()), UndoStack(Document->history())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillery "));
    setWindowIcon(picture("quillery"));
    buildMenus();
    buildSpeedBar();
    buildTree();
    buildHistory();
    // The search's entry is made before the check's enabling names it, and goes last in Tools.
    buildSearchMissing();
    buildCheck();
    buildRelink();
    IDM_Tools->addAction(action("IDM_SearchMissing"));
    resize(452, 367);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    // The user's last size and place; restoreGeometry keeps the window on a screen that is there.
    const WindowState kept = LoadWindowState();
    if (!kept.geometry.isEmpty())
        restoreGeometry(kept.geometry);
    if (!kept.splitter.isEmpty())
        HorzSplitter->restoreState(kept.splitter);
    m_placeSave = std::make_unique<LatestOffThread>(this, OffThreadPool::Waiting);
    m_placeWrites = std::make_shared<StateWrites>();
    m_foldersSave = std::make_unique<LatestOffThread>(this, OffThreadPool::Waiting);
    m_foldersWrites = std::make_shared<StateWrites>();
    m_foldersSettle = new QTimer(this);
    m_foldersSettle->setSingleShot(true);
    m_foldersSettle->setInterval(2000);
    connect(m_foldersSettle, &QTimer::timeout, this, [this] { keepOpenFolders(); });
    m_copies = new CopyLine(this, [this] { keepWindowPlace(); });
    m_copies->PlaceApart();
    connect(HorzSplitter, &QSplitter::splitterMoved, this, [this] { keepWindowPlace(); });
    FormCreate();
}

// Writes that overtake each other: the newest state is the one that stays.
struct TMainForm::StateWrites {
    std::mutex mutex;
    std::uint64_t made = 0;    // on the window thread
    std::uint64_t written = 0; // under the mutex
};

void TMainForm::SaveWindowPlace()
{
    if (m_handedOver)
        return; // never shown
    {
        const std::lock_guard<std::mutex> hold(m_placeWrites->mutex);
        SaveWindowState({saveGeometry(), HorzSplitter->saveState()});
        m_placeWrites->written = ++m_placeWrites->made;
    }
    if (m_foldersPending && m_foldersOf == Watch->Path()) {
        m_foldersPending = false;
        const std::lock_guard<std::mutex> hold(m_foldersWrites->mutex);
        SaveOpenFolders(m_foldersOf, EncodeOpenFolders(Tree, OpenFoldersLimit));
        m_foldersWrites->written = ++m_foldersWrites->made;
    }
}

void TMainForm::writeNewest(LatestOffThread& worker, const std::shared_ptr<StateWrites>& writes,
                            std::function<void()> write)
{
    const std::uint64_t number = ++writes->made;
    worker.Start(
        [writes, number, write = std::move(write)](const CancelToken&) {
            const std::lock_guard<std::mutex> hold(writes->mutex);
            if (number < writes->written)
                return;
            write();
            writes->written = number;
        },
        [] {});
}

// A crash keeps the place the window had; the write waits on the disk, never the window.
void TMainForm::keepWindowPlace()
{
    writeNewest(*m_placeSave, m_placeWrites,
                [state = WindowState{saveGeometry(), HorzSplitter->saveState()}] { SaveWindowState(state); });
}

void TMainForm::foldersChanged()
{
    const QString path = Watch->Path();
    if (path.isEmpty())
        return; // an untitled catalog has nothing to keep them by
    if (path != m_foldersOf)
        keepOpenFolders();
    m_foldersOf = path;
    m_foldersPending = true;
    // Many at once (a whole branch opened) make one write.
    m_foldersSettle->start();
}

void TMainForm::keepOpenFolders()
{
    if (!m_foldersPending)
        return;
    m_foldersPending = false;
    m_foldersSettle->stop();
    // The walk goes over the shown rows only and stops at the limit; the write waits on the disk, off the window thread.
    if (m_foldersOf == Watch->Path())
        writeNewest(*m_foldersSave, m_foldersWrites,
                    [path = m_foldersOf, bytes = EncodeOpenFolders(Tree, OpenFoldersLimit)] {
                        SaveOpenFolders(path, bytes);
                    });
}

void TMainForm::openKeptFolders()
{
    const QString path = Watch->Path();
    if (path.isEmpty())
        return;
    for (CatalogNode* n : DecodeOpenFolders(Tree, LoadOpenFolders(path)))
        Tree.SetExpanded(*n, true);
    m_foldersOf = path;
    m_foldersPending = false; // as they were kept
    m_foldersSettle->stop();
}

TMainForm::~TMainForm()
{
    // The model unhooks itself from the tree before the tree goes. The view
    // is half destroyed while its children go, so the filter must not ask it
    // for its viewport then. The document's last signals must not reach the
    // window, which is half gone.
    Document->disconnect(this);
    UndoStack->disconnect(this);
    TOutline* outline = Outline;
    Outline = nullptr;
    outline->viewport()->removeEventFilter(this);
    delete outline;
    delete OutlineItems;
    OutlineItems = nullptr;
}

QAction* TMainForm::addAction(QMenu* menu, const char* name, const QString& caption, void (TMainForm::*handler)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (menu)
        menu->addAction(a);
    connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    return a;
}

void TMainForm::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    menuBar()->setAccessibleName(tr("Menu bar"));
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto separator = [](QMenu* m, const char* name) { m->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    // The desktop's standard keys; like the Edit menu's, each works only while
    // its command is enabled.
    IDM_File = menu("IDM_File", tr("&File"));
    // A platform without a binding for one (Save as, on some) gets the usual key.
    auto keys = [](QAction* a, QKeySequence::StandardKey key, const QKeySequence& usual) {
        const QList<QKeySequence> bound = QKeySequence::keyBindings(key);
        a->setShortcuts(bound.isEmpty() ? QList<QKeySequence>{usual} : bound);
    };
    keys(addAction(IDM_File, "IDM_New", tr("&New"), &TMainForm::IDM_NewClick), QKeySequence::New,
         QKeySequence(Qt::CTRL | Qt::Key_N));
    keys(addAction(IDM_File, "IDM_Open", tr("&Open..."), &TMainForm::IDM_OpenClick), QKeySequence::Open,
         QKeySequence(Qt::CTRL | Qt::Key_O));
    IDM_Recent = IDM_File->addMenu(tr("&Recent catalogs"));
    IDM_Recent->setObjectName(QStringLiteral("IDM_Recent"));
    IDM_Recent->menuAction()->setObjectName(QStringLiteral("IDM_Recent"));
    connect(IDM_Recent, &QMenu::aboutToShow, this, [this] { Guarded([this] { IDM_RecentPopup(); }); });
    IDM_RecentPopup();
    keys(addAction(IDM_File, "IDM_Save", tr("&Save"), &TMainForm::IDM_SaveClick), QKeySequence::Save,
         QKeySequence(Qt::CTRL | Qt::Key_S));
    keys(addAction(IDM_File, "IDM_Saveas", tr("Save &as..."), &TMainForm::IDM_SaveasClick), QKeySequence::SaveAs,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Save's key on a catalog with no name yet is Save as, as in every editor,
    // while Save itself stays disabled: this key is on exactly while Save is
    // off and Save as on, so the two never claim a press together.
    auto* saveKey = new QShortcut(this);
    saveKey->setObjectName(QStringLiteral("SaveKey"));
    saveKey->setKeys(action("IDM_Save")->shortcuts());
    saveKey->setEnabled(false);
    connect(saveKey, &QShortcut::activated, this, [this] { Guarded([this] { IDM_SaveasClick(); }); });
    separator(IDM_File, "N3");
    addAction(IDM_File, "IDM_Info", tr("&Information..."), &TMainForm::IDM_InfoClick);
    separator(IDM_File, "N2");
    addAction(IDM_File, "IDM_Explorer", tr("E&xplorer..."), &TMainForm::IDM_ExplorerClick);
    separator(IDM_File, "N1");
    keys(addAction(IDM_File, "IDM_Exit", tr("&Exit"), &TMainForm::IDM_ExitClick), QKeySequence::Quit,
         QKeySequence(Qt::CTRL | Qt::Key_Q));

    // These short-cuts belong to the Edit menu alone, so a disabled menu blocks them.
    IDM_Folder = menu("IDM_Folder", tr("&Edit"));
    addAction(IDM_Folder, "IDM_Add", tr("Add &folder..."), &TMainForm::IDM_AddClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    addAction(IDM_Folder, "IDM_Delete", tr("&Delete"), &TMainForm::IDM_DeleteClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(IDM_Folder, "IDM_Edit", tr("&Properties..."), &TMainForm::IDM_EditClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    separator(IDM_Folder, "N6");
    addAction(IDM_Folder, "IDM_Undo", tr("&Undo"), &TMainForm::IDM_UndoClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    addAction(IDM_Folder, "IDM_Redo", tr("&Redo"), &TMainForm::IDM_RedoClick)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    separator(IDM_Folder, "N7");
    addAction(IDM_Folder, "IDM_Cut", tr("Cu&t"), &TMainForm::IDM_CutClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(IDM_Folder, "IDM_Copy", tr("&Copy"), &TMainForm::IDM_CopyClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    addAction(IDM_Folder, "IDM_Paste", tr("P&aste"), &TMainForm::IDM_PasteClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    addAction(IDM_Folder, "IDM_MoveUp", tr("Mo&ve up"), &TMainForm::IDM_MoveUpClick)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    addAction(IDM_Folder, "IDM_MoveDown", tr("Move do&wn"), &TMainForm::IDM_MoveDownClick)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    separator(IDM_Folder, "N8");
    addAction(IDM_Folder, "IDM_Find", tr("Fi&nd…"), &TMainForm::IDM_FindClick)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(IDM_Folder, "IDM_FindNext", tr("Find ne&xt"), &TMainForm::IDM_FindNextClick)
        ->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(IDM_Folder, "IDM_FindPrevious", tr("Find pr&evious"), &TMainForm::IDM_FindPreviousClick)
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));

    IDM_Tools = menu("IDM_Tools", tr("&Tools"));
    addAction(IDM_Tools, "IDM_Report", tr("&Report..."), &TMainForm::IDM_ReportClick);

    IDM_Options = menu("IDM_Options", tr("&Options"));
    addAction(IDM_Options, "IDM_General", tr("&General..."), &TMainForm::IDM_GeneralClick);

    IDM_Help = menu("IDM_Help", tr("&?"));
    keys(addAction(IDM_Help, "IDM_Help1", tr("&Help"), &TMainForm::IDM_Help1Click), QKeySequence::HelpContents,
         QKeySequence(Qt::Key_F1));
    separator(IDM_Help, "N5");
    addAction(IDM_Help, "IDM_About", tr("&About..."), &TMainForm::IDM_AboutClick);

    FolderPopup = new QMenu(this);
    FolderPopup->setObjectName(QStringLiteral("FolderPopup"));
    addAction(FolderPopup, "IDM_PEdit", tr("&Properties..."), &TMainForm::IDM_PEditClick);
    addAction(FolderPopup, "IDM_PDelete", tr("&Delete"), &TMainForm::IDM_PDeleteClick);

    FilePopup = new QMenu(this);
    FilePopup->setObjectName(QStringLiteral("FilePopup"));
    addAction(FilePopup, "IDM_FOpen", tr("&Open"), &TMainForm::IDM_FOpenClick);
    addAction(FilePopup, "IDM_QuickView", tr("&Quick View"), &TMainForm::IDM_QuickViewClick);
    addAction(FilePopup, "IDM_FShowFolder", tr("Show in &folder"), &TMainForm::IDM_FShowFolderClick);
    addAction(FilePopup, "IDM_FCopyPath", tr("&Copy path"), &TMainForm::IDM_FCopyPathClick);
    separator(FilePopup, "N4");
    addAction(FilePopup, "IDM_FProp", tr("&Properties..."), &TMainForm::IDM_FPropClick);
    addAction(FilePopup, "IDM_FDelete", tr("&Delete"), &TMainForm::IDM_FDeleteClick);
}

void TMainForm::buildSpeedBar()
{
    SpeedBar = new QToolBar(this);
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    SpeedBar->setMovable(false);
    SpeedBar->setFloatable(false);
    SpeedBar->setIconSize(QSize(16, 16));
    SpeedBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, SpeedBar);

    struct Item {
        const char* name;
        const char* caption;
        const char* hint;
        const char* icon;
        void (TMainForm::*handler)();
        bool gapAfter;
    };
    const Item items[] = {
        {"NewSpeedItem", QT_TR_NOOP("New"), QT_TR_NOOP("Create new file"), "new", &TMainForm::NewSpeedItemClick, false},
        {"OpenSpeedItem", QT_TR_NOOP("Open"), QT_TR_NOOP("Open qly-file"), "open", &TMainForm::OpenSpeedItemClick,
         false},
        {"SaveSpeedItem", QT_TR_NOOP("Save"), QT_TR_NOOP("Save current qly-file"), "save",
         &TMainForm::SaveSpeedItemClick, true},
        {"UndoSpeedItem", QT_TR_NOOP("Undo"), QT_TR_NOOP("Undo"), "undo", &TMainForm::UndoSpeedItemClick, false},
        {"RedoSpeedItem", QT_TR_NOOP("Redo"), QT_TR_NOOP("Redo"), "redo", &TMainForm::RedoSpeedItemClick, true},
        {"AddSpeedItem", QT_TR_NOOP("Add folder"), QT_TR_NOOP("Add new folder|"), "add-folder",
         &TMainForm::AddSpeedItemClick, false},
        {"DeleteSpeedItem", QT_TR_NOOP("Delete"), QT_TR_NOOP("Delete current folder/file|"), "delete",
         &TMainForm::DeleteSpeedItemClick, false},
        {"PropsSpeedItem", QT_TR_NOOP("Properties"), QT_TR_NOOP("Show properties|"), "properties",
         &TMainForm::PropsSpeedItemClick, false},
        {"FindSpeedItem", QT_TR_NOOP("Find"), QT_TR_NOOP("Find in the catalog|"), "find",
         &TMainForm::FindSpeedItemClick, true},
        {"ReportSpeedItem", QT_TR_NOOP("Report"), QT_TR_NOOP("Generate report|"), "report",
         &TMainForm::ReportSpeedItemClick, false},
        {"OptionsSpeedItem", QT_TR_NOOP("Options"), QT_TR_NOOP("Options|"), "options",
         &TMainForm::OptionsSpeedItemClick, false},
        {"HelpSpeedItem", QT_TR_NOOP("Help"), QT_TR_NOOP("Help|"), "help", &TMainForm::HelpSpeedItemClick, true},
        {"ExitSpeedItem", QT_TR_NOOP("Exit"), QT_TR_NOOP("Exit"), "exit", &TMainForm::ExitSpeedItemClick, false},
    };
    SpeedBar->setAccessibleName(tr("Speed bar"));
    for (const Item& it : items) {
        QAction* a = addAction(nullptr, it.name, tr(it.caption), it.handler);
        a->setIcon(picture(it.icon));
        // The part of a hint before "|" is the tooltip.
        a->setToolTip(tr(it.hint).section(QLatin1Char('|'), 0, 0));
        SpeedBar->addAction(a);
        if (QWidget* w = SpeedBar->widgetForAction(a)) {
            w->setObjectName(QString::fromLatin1(it.name));
            // The buttons show pictures only: a screen reader says the caption.
            w->setAccessibleName(a->text());
        }
        if (it.gapAfter) {
            auto* gap = new QWidget(SpeedBar);
            gap->setFixedWidth(8);
            SpeedBar->addWidget(gap);
        }
    }
    // The button that shows the buttons a narrow window has no room for.
    if (auto* more = SpeedBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More buttons"));
}

void TMainForm::buildTree()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    HorzSplitter = new QSplitter(Qt::Horizontal, central);
    HorzSplitter->setObjectName(QStringLiteral("HorzSplitter"));
    HorzSplitter->setHandleWidth(3);
    HorzSplitter->setChildrenCollapsible(false);
    // Right to left (-reverse), QSplitter puts its widgets one pixel too far
    // right, which cut off the tree's last column; a pixel less room evens it.
    if (HorzSplitter->isRightToLeft())
        HorzSplitter->setContentsMargins(0, 0, 1, 0);

    Outline = new TOutline(HorzSplitter);
    Outline->setObjectName(QStringLiteral("Outline"));
    OutlineItems = new OutlineModel(Tree, this);
    Outline->setModel(OutlineItems);
    Outline->setAccessibleName(tr("Catalog"));
    Outline->setAccessibleDescription(tr("The folders and files of the catalog"));
    // The first start shows an empty window: say how to begin, in the words of the menus.
    Outline->setEmptyHint([this] {
        if (Tree.ItemCount() > 0)
            return QString();
        auto key = [this](const char* name) { return action(name)->shortcut().toString(QKeySequence::NativeText); };
        const QString add = tr("Add a folder with Edit, Add folder... (%1), then drop files onto the folder from "
                               "your file manager.")
                                .arg(key("IDM_Add"));
        if (IDM_Folder->isEnabled())
            return add;
        return tr("Start a new catalog with File, New (%1) or open one with File, Open... (%2).")
                   .arg(key("IDM_New"), key("IDM_Open")) +
               QStringLiteral("\n\n") + add;
    });

    MainPanel = new QWidget(HorzSplitter);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* panelLayout = new QVBoxLayout(MainPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    DMemo = new QPlainTextEdit(MainPanel);
    DMemo->setObjectName(QStringLiteral("DMemo"));
    DMemo->setReadOnly(true);
    // A caret shows where the focus is, and the keyboard selects and copies.
    DMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont memoFont = DMemo->font();
    memoFont.setBold(true);
    DMemo->setFont(memoFont);
    ShowAsValue(DMemo, QPalette::Text);
    DMemo->setAccessibleName(tr("Description"));
    DMemo->setAccessibleDescription(tr("The description of the current item"));
    panelLayout->addWidget(DMemo);

    HorzSplitter->addWidget(Outline);
    HorzSplitter->addWidget(MainPanel);
    HorzSplitter->setStretchFactor(0, 1);
    HorzSplitter->setStretchFactor(1, 0);
    HorzSplitter->setSizes({452 - 185 - 3, 185});

    PathPanel = new PathBar(central);
    PathPanel->setObjectName(QStringLiteral("PathPanel"));
    // A lowered outer bevel around a raised inner one: the etched look.
    PathPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    PathPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PathPanel->setTextFormat(Qt::PlainText);
    // A long path is cut off at the right edge rather than widening the window.
    PathPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Reachable by Tab, so that the path can be read and copied without a mouse.
    PathPanel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    PathPanel->setFocusPolicy(Qt::TabFocus);
    PathPanel->setAccessibleDescription(tr("The current item's place in the catalog"));
    ShowPath(QString());

    FindBar = new TFindBar(*this, central);
    Outline->setRowPainter(new TFindHighlight(FindBar));
    connect(FindBar, &TFindBar::matchesChanged, Outline->viewport(), qOverload<>(&QWidget::update));
    // Another catalog in the tree: the search of the one before is gone.
    connect(OutlineItems, &OutlineModel::treeReset, FindBar, [this] { FindBar->Reset(); });
    connect(Outline, &TOutline::typedAhead, this, [this](const QString& letters) {
        Guarded([&] {
            if (IDM_Folder->isEnabled())
                FindBar->Open(FindBar->isVisible() ? FindBar->FindEdit->text() + letters : letters);
        });
    });

    layout->addWidget(HorzSplitter, 1);
    layout->addWidget(FindBar);
    layout->addWidget(PathPanel);
    setCentralWidget(central);
    if (QSplitterHandle* handle = HorzSplitter->handle(1))
        handle->setAccessibleName(tr("Divider between the tree and the description"));
    // Tab goes as the eye reads: the tree, the pane, the find bar, the path bar.
    QWidget* chain[] = {Outline, DMemo, FindBar->FindClose, FindBar->FindEdit, FindBar->FindPrevious,
                        FindBar->FindNext, FindBar->FindFilter, PathPanel};
    for (std::size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    connect(Outline->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Guarded([&] { onViewCurrentChanged(current); }); });
    connect(Outline, &TOutline::leftClicked, this, [this] { Guarded([&] { OutlineClick(); }); });
    connect(Outline, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        Guarded([&] {
            OutlineDblClick();
            Outline->toggleCurrent();
        });
    });
    connect(Outline, &TOutline::popupRequested, this, [this](const QPoint& pos) {
        if (PopupMenu)
            PopupMenu->popup(pos);
    });
    connect(Outline, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (CatalogNode* n = NodeAt(i))
            Tree.SetExpanded(*n, true);
    });
    connect(Outline, &TOutline::expandRequested, this, [this](const QModelIndex& i) {
        if (CatalogNode* n = NodeAt(i))
            Tree.SetExpanded(*n, true);
    });
    connect(Outline, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        CatalogNode* n = NodeAt(i);
        // Already collapsed: the tree collapsed it and the view follows.
        if (!n || !n->Expanded())
            return;
        CatalogNode* was = Tree.Current();
        Tree.SetExpanded(*n, false);
        // A current item hidden by the collapse gives way to the collapsed
        // item; that moves the current row, so the refresh runs as for any move.
        if (Tree.Current() != was)
            Guarded([&] { OutlineClick(); });
        else
            syncViewCurrent();
    });
    // The view keeps its rows' places until its next layout; an expand asked
    // for right after a move would land on the row that was there before.
    connect(OutlineItems, &QAbstractItemModel::rowsMoved, Outline, [this] { Outline->deferLayout(); });
    connect(OutlineItems, &OutlineModel::treeExpandedChanged, this,
            [this](CatalogNode* n) { onTreeExpandedChanged(n); });
}

void TMainForm::FormCreate()
{
    ApplyEnabling(EnableEvent::Startup);
    Document->setName(UntitledName, false);
    SetModified(Document->isModified());
    AppInstance = qApp;
    Outline->viewport()->installEventFilter(this);
    buildWatch();
    if (auto* app = qobject_cast<TApplication*>(qApp))
        app->HelpFile = QStringLiteral("qly.hlp");
    Tree.SetAddErrorReporter([](const std::string& message) { ShowErrorBox(QString::fromStdString(message)); });
}

QAction* TMainForm::action(const char* name) const
{
    const QString n = QString::fromLatin1(name);
    for (QAction* a : findChildren<QAction*>(n))
        return a;
    return nullptr;
}

void TMainForm::ApplyEnabling(EnableEvent event) { ApplyEnabling(EnablingFor(event)); }

void TMainForm::ApplyEnabling(const EnablingRow& row)
{
    auto set = [this](std::string_view name, bool on) {
        const QString n = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        // The menus belong to the menu bar, not to the window itself.
        if (QMenu* m = menuBar()->findChild<QMenu*>(n, Qt::FindDirectChildrenOnly)) {
            m->setEnabled(on);
            m->menuAction()->setEnabled(on);
            return;
        }
        QAction* a = action(n.toLatin1().constData());
        // The table names commands as strings: a misspelt one would do nothing, unseen.
        if (!a)
            throw std::logic_error("the enabling table names no command " + std::string(name));
        a->setEnabled(on);
    };
    for (std::string_view n : row.enables)
        set(n, true);
    for (std::string_view n : row.disables)
        set(n, false);
    switch (row.popup) {
    case PopupRule::Keep: break;
    case PopupRule::None: PopupMenu = nullptr; break;
    case PopupRule::ByItem: PopupMenu = CurData && CurData->IsFile != 0 ? FilePopup : FolderPopup; break;
    }
    switch (row.drops) {
    case DropRule::Keep: break;
    case DropRule::Accept: SetAcceptDrops(true); break;
    case DropRule::Refuse: SetAcceptDrops(false); break;
    }
    // The hint of the empty tree says what can be done now.
    if (Outline)
        Outline->viewport()->update();
    if (auto* saveKey = findChild<QShortcut*>(QStringLiteral("SaveKey"), Qt::FindDirectChildrenOnly))
        saveKey->setEnabled(!action("IDM_Save")->isEnabled() && action("IDM_Saveas")->isEnabled());
}

bool TMainForm::AcceptsDrops() const { return m_acceptDrops; }

void TMainForm::SetAcceptDrops(bool on)
{
    m_acceptDrops = on;
    Outline->viewport()->setAcceptDrops(on);
}

void TMainForm::OutlineClick()
{
    const std::int32_t i = Tree.SelectedIndex();
    syncViewCurrent();
    if (i != 0) {
        CatalogNode& item = Tree.Item(i);
        ShowPath(pathText(Tree.FullPath(item)));
        CurData = item.Data();
        DMemo->setPlainText(CurData ? ToQString(CurData->Descr.view()) : QString());
        ApplyEnabling(EnableEvent::SelectionItem);
        applyItemEnabling();
    } else {
        ShowPath(QString());
        DMemo->clear();
        ApplyEnabling(EnableEvent::SelectionEmpty);
    }
    if (FindBar)
        FindBar->currentChanged();
}

void TMainForm::ShowPath(const QString& path)
{
    PathPanel->setText(path);
    // A screen reader says the path; an empty bar still has a name.
    PathPanel->setAccessibleName(path.isEmpty() ? tr("No current item") : path);
}

void TMainForm::DisposeNodes()
{
    Tree.DisposeAll();
    CurData = nullptr; // every record is gone; leave nothing pointing at one
}

CatalogNode* TMainForm::NodeAt(const QModelIndex& index) const
{
    return index.isValid() ? OutlineItems->node(index) : nullptr;
}

QModelIndex TMainForm::IndexOf(CatalogNode* node) const { return OutlineItems->indexOf(node); }

void TMainForm::SelectNode(CatalogNode* node)
{
    Tree.SetCurrent(node);
    syncViewCurrent();
}

void TMainForm::syncViewCurrent()
{
    const QModelIndex want = IndexOf(Tree.ItemCount() > 0 ? Tree.Current() : nullptr);
    if (Outline->currentIndex() == want)
        return;
    m_syncing = true;
    if (want.isValid())
        Outline->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
    else
        Outline->selectionModel()->clearCurrentIndex();
    m_syncing = false;
}

void TMainForm::onViewCurrentChanged(const QModelIndex& current)
{
    // Rows moving under an insert, a remove or a reset are not the user's choice.
    if (m_syncing || OutlineItems->inChange() || !current.isValid())
        return;
    Tree.SetCurrent(NodeAt(current));
    OutlineClick();
}

void TMainForm::onTreeExpandedChanged(CatalogNode* n)
{
    foldersChanged();
    const QModelIndex i = IndexOf(n);
    if (!i.isValid() || Outline->isExpanded(i) == n->Expanded())
        return;
    // A row under a collapsed branch: with its layout current, the view would
    // search all of its shown rows for it, once for each such row.
    if (!OutlineModel::isShown(n))
        Outline->deferLayout();
    Outline->setExpanded(i, n->Expanded());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this)
        checkOnActivation(event);
    if (Outline && watched == Outline->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: {
            bool handled = false;
            Guarded([&] { MyHandle(event, handled); });
            if (handled)
                return true;
            break;
        }
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A question or save that failed with an error keeps the window and its changes.
    // At the end of a session the changes are in the recovery copy: nobody is there to answer.
    bool mayClose = ExitRequested || SessionEnding();
    if (!mayClose)
        Guarded([&] { mayClose = QueryClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
    ExitRequested = false;
}

// Buttons and pop-up entries that copy a menu command.
void TMainForm::IDM_PEditClick() { IDM_EditClick(); }
void TMainForm::IDM_PDeleteClick() { IDM_DeleteClick(); }
void TMainForm::IDM_FPropClick() { IDM_EditClick(); }
void TMainForm::IDM_FDeleteClick() { IDM_DeleteClick(); }
void TMainForm::NewSpeedItemClick() { IDM_NewClick(); }
void TMainForm::OpenSpeedItemClick() { IDM_OpenClick(); }
void TMainForm::SaveSpeedItemClick() { IDM_SaveClick(); }
void TMainForm::AddSpeedItemClick() { IDM_AddClick(); }
void TMainForm::DeleteSpeedItemClick() { IDM_DeleteClick(); }
void TMainForm::PropsSpeedItemClick() { IDM_EditClick(); }
void TMainForm::ReportSpeedItemClick() { IDM_ReportClick(); }
void TMainForm::OptionsSpeedItemClick() { IDM_GeneralClick(); }
void TMainForm::HelpSpeedItemClick() { IDM_Help1Click(); }
void TMainForm::UndoSpeedItemClick() { IDM_UndoClick(); }
void TMainForm::RedoSpeedItemClick() { IDM_RedoClick(); }
void TMainForm::ExitSpeedItemClick() { IDM_ExitClick(); }
