#include "mainwin/Outline.h"

#include "mainwin/ShortEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

#include <vector>

namespace {
// F2 edits a name in a field that holds 255 bytes, as the dialogs do; the
// new name goes to the window, which makes the change an undo step.
class NameDelegate : public QStyledItemDelegate {
public:
    explicit NameDelegate(TOutline* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (QStyledItemDelegate* rows = m_view->rowPainter())
            rows->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new ShortEdit(parent);
        edit->setObjectName(QStringLiteral("NameInPlace"));
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Called again whenever the row's data changes (its picture, say): what is typed stays.
        auto* edit = static_cast<ShortEdit*>(editor);
        if (edit->isModified())
            return;
        edit->setText(index.data(Qt::EditRole).toString());
        edit->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // An unchanged name keeps its stored bytes, which need not be UTF-8.
        auto* edit = static_cast<ShortEdit*>(editor);
        if (edit->text() != index.data(Qt::EditRole).toString())
            emit m_view->renameRequested(index, edit->text());
    }

private:
    TOutline* m_view;
};
} // namespace

TOutline::TOutline(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setItemDelegate(new NameDelegate(this));
    setExpandsOnDoubleClick(false); // the double-click handler runs first, then toggles
    // Items are dragged within the tree and out of it; the model says how.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAutoExpandDelay(700); // a folder held under a dragged item opens
    setDefaultDropAction(Qt::CopyAction);
    setIconSize(QSize(16, 16));
    setAllColumnsShowFocus(true);
}

void TOutline::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Qt's tree view would look for each such row among all its shown rows,
    // only to find none.
    for (QModelIndex up = topLeft.parent(); up.isValid(); up = up.parent())
        if (!isExpanded(up))
            return;
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void TOutline::setEmptyHint(std::function<QString()> hint)
{
    m_emptyHint = std::move(hint);
    viewport()->update();
}

QString TOutline::emptyHintShown() const
{
    if (!m_emptyHint || !model() || model()->rowCount() > 0)
        return {};
    return m_emptyHint();
}

void TOutline::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    const QString hint = emptyHintShown();
    if (hint.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().height();
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, hint);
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
    // Keys the name editor passes on (its Enter among them) are not the tree's.
    if (state() == QAbstractItemView::EditingState) {
        QTreeView::keyPressEvent(event);
        return;
    }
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
        case Qt::Key_Delete:
            if (mods == Qt::NoModifier) {
                emit deleteRequested();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            emit escapePressed();
            event->accept();
            return;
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
    // The other key for the pop-up menu, where a keyboard has no menu key.
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        emit popupRequested(keyboardPopupPos());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Only the left button picks rows: the right one opens the pop-up menu (by
// its own event), and the middle and side buttons do nothing here. Qt's view
// would let any of them make a row current and double-click it, which with
// "Open file" chosen starts an application.
void TOutline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TOutline::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit leftClicked();
}

void TOutline::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TOutline::contextMenuEvent(QContextMenuEvent* event)
{
    emit popupRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : keyboardPopupPos());
    event->accept();
}

QPoint TOutline::keyboardPopupPos() const
{
    // Under the current row, not at the tree's corner where Qt puts it.
    const QRect r = visualRect(currentIndex());
    return r.isValid() ? viewport()->mapToGlobal(r.bottomLeft()) : mapToGlobal(QPoint(0, 0));
}

QItemSelectionModel::SelectionFlags TOutline::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // The current row always shows as selected: a click on no row or a
    // Ctrl+click does not take the selection away from it.
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void TOutline::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const int indent = indentation();
    // Without decorated roots a top-level row has no column at all.
    const int columns = indent > 0 ? rect.width() / indent : 0;
    if (columns == 0 || !index.isValid())
        return;
    const bool rtl = isRightToLeft();
    // Column k belongs to the item's k-th ancestor, 0 to the item itself.
    const auto columnLeft = [&](int k) { return rtl ? rect.left() + k * indent : rect.right() + 1 - (k + 1) * indent; };
    const bool children = model()->hasChildren(index);

    if (children) {
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = QRect(columnLeft(0), rect.top(), indent, rect.height());
        // Without the sibling and item states a style draws the indicator alone, not lines of its own.
        opt.state = QStyle::State_Children | (isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
        if (isExpanded(index))
            opt.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
    }

    // Drawn in device pixels, so that a line is as sharp at 1.5 times as at 1.
    const QTransform toDevice = painter->deviceTransform();
    const qreal scale = std::hypot(toDevice.m11(), toDevice.m12());
    if (scale <= 0)
        return;
    const int thick = std::max(1, int(std::lround(scale)));
    const auto dx = [&](qreal x) { return int(std::lround(toDevice.map(QPointF(x, 0)).x())); };
    const auto dy = [&](qreal y) { return int(std::lround(toDevice.map(QPointF(0, y)).y())); };
    const int top = dy(rect.top());
    const int bottom = dy(rect.top() + rect.height());
    const int middle = dy(rect.top() + rect.height() / 2.0) - thick / 2;
    // The line of a column runs down its middle; the indicator keeps a gap around it.
    const auto lineX = [&](int k) { return dx(columnLeft(k) + indent / 2.0) - thick / 2; };
    const qreal gap = children ? std::min(indent, rect.height()) / 2.0 - 3 : 0;

    painter->save();
    painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor color = palette().color(QPalette::Mid);
    const auto vertical = [&](int x, int y1, int y2) {
        if (y2 > y1)
            painter->fillRect(QRect(x, y1, thick, y2 - y1), color);
    };

    const int x0 = lineX(0);
    const int gapTop = dy(rect.top() + rect.height() / 2.0 - gap);
    const int gapBottom = dy(rect.top() + rect.height() / 2.0 + gap);
    const QModelIndex parent = index.parent();
    const bool first = index.row() == 0 && !parent.isValid();
    const bool last = index.row() == model()->rowCount(parent) - 1;
    if (!first)
        vertical(x0, top, children ? gapTop : middle + thick);
    if (!last)
        vertical(x0, children ? gapBottom : middle, bottom);
    // Across to the item's picture.
    const int edge = dx(rtl ? columnLeft(0) : columnLeft(0) + indent);
    const int from = children ? dx(columnLeft(0) + indent / 2.0 + (rtl ? -gap : gap)) : x0 + (rtl ? thick : 0);
    if (rtl)
        painter->fillRect(QRect(edge, middle, from - edge, thick), color);
    else
        painter->fillRect(QRect(from, middle, edge - from, thick), color);

    // Through the row, for every ancestor that has a sibling below it.
    int k = 1;
    for (QModelIndex a = parent; a.isValid() && k < columns; a = a.parent(), ++k)
        if (a.row() < model()->rowCount(a.parent()) - 1)
            vertical(lineX(k), top, bottom);
    painter->restore();
}
