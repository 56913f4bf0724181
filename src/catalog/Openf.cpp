#include "catalog/Openf.h"

TOpenForm* OpenForm = nullptr;

TOpenForm::TOpenForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("OpenForm"));
    setWindowTitle(QStringLiteral("Open file"));
}

void TOpenForm::OkBitBtnClick() {}
