#include "mainwin/Editf.h"

TEditForm* EditForm = nullptr;

TEditForm::TEditForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("EditForm"));
    setWindowTitle(QStringLiteral("Folder properties"));
}
