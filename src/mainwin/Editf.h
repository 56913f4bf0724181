#pragma once
#include "mainwin/FolderForm.h"

// The name and description of the current folder.
class TEditForm : public TFolderForm {
    Q_OBJECT
public:
    explicit TEditForm(QWidget* parent = nullptr);

    QFrame* PPanel = nullptr;

    void OkBitBtnClick() override;

protected:
    void FormActivate() override;
};

extern TEditForm* EditForm;
