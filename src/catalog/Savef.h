#pragma once
#include "app/Form.h"

class TSaveForm : public TForm {
    Q_OBJECT
public:
    explicit TSaveForm(QWidget* parent = nullptr);
};

extern TSaveForm* SaveForm;
