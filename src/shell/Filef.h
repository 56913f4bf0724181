#pragma once
#include "app/Form.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class ShortEdit;

class TFileForm : public TForm {
    Q_OBJECT
public:
    explicit TFileForm(QWidget* parent = nullptr);

    QFrame* PropPanel = nullptr;
    QLabel* AppImage = nullptr;
    QLabel* AppLabel = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* NameLabel = nullptr;
    QLabel* NLabel = nullptr;
    QLabel* PathLabel = nullptr;
    QLabel* PLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* DLabel = nullptr;
    QLabel* SizeLabel = nullptr;
    QLabel* SLabel = nullptr;
    QLabel* DefaultImage = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* OpenAppImage = nullptr;
    QLabel* OpenAppLabel = nullptr;
    QFrame* CPanel = nullptr;
    QLabel* Label1 = nullptr;
    ShortEdit* DescrEdit = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    void OkBitBtnClick();
    void CancelBitBtnClick();

protected:
    void FormActivate() override;
};

extern TFileForm* FileForm;
