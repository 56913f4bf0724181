#pragma once
// The options dialog. Its controls are the live settings: the Explorer command
// reads ExpEdit and the tree's double-click reads OpenRadioButton at any time.
#include "app/Form.h"

#include <optional>
#include <string>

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
    // startFile: a catalog named on the command line, opened instead of the last one.
    explicit TOptionsForm(QWidget* parent = nullptr, const std::optional<std::string>& startFile = std::nullopt);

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
    void FormCreate(const std::optional<std::string>& startFile);

    struct Snapshot {
        bool autoOpen = true;
        QString expProgram;
        bool openFile = false;
    } m_snapshot;
    TypedLengthValidator* m_expLimit = nullptr;
    // The program name as "options.dat" held it, written back byte for byte
    // while ExpEdit still shows it (it may be Windows-1252, or 13 bytes that
    // take more in UTF-8).
    std::string m_expStored;
};

extern TOptionsForm* OptionsForm;
