#pragma once
// What the open and save dialogs share: the picture at the top left and the
// Ok and Cancel buttons in the bottom row.
#include <QStyle>

#include <functional>

class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;

QLabel* MakeFormImage(QDialog* form, const char* name, QStyle::StandardPixmap picture);

struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
// "O&k" as the default button and "&Cancel", right-aligned in the grid's given
// row; what Ok runs is guarded, so that an error ends in the error box.
OkCancelButtons AddOkCancel(QDialog* form, QGridLayout* grid, int row, int columns, std::function<void()> onOk,
                            std::function<void()> onCancel);
