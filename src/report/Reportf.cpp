#include "report/Reportf.h"

TReportForm* ReportForm = nullptr;

TReportForm::TReportForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(QStringLiteral("Report"));
}
