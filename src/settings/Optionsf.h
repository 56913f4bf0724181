#pragma once
// The options dialog. Its controls are the live settings: the Explorer command
// reads ExpEdit and the tree's double-click reads OpenRadioButton at any time.
#include "app/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TypedLengthValidator;

class TOptionsForm : public TForm {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    QCheckBox* AutoCheckBox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ExpEdit = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* OpenRadioButton = nullptr;
    QRadioButton* ShowRadioButton = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    void OkBitBtnClick();
    void CancelBitBtnClick();
    // Writes "options.dat" from the controls and the open catalog's name.
    void FormDestroy() override;

protected:
    void FormActivate() override;
    void reject() override;

private:
    // Reads "options.dat" and, when it says so, reopens the last catalog.
    void FormCreate();

    struct Snapshot {
        bool autoOpen = true;
        QString expProgram;
        bool openFile = false;
    } m_snapshot;
    TypedLengthValidator* m_expLimit = nullptr;
};

extern TOptionsForm* OptionsForm;
