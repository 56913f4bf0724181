#include "report/Rdonef.h"

TRDoneForm* RDoneForm = nullptr;

TRDoneForm::TRDoneForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("RDoneForm"));
    setWindowTitle(QStringLiteral("Report message"));
}
