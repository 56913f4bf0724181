#include "mainwin/Addf.h"

TAddForm* AddForm = nullptr;

TAddForm::TAddForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AddForm"));
    setWindowTitle(QStringLiteral("Add new folder "));
}
