#include "report/Infof.h"

TInfoForm* InfoForm = nullptr;

TInfoForm::TInfoForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Information"));
}
