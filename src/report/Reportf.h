#pragma once
#include "app/Form.h"

class TReportForm : public TForm {
    Q_OBJECT
public:
    explicit TReportForm(QWidget* parent = nullptr);
};

extern TReportForm* ReportForm;
