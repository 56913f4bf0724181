#pragma once
#include "app/Form.h"

#include <string>

class CatalogDocument;
class QLabel;
class QLineEdit;
class QPushButton;

class TSaveForm : public TForm {
    Q_OBJECT
public:
    // Saves document, and names it.
    explicit TSaveForm(CatalogDocument& document, QWidget* parent = nullptr);

    QLabel* SaveImage = nullptr;
    QLabel* SaveLabel = nullptr;
    QLineEdit* SaveEdit = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QPushButton* BrowseBitBtn = nullptr;

    // The writer: the whole catalog to CurrentFile (or to fileName), replacing
    // the old file only once the new one is complete. On success Modified is
    // cleared; on failure the user is told why and Modified stays as it was.
    bool SaveFile();
    bool SaveFile(const std::string& fileName);

    // Names the document after the typed text once the catalog is saved under
    // it: a bare name gets ".qly", and replacing another file is asked first.
    void OkBitBtnClick();
    void CancelBitBtnClick();
    // The system's save dialog; the name picked there is taken as if typed.
    void BrowseBitBtnClick();

protected:
    void FormActivate() override;

private:
    CatalogDocument& m_document;
};

extern TSaveForm* SaveForm;
