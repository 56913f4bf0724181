#pragma once
#include "app/Form.h"

class TOptionsForm : public TForm {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);
};

extern TOptionsForm* OptionsForm;
