#pragma once
#include "app/Form.h"

#include <string>

class QLabel;
class QPrinter;
class QPushButton;

class TRDoneForm : public TForm {
    Q_OBJECT
public:
    explicit TRDoneForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* OpenBitBtn = nullptr;
    QPushButton* PrintBitBtn = nullptr;

    void OkBitBtnClick();
    void OpenBitBtnClick();
    void PrintBitBtnClick();

protected:
    void FormActivate() override;
};

extern TRDoneForm* RDoneForm;

// Prints the text of the report file as plain text; false when it cannot be read.
bool PrintReport(QPrinter& printer, const std::string& fileName);
