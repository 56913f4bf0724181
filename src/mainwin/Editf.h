#pragma once
#include "app/Form.h"

class TEditForm : public TForm {
    Q_OBJECT
public:
    explicit TEditForm(QWidget* parent = nullptr);
};

extern TEditForm* EditForm;
