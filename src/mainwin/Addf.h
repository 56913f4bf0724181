#pragma once
#include "mainwin/FolderForm.h"

class QGroupBox;
class QRadioButton;

// Adds a folder behind the current item's last sibling, or as its last child.
class TAddForm : public TFolderForm {
    Q_OBJECT
public:
    explicit TAddForm(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* AddRadioButton = nullptr;
    QRadioButton* AddCRadioButton = nullptr;
    QFrame* Panel1 = nullptr;

    void OkBitBtnClick() override;

protected:
    void FormActivate() override;
};

extern TAddForm* AddForm;
