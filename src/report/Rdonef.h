#pragma once
#include "app/Form.h"

class TRDoneForm : public TForm {
    Q_OBJECT
public:
    explicit TRDoneForm(QWidget* parent = nullptr);
};

extern TRDoneForm* RDoneForm;
