#pragma once
#include <QTreeView>

// The catalog tree's view. Enter toggles the current item; a right click
// opens the pop-up menu of the current item without changing it.
class TOutline : public QTreeView {
    Q_OBJECT
public:
    explicit TOutline(QWidget* parent = nullptr);

    void toggleCurrent();

signals:
    void popupRequested(const QPoint& globalPos);
    void leftClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};
