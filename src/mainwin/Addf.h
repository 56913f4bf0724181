#pragma once
#include "app/Form.h"

class TAddForm : public TForm {
    Q_OBJECT
public:
    explicit TAddForm(QWidget* parent = nullptr);
};

extern TAddForm* AddForm;
