#include "mainwin/Outline.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

TOutline::TOutline(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false); // the double-click handler runs first, then toggles
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setIconSize(QSize(16, 16));
    setAllColumnsShowFocus(true);
}

void TOutline::toggleCurrent()
{
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return;
    if (isExpanded(i))
        collapse(i);
    else
        expandItem(i);
}

void TOutline::expandItem(const QModelIndex& index)
{
    if (index.flags() & Qt::ItemNeverHasChildren)
        emit expandRequested(index);
    else
        expand(index);
}

void TOutline::expandBranch(const QModelIndex& index)
{
    // Qt's own expandRecursively marks every file below as expanded too: a
    // branch of 100,000 items would leave the view that many persistent
    // indexes to carry and to look up on each layout. One layout, at the end.
    scheduleDelayedItemsLayout();
    expandItem(index);
    std::vector<QModelIndex> todo{index};
    while (!todo.empty()) {
        const QModelIndex parent = todo.back();
        todo.pop_back();
        const int rows = model()->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model()->index(row, 0, parent);
            if (child.flags() & Qt::ItemNeverHasChildren)
                continue;
            expand(child);
            todo.push_back(child);
        }
    }
}

void TOutline::keyPressEvent(QKeyEvent* event)
{
    // Either Enter: the number pad's comes with the keypad modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        toggleCurrent();
        event->accept();
        return;
    }
    // The tree's own keys for expanding. Qt would also take their text for a
    // type-ahead search, which jumps to an item named "*..." and reads every
    // shown row, after laying all of them out, on each press.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QModelIndex current = currentIndex();
        switch (event->key()) {
        case Qt::Key_Asterisk:
            if (current.isValid())
                expandBranch(current);
            event->accept();
            return;
        case Qt::Key_Plus:
            if (current.isValid())
                expandItem(current);
            event->accept();
            return;
        case Qt::Key_Minus:
            if (current.isValid())
                collapse(current);
            event->accept();
            return;
        default: break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TOutline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept(); // the right button never moves the current item
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TOutline::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit leftClicked();
}

void TOutline::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // From the keyboard the menu belongs under the current row, not at the
    // tree's corner where Qt puts it.
    if (event->reason() != QContextMenuEvent::Mouse)
        if (const QRect r = visualRect(currentIndex()); r.isValid())
            at = viewport()->mapToGlobal(r.bottomLeft());
    emit popupRequested(at);
    event->accept();
}

QItemSelectionModel::SelectionFlags TOutline::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The current row always shows as selected: a click on no row or a
    // Ctrl+click does not take the selection away from it.
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}
