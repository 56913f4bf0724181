#pragma once
#include "app/Form.h"

class TAboutForm : public TForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
};

extern TAboutForm* AboutForm;
