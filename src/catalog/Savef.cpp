#include "catalog/Savef.h"

TSaveForm* SaveForm = nullptr;

TSaveForm::TSaveForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SaveForm"));
    setWindowTitle(QStringLiteral("Save file"));
}
