#pragma once
#include <QTreeView>

#include <functional>

class QStyledItemDelegate;

// The catalog tree's view. Enter toggles the current item; only the left
// button picks a row or double-clicks it; a right click, the menu key and
// Shift+F10 open the pop-up menu of the current item without changing it.
class TOutline : public QTreeView {
    Q_OBJECT
public:
    void keyboardSearch(const QString& search) override { emit typedAhead(search); }
    explicit TOutline(QWidget* parent = nullptr);

    void toggleCurrent();
    // Expands the row; a row the model says never has children (a file's
    // empty one) is left to the tree, through expandRequested, and the view
    // follows the tree.
    void expandItem(const QModelIndex& index);
    // The "*" key: index and every row below it that can hold children.
    void expandBranch(const QModelIndex& index);
    // Lays the rows out afresh later, in one pass, instead of after each change.
    // Draws the rows in place of the plain look (the find bar's highlights); not owned.
    void setRowPainter(QStyledItemDelegate* painter) { m_rowPainter = painter; }
    QStyledItemDelegate* rowPainter() const { return m_rowPainter; }
    void deferLayout() { scheduleDelayedItemsLayout(); }
    // A layout the view has put off, done now (nothing when there is none).
    void layOutNow() { executeDelayedItemsLayout(); }
    // Rows inside a collapsed branch are passed over: none of them is shown,
    // and they are read afresh when the branch opens.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    // A quiet text drawn in the empty view, how to start; hint gives it, or
    // nothing when there is none to give. Only drawn: no control, no focus.
    void setEmptyHint(std::function<QString()> hint);
    // The text drawn now: empty while the view shows rows.
    QString emptyHintShown() const;

signals:
    // Letters typed in the tree, for the find bar (the view's own type-ahead
    // would walk every shown row).
    void typedAhead(const QString& letters);
    void expandRequested(const QModelIndex& index);
    // Delete and Esc while the tree has the focus.
    void deleteRequested();
    void escapePressed();
    // F2's edit of the name ended with a changed text.
    void renameRequested(const QModelIndex& index, const QString& name);
    void popupRequested(const QPoint& globalPos);
    void leftClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Tree lines in the palette's mid colour, in whole device pixels, and
    // the style's expand indicator on rows with children.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    // Where a pop-up menu asked for from the keyboard goes.
    QPoint keyboardPopupPos() const;
    QStyledItemDelegate* m_rowPainter = nullptr;
    std::function<QString()> m_emptyHint;
};
