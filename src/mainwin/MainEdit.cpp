// The history of changes, and the commands that move items.
#include "mainwin/Main.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "mainwin/FindBar.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/Outline.h"
#include "mainwin/OutlineModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

#include <vector>

namespace {
// A null node, or one without data, counts as no file; paste relies on this to treat an item
// without data as a folder.
bool isFile(const CatalogNode* n) { return n && n->Data() && n->Data()->IsFile != 0; }

// A menu shows "&" as the next letter's underline.
QString menuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }
} // namespace

// Ties the undo stack, the outline and the document to the form. It should run once per form: most
// handlers are lambdas, which Qt would connect a second time, so that a single drop would then
// move its item twice.
void TMainForm::buildHistory()
{
    connect(Document.get(), &CatalogDocument::itemsChanged, this, &TMainForm::catalogChanged);
    connect(UndoStack, &QUndoStack::canUndoChanged, this,
            [this](bool on) { ApplyEnabling(on ? EnableEvent::UndoAvailable : EnableEvent::UndoNone); });
    connect(UndoStack, &QUndoStack::canRedoChanged, this,
            [this](bool on) { ApplyEnabling(on ? EnableEvent::RedoAvailable : EnableEvent::RedoNone); });
    // menu: "&Undo" or "&Undo %1"; tip: "Undo" or "Undo %1".
    auto name = [this](const char* menuName, const char* speedName, const QString& step, const QString& menu,
                       const QString& menuStep, const QString& tip, const QString& tipStep) {
        // Only the menu text has its "&" doubled. A step named "Move A&B" gives "&Undo Move A&&B"
        // in the menu, but stays "Undo Move A&B" in the tool tip below.
        action(menuName)->setText(step.isEmpty() ? menu : menuStep.arg(menuText(step)));
        action(speedName)->setToolTip(step.isEmpty() ? tip : tipStep.arg(step));
    };
    connect(UndoStack, &QUndoStack::undoTextChanged, this, [this, name](const QString& t) {
        name("IDM_Undo", "UndoSpeedItem", t, tr("&Undo"), tr("&Undo %1"), tr("Undo"), tr("Undo %1"));
    });
    connect(UndoStack, &QUndoStack::redoTextChanged, this, [this, name](const QString& t) {
        name("IDM_Redo", "RedoSpeedItem", t, tr("&Redo"), tr("&Redo %1"), tr("Redo"), tr("Redo %1"));
    });

    connect(Outline, &TOutline::deleteRequested, this, [this] {
        // Going through the action lets the key obey the same enabling as the menu; while either
        // of the two actions is disabled, the request is dropped.
        if (QAction* a = action("IDM_Delete"); a->isEnabled() && IDM_Folder->isEnabled())
            a->trigger();
    });
    connect(Outline, &TOutline::escapePressed, this, [this] { ClearClip(); });
    // Many items at once reset the model: the view takes the tree's open folders and current item again.
    connect(OutlineItems, &OutlineModel::rowsRegrouped, this, [this] {
        Outline->deferLayout();
        for (int r = 0; r < Tree.Root().ChildCount(); ++r)
            showExpanded(Tree.Root().Child(r));
        syncViewCurrent();
    });
    connect(OutlineItems, &OutlineModel::moveRequested, this, [this](CatalogNode* item, CatalogNode* parent, int row) {
        // Once the drag is over: a refusal's message must not open inside it.
        const ItemRef what = Tree.Ref(*item);
        // References, not node pointers, go into the queued call, since the catalog may change
        // before it runs; dropMove looks both up again.
        const ItemRef where = Tree.Ref(*parent);
        QMetaObject::invokeMethod(
            this, [this, what, where, row] { Guarded([&] { dropMove(what, where, row); }); }, Qt::QueuedConnection);
    });
    connect(Outline, &TOutline::renameRequested, this, [this](const QModelIndex& i, const QString& name) {
        Guarded([&] { RenameInPlace(NodeAt(i), name); });
    });
}

void TMainForm::Record(std::unique_ptr<EditStep> step) { Document->record(std::move(step)); }

void TMainForm::MarkSaved() { Document->markSaved(); }

void TMainForm::MarkUnsaved() { Document->markUnsaved(); }

// The find bar and the clip, with the model's cut node, let go of their items before the document
// drops its steps. Exit and close call this before they dispose of the nodes.
void TMainForm::ForgetHistory()
{
    FindBar->Reset();
    ClearClip();
    Document->forgetHistory();
}

// Paste and drop come here when a move or copy is refused. If Editor throws, Record is never
// entered, so no step joins the history.
void TMainForm::ShowRefusal(const EditRefused& refused)
{
    ShowMessage(CoreText(refused.what()), tr("Attention"), MsgIcon::Warning);
}

// Search, marks and clip are brought up to date first, for changes of every kind; the early return
// further down skips only the selecting.
void TMainForm::catalogChanged(const CatalogChange& change)
{
    FindBar->catalogChanged(change);
    // The other moved files were looked for in the catalog as it was.
    cancelRelinkSearch();
    // Relinked files are looked up at their new places (and again at the old
    // ones on undo): one file alone, many by a check of all.
    if (change.kind == EditKind::Relink)
        change.touched ? Marks->checkAgain(change.touched) : Marks->checkSoon();
    // Any change ends a cut; a copy lasts while its item is there.
    if (m_clip && (m_clipCut || !Tree.Find(m_clip)))
        ClearClip();
    // Undo and redo select the touched item whatever the kind of edit, but a change made for the
    // first time does so only for a move or a copy.
    const bool select = change.way != CatalogChange::Way::Do || change.kind == EditKind::Move
                        || change.kind == EditKind::Copy;
    if (!select)
        return;
    // Without a touched item the selection stays as it is, and only OutlineClick runs.
    if (CatalogNode* n = change.touched) {
        // The item the step is about becomes current, where it can be seen.
        for (CatalogNode* p = n->Parent(); p && !p->IsRoot(); p = p->Parent())
            if (!p->Expanded())
                Tree.SetExpanded(*p, true);
        showExpanded(n);
        Tree.SetCurrent(n);
    }
    OutlineClick();
}

// Copies the tree's open state to the view, from top downwards, with a list of its own instead of
// recursion. A closed node ends its branch: if A is open, its child B closed and B's child C open,
// only A is expanded and C is not reached. Parents are handled before their children.
void TMainForm::showExpanded(CatalogNode* top)
{
    std::vector<CatalogNode*> todo{top};
    while (!todo.empty()) {
        CatalogNode* n = todo.back();
        todo.pop_back();
        if (!n->Expanded())
            continue;
        if (const QModelIndex i = IndexOf(n); i.isValid() && !Outline->isExpanded(i)) {
            if (!OutlineModel::isShown(n))
                Outline->deferLayout();
            Outline->setExpanded(i, true);
        }
        // The walk goes on even if this row was already expanded, because an open folder below it
        // may still be closed in the view.
        for (int r = 0; r < n->ChildCount(); ++r)
            if (CatalogNode* c = n->Child(r); c->Expanded())
                todo.push_back(c);
    }
}

void TMainForm::IDM_UndoClick()
{
    if (UndoStack->canUndo())
        UndoStack->undo();
}

void TMainForm::IDM_RedoClick()
{
    if (UndoStack->canRedo())
        UndoStack->redo();
}

// Returns the focused widget if it handles text itself, else null, which tells the callers that
// the command is meant for the tree.
QWidget* TMainForm::focusedTextField() const
{
    QWidget* w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        return w;
    // The path bar, whose text the keyboard selects.
    if (auto* l = qobject_cast<QLabel*>(w); l && (l->textInteractionFlags() & Qt::TextSelectableByKeyboard))
        return w;
    return nullptr;
}

// Looked up anew on each call, so an item that has left the tree gives null and not a stale
// pointer.
CatalogNode* TMainForm::ClipItem() const { return m_clip ? Tree.Find(m_clip) : nullptr; }

// The node must not be null; both callers check. A copy passes null to the model, which takes away
// the mark of an earlier cut.
void TMainForm::setClip(CatalogNode* node, bool cut)
{
    m_clip = Tree.Ref(*node);
    m_clipCut = cut;
    OutlineItems->setCutNode(cut ? node : nullptr);
    ApplyEnabling(EnableEvent::PasteAvailable);
}

void TMainForm::ClearClip()
{
    m_clip = {};
    m_clipCut = false;
    OutlineItems->setCutNode(nullptr);
    ApplyEnabling(EnableEvent::PasteNone);
}

bool TMainForm::forwardToField(ClipCommand command)
{
    // In a text field the keys do what they do there.
    QWidget* w = focusedTextField();
    if (auto* l = qobject_cast<QLineEdit*>(w))
        command == ClipCommand::Cut ? l->cut() : command == ClipCommand::Copy ? l->copy() : l->paste();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        command == ClipCommand::Cut ? p->cut() : command == ClipCommand::Copy ? p->copy() : p->paste();
    else if (auto* label = qobject_cast<QLabel*>(w); label && command == ClipCommand::Copy && label->hasSelectedText())
        QGuiApplication::clipboard()->setText(label->selectedText());
    // True even if the field did nothing, such as a label on Cut; otherwise the same key press
    // would go on to cut the current tree item.
    return w != nullptr;
}

void TMainForm::IDM_CutClick()
{
    if (forwardToField(ClipCommand::Cut))
        return;
    if (CatalogNode* n = Tree.Current())
        setClip(n, true);
}

void TMainForm::IDM_CopyClick()
{
    if (forwardToField(ClipCommand::Copy))
        return;
    if (CatalogNode* n = Tree.Current())
        setClip(n, false);
}

// A cut item can be pasted once, as catalogChanged clears a cut after any change; a copied one can
// be pasted again.
void TMainForm::IDM_PasteClick()
{
    if (forwardToField(ClipCommand::Paste))
        return;
    CatalogNode* item = ClipItem();
    if (!item)
        return;
    // Into the current folder, behind its children; onto a file, behind that file.
    CatalogNode* at = Tree.Current();
    CatalogNode* parent = &Tree.Root();
    int row = parent->ChildCount();
    if (isFile(at)) {
        parent = at->Parent();
        // Say the cut item is at row 1 and this file at row 3 of the same folder: row becomes 4,
        // then 3 below. With the item out, the file is at 2, so the item lands right behind it.
        row = at->Row() + 1;
    } else if (at) {
        parent = at;
        row = at->ChildCount();
    }
    // A move counts the places after the item has left its own.
    if (m_clipCut && item->Parent() == parent && item->Row() < row)
        --row;
    try {
        Record(m_clipCut ? Editor.Move(*item, *parent, row) : Editor.Copy(*item, *parent, row));
    } catch (const EditRefused& refused) {
        ShowRefusal(refused);
    }
}

void TMainForm::moveBy(int delta)
{
    if (focusedTextField())
        return;
    CatalogNode* n = Tree.Current();
    if (!n)
        return;
    // This is already the place counted without the item, so it needs no correction as in paste:
    // from row 2, a delta of 1 gives 3, just behind the old neighbour. At either end nothing
    // happens.
    const int row = n->Row() + delta;
    if (row < 0 || row >= n->Parent()->ChildCount())
        return;
    Record(Editor.Move(*n, *n->Parent(), row));
}

void TMainForm::dropMove(ItemRef what, ItemRef where, int row)
{
    CatalogNode* item = Tree.Find(what);
    // An empty reference stands for the root.
    CatalogNode* parent = where ? Tree.Find(where) : &Tree.Root();
    if (!item || !parent)
        return; // changed in between
    // A negative row means the end of the folder. For an item at row 0 of three children, dropped
    // on its own folder, row becomes 3 and then 2, the last place once the item is out.
    if (row < 0)
        row = parent->ChildCount();
    if (item->Parent() == parent && item->Row() < row)
        --row;
    try {
        Record(Editor.Move(*item, *parent, row));
    } catch (const EditRefused& refused) {
        ShowRefusal(refused);
    }
}

void TMainForm::IDM_MoveUpClick() { moveBy(-1); }
void TMainForm::IDM_MoveDownClick() { moveBy(1); }

void TMainForm::RenameInPlace(CatalogNode* node, const QString& name)
{
    if (!node)
        return;
    Record(Editor.Change(*node, ShortString(FromQString(name)), std::nullopt));
    // catalogChanged returns before its own OutlineClick when a rename is first made, so it is
    // called here.
    OutlineClick();
}

void TMainForm::IDM_FindClick() { FindBar->Open(); }

void TMainForm::IDM_FindNextClick()
{
    // With nothing to search for yet, the command opens the bar instead of stepping; true steps
    // forward, false in the method below steps back.
    if (FindBar->Query().empty())
        FindBar->Open();
    else
        FindBar->Step(true);
}

void TMainForm::IDM_FindPreviousClick()
{
    if (FindBar->Query().empty())
        FindBar->Open();
    else
        FindBar->Step(false);
}

void TMainForm::FindSpeedItemClick() { IDM_FindClick(); }
