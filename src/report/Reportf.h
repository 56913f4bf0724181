#pragma once
#include "app/Form.h"

#include <QString>

#include <string>

class CatalogDocument;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TReportForm : public TForm {
    Q_OBJECT
public:
    // Reports on document.
    explicit TReportForm(CatalogDocument& document, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* FoldersCheckBox = nullptr;
    QCheckBox* FilesCheckBox = nullptr;
    QCheckBox* LocCheckBox = nullptr;
    QCheckBox* CommCheckBox = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* ReportEdit = nullptr;
    QPushButton* ReportBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;

    void ReportBitBtnClick();
    void CancelBitBtnClick();

    // The file the latest report went to, as bytes of a path.
    std::string ReportName;

protected:
    void FormActivate() override;
    // Esc and the close box leave without a report, as Cancel does.
    void reject() override;

private:
    CatalogDocument& m_document;
};

extern TReportForm* ReportForm;
// True when the report dialog's latest showing wrote a report.
extern bool ReportDone;
