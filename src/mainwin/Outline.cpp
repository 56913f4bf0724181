#include "mainwin/Outline.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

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
    if (i.isValid())
        setExpanded(i, !isExpanded(i));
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
