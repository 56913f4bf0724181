#include "settings/Optionsf.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/Document.h"
#include "catalog/Openf.h"
#include "catalog/QtText.h"
#include "catalog/Recovery.h"
#include "settings/OptionsRecord.h"
#include "catalog/DirectoryListing.h"
#include "settings/RecentList.h"
#include "settings/UserState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

TOptionsForm* OptionsForm = nullptr;

// The user may type at most 12 bytes of UTF-8, so that what is typed is
// stored whole in the file's 13; a 13-byte name read from the file must still
// be shown whole, which a maximum length would cut. The limit follows the text
// the program set, and shrinks back as the user shortens it.
class TypedLengthValidator : public QValidator {
public:
    static constexpr int Typed = 12;
    explicit TypedLengthValidator(QLineEdit* edit) : QValidator(edit)
    {
        edit->setValidator(this);
        connect(edit, &QLineEdit::textEdited, this,
                [this](const QString& t) { m_limit = std::max(Typed, std::min(m_limit, length(t))); });
    }
    void setText(QLineEdit* edit, const QString& text)
    {
        m_limit = std::max(Typed, length(text));
        edit->setText(text);
    }
    State validate(QString& input, int&) const override { return length(input) <= m_limit ? Acceptable : Invalid; }

private:
    static int length(const QString& t) { return int(t.toUtf8().size()); }
    int m_limit = Typed;
};

namespace {

// A name ends at a zero byte: a short file leaves zeros where a length byte
// promised characters, and no program or file name holds one.
std::string beforeZero(const std::string& s)
{
    return s.substr(0, s.find('\0'));
}

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TOptionsForm::TOptionsForm(QWidget* parent, const std::optional<std::string>& startFile) : TForm(parent)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(tr("Options"));
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    AutoCheckBox = named(new QCheckBox(tr(" Auto-open last QLY file "), this), "AutoCheckBox");
    AutoCheckBox->setChecked(true);
    Label1 = named(new QLabel(tr("Program to use instead of Explorer"), this), "Label1");
    ExpEdit = named(new QLineEdit(this), "ExpEdit");
    m_expLimit = new TypedLengthValidator(ExpEdit);
    Label1->setBuddy(ExpEdit);

    GroupBox1 = named(new QGroupBox(tr(" Double-click on file "), this), "GroupBox1");
    OpenRadioButton = named(new QRadioButton(tr(" Open file"), GroupBox1), "OpenRadioButton");
    ShowRadioButton = named(new QRadioButton(tr(" Show properties"), GroupBox1), "ShowRadioButton");
    ShowRadioButton->setChecked(true);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(OpenRadioButton);
    groupLayout->addWidget(ShowRadioButton);

    OkBitBtn = named(new QPushButton(tr("O&k"), this), "OkBitBtn");
    OkBitBtn->setDefault(true);
    OkBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CancelBitBtn = named(new QPushButton(tr("&Cancel"), this), "CancelBitBtn");
    CancelBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CancelBitBtnClick(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AutoCheckBox);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(ExpEdit);
    layout->addSpacing(6);
    layout->addWidget(GroupBox1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    fixSize();

    FormCreate(startFile);
}

void TOptionsForm::FormCreate(const std::optional<std::string>& startFile)
{
    const OptionsFileRead read = readOptionsFile(OptionsFileName);
    if (!read.opened) {
        ShowMessage(tr("Cannot open options.dat"), tr("Warning"), MsgIcon::Warning);
    } else {
        const TOptionsRecord& r = read.record;
        AutoCheckBox->setChecked(r.AutoOpen != 0);
        m_expStored = beforeZero(r.ExpProgram);
        m_expLimit->setText(ExpEdit, ToQString(m_expStored));
        if (r.DblClick == 0)
            OpenRadioButton->setChecked(true);
        else
            ShowRadioButton->setChecked(true);
    }
    LastFile = beforeZero(read.record.LastFile);

    // Unsaved changes of a run that did not end normally come first; once
    // recovered, no other catalog is opened over them.
    DocumentRecovery* recovery = DocumentRecovery::instance();
    const bool recovered = recovery && recovery->offerAtStartup();
    // Both run inside the creation of the windows, outside any event handler.
    if (recovered) {
        AutoOpening = false;
    } else if (startFile) {
        AutoOpening = false;
        Guarded([&] {
            const std::string name = currentFileFor(*startFile, CurrentDirectory());
            if (FitsCurrentFile(name))
                OpenForm->OpenFile(name, *startFile);
        });
    } else if (reopensLastCatalog(AutoCheckBox->isChecked(), LastFile)) {
        AutoOpening = true;
        // The field holds 13 bytes: the recent list knows the whole name a cut
        // one stands for. Without it the name is read as it stands, and the
        // reader says so when there is no such file.
        Guarded([] {
            const RecentList recent = LoadRecentCatalogs();
            if (const RecentEntry* e = recent.reopenEntry(LastFile, CurrentDirectory()))
                OpenForm->OpenFile(e->currentFile, e->fullPath());
            else
                OpenForm->OkBitBtnClick();
        });
    } else {
        AutoOpening = false;
    }
}

void TOptionsForm::FormActivate()
{
    m_snapshot.autoOpen = AutoCheckBox->isChecked();
    m_snapshot.expProgram = ExpEdit->text().left(13);
    m_snapshot.openFile = OpenRadioButton->isChecked();
    OkBitBtn->setFocus();
}

void TOptionsForm::OkBitBtnClick()
{
    accept();
}

void TOptionsForm::CancelBitBtnClick()
{
    AutoCheckBox->setChecked(m_snapshot.autoOpen);
    m_expLimit->setText(ExpEdit, m_snapshot.expProgram);
    if (m_snapshot.openFile)
        OpenRadioButton->setChecked(true);
    else
        ShowRadioButton->setChecked(true);
    QDialog::reject();
}

// Esc is the Cancel button's key.
void TOptionsForm::reject()
{
    CancelBitBtnClick();
}

void TOptionsForm::FormDestroy()
{
    TOptionsRecord r;
    r.AutoOpen = AutoCheckBox->isChecked() ? 1 : 0;
    r.ExpProgram = StoredUnlessEdited(ExpEdit->text(), m_expStored, TOptionsRecord::TextRoom);
    r.DblClick = OpenRadioButton->isChecked() ? 0 : 1;
    r.LastFile = optionsFieldText(CurrentFile);
    const OptionsWriteResult written = writeOptionsFile(r, OptionsFileName, StateDirectory());
    if (!written)
        ShowErrorBox(CoreText(written.reason),
                     tr("Cannot write %1: %2.").arg(PathString(absolutePath(OptionsFileName, CurrentDirectory())),
                                                     CoreText(written.reason)));
}
