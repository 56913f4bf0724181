#pragma once
#include "app/Form.h"

#include <cstdint>
#include <functional>

class CatalogDocument;
class QGroupBox;
class QLabel;
class QPushButton;

class TInfoForm : public TForm {
    Q_OBJECT
public:
    // Figures of document; missingFiles tells how many files the latest check found missing.
    TInfoForm(CatalogDocument& document, std::function<std::int64_t()> missingFiles, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* FLabel = nullptr;
    QLabel* FFLabel = nullptr;
    // How many of the files the latest check found missing.
    QLabel* MLabel = nullptr;
    QLabel* SLabel = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* KernelLabel = nullptr;
    QLabel* UserLabel = nullptr;
    QLabel* GDILabel = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* TotalLabel = nullptr;
    QLabel* FreeLabel = nullptr;
    QPushButton* OkBitBtn = nullptr;

    void OkBitBtnClick();

protected:
    // Every figure is taken afresh each time the dialog is shown.
    void FormActivate() override;

private:
    CatalogDocument& m_document;
    std::function<std::int64_t()> m_missingFiles;
};

extern TInfoForm* InfoForm;
