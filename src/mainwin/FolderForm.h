#pragma once
// What the two folder dialogs share: a panel with the name and the
// description, and the Ok and Cancel buttons.
#include "app/Form.h"

class QFrame;
class QPushButton;
class ShortEdit;

class TFolderForm : public TForm {
    Q_OBJECT
public:
    ShortEdit* NameEdit = nullptr;
    ShortEdit* DescrEdit = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    virtual void OkBitBtnClick() = 0;
    void CancelBitBtnClick();

protected:
    TFolderForm(QWidget* parent, const QString& name, const QString& caption);
    // The panel of the two fields, named panelName; top (if any) goes above it.
    QFrame* addFields(const QString& panelName, QWidget* top);
};
