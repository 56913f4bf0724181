#pragma once
#include "app/Form.h"

class TInfoForm : public TForm {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);
};

extern TInfoForm* InfoForm;
