#pragma once
#include "app/Form.h"

class QLineEdit;
class QRadioButton;

class TOptionsForm : public TForm {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    // The live settings other windows read.
    QLineEdit* ExpEdit = nullptr;
    QRadioButton* OpenRadioButton = nullptr;
    QRadioButton* ShowRadioButton = nullptr;
};

extern TOptionsForm* OptionsForm;
