#pragma once
#include "app/Form.h"

class TOpenForm : public TForm {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget* parent = nullptr);
    // The catalog reader; with AutoOpening set it reads the file named by LastFile.
    void OkBitBtnClick();
};

extern TOpenForm* OpenForm;
