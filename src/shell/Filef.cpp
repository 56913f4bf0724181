#include "shell/Filef.h"

TFileForm* FileForm = nullptr;

TFileForm::TFileForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FileForm"));
    setWindowTitle(QStringLiteral("File properties"));
}
