#pragma once
#include "app/Form.h"

class TOpenForm : public TForm {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget* parent = nullptr);
};

extern TOpenForm* OpenForm;
