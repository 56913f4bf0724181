#include "settings/Optionsf.h"

#include <QLineEdit>
#include <QRadioButton>

TOptionsForm* OptionsForm = nullptr;

TOptionsForm::TOptionsForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    ExpEdit = new QLineEdit(this);
    ExpEdit->setObjectName(QStringLiteral("ExpEdit"));
    ExpEdit->setMaxLength(12);
    OpenRadioButton = new QRadioButton(QStringLiteral(" Open file"), this);
    OpenRadioButton->setObjectName(QStringLiteral("OpenRadioButton"));
    ShowRadioButton = new QRadioButton(QStringLiteral(" Show properties"), this);
    ShowRadioButton->setObjectName(QStringLiteral("ShowRadioButton"));
    ShowRadioButton->setChecked(true);
}
