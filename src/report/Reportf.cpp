/*
 * Lets the user choose what a report contains and which file it goes to, then writes it.
 * ReportBitBtnClick copies the choices out of the widgets, has WriteReportFile do the work,
 * directly or through RunOffThread, and closes the dialog only on success. The outcome leaves
 * through two globals: ReportDone tells whether a report was written, and ReportName, set on
 * success alone, tells where. FormActivate resets none of the choices.
 */
#include "report/Reportf.h"

#include "app/Application.h"
#include "app/DateText.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/Document.h"
#include "catalog/OffThread.h"
#include "catalog/QtText.h"
#include "report/ReportText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cerrno>

TReportForm* ReportForm = nullptr;
// ReportName belongs to the latest run of the dialog only while this is true; after a cancel or a
// failure it still holds an earlier name.
bool ReportDone = false;

namespace {
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QPushButton* bitBtn(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap picture)
{
    auto* button = new QPushButton(parent->style()->standardIcon(picture), caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}
} // namespace

TReportForm::TReportForm(CatalogDocument& document, QWidget* parent) : TForm(parent), m_document(document)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(tr("Report"));

    // The boxes start from the defaults of ReportOptions, so those are changed there and not here.
    const ReportOptions start;
    GroupBox1 = new QGroupBox(tr(" Include in report "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    FoldersCheckBox = checkBox(GroupBox1, "FoldersCheckBox", tr(" Folders"), start.folders);
    FilesCheckBox = checkBox(GroupBox1, "FilesCheckBox", tr(" Files"), start.files);
    LocCheckBox = checkBox(GroupBox1, "LocCheckBox", tr(" Location"), start.location);
    CommCheckBox = checkBox(GroupBox1, "CommCheckBox", tr(" Comments"), start.comments);
    auto* boxes = new QVBoxLayout(GroupBox1);
    for (QCheckBox* b : {FoldersCheckBox, FilesCheckBox, LocCheckBox, CommCheckBox})
        boxes->addWidget(b);

    GroupBox2 = new QGroupBox(tr(" Report file"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ReportEdit = new QLineEdit(QString::fromLatin1(DefaultReportName), GroupBox2);
    ReportEdit->setObjectName(QStringLiteral("ReportEdit"));
    // Qt counts UTF-16 units here, not bytes: 255 letters of two UTF-8 bytes each make a path of
    // 510 bytes.
    ReportEdit->setMaxLength(255);
    // The group's title is all that names the field.
    ReportEdit->setAccessibleName(tr("Report file"));
    (new QVBoxLayout(GroupBox2))->addWidget(ReportEdit);

    ReportBitBtn = bitBtn(this, "ReportBitBtn", tr("&Report"), QStyle::SP_DialogApplyButton);
    ReportBitBtn->setDefault(true);
    CancelBitBtn = bitBtn(this, "CancelBitBtn", tr("&Cancel"), QStyle::SP_DialogCancelButton);
    connect(ReportBitBtn, &QPushButton::clicked, this, [this] { ReportBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ReportBitBtn);
    buttons->addWidget(CancelBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    fixSize();
}

void TReportForm::FormActivate()
{
    ReportBitBtn->setFocus();
}

void TReportForm::ReportBitBtnClick()
{
    // The boxes are read before the work starts, because write may run on another thread, where
    // widgets must not be touched.
    ReportOptions options;
    options.folders = FoldersCheckBox->isChecked();
    options.files = FilesCheckBox->isChecked();
    options.location = LocCheckBox->isChecked();
    options.comments = CommCheckBox->isChecked();

    // The name is a path: taken whole, never cut to another file's name.
    const std::string name = ReportFileName(PathBytes(ReportEdit->text()));
    // Taken once before writing, so the report's header bears the time of the click, however long
    // the writing takes.
    const std::string when = FromQString(DateTimeText(QDateTime::currentDateTime()));
    ReportWriteResult result;
    // Captures the locals by reference, so it must have ended before this method returns. The
    // direct call passes an empty WorkControl.
    auto write = [&](const WorkControl& control) {
        result = WriteReportFile(name, m_document.tree(), CurrentFile, when, options, StateDirectory(), control);
    };
    // Its length is not known before it is written: the dialog shows that it works, not how far.
    if (m_document.tree().ItemCount() <= OffThreadItems)
        write({});
    else if (!RunOffThread(this, tr("Writing the report %1...").arg(PathString(name)), 0, write))
        result = ReplaceResult::failure(ECANCELED);
    // ECANCELED comes either from WriteReportFile or from the line above, when RunOffThread
    // returns false. It is tested before other errors because it would otherwise bring up the
    // message box below.
    if (result.error == ECANCELED) {
        // Stopped by the user: the dialog stays, and the old report is as it was.
        ReportDone = false;
        return;
    }
    // Naming the open catalog's own file, for one, ends here: WriteReportFile returns EBUSY before
    // it writes anything, and its reason becomes %2 of the message.
    if (!result) {
        // The dialog stays open, so that the user can pick another name or cancel.
        ReportDone = false;
        ShowMessage(tr("Cannot write the report %1: %2").arg(PathString(name), CoreText(result.reason)), tr("Error"),
                    MsgIcon::Warning, MsgButtons::Ok, MsgAnswer::Ok, this);
        return;
    }
    // Both globals are set before accept() closes the dialog, so they are ready for code that
    // waits for it. The name is the one really used, which is DefaultReportName if the field was
    // empty.
    ReportName = name;
    ReportDone = true;
    accept();
}

void TReportForm::CancelBitBtnClick()
{
    reject();
}

// QDialog also comes here for Esc and for closing the window, so clearing the flag here covers
// those as well as the Cancel button. Otherwise a true left by an earlier report would outlast the
// cancel.
void TReportForm::reject()
{
    ReportDone = false;
    TForm::reject();
}
