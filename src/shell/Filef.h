#pragma once
#include "app/Form.h"

class TFileForm : public TForm {
    Q_OBJECT
public:
    explicit TFileForm(QWidget* parent = nullptr);
};

extern TFileForm* FileForm;
