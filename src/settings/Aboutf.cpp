/*
 * Builds the About dialog in its constructor and renews the part that changes whenever the form is
 * activated. The constructor makes the widgets, wires the buttons, lays everything out and fixes
 * the size last, so later text has to fit what was measured then. Button clicks reach their
 * handlers through Guarded: one accepts the dialog, the other looks for the licence file and
 * either passes it to the shell or shows a warning.
 */
#include "settings/Aboutf.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "app/ValueColour.h"
#include "catalog/QtText.h"
#include "settings/DecodedCP.h"
#include "settings/InstalledFiles.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TAboutForm* AboutForm = nullptr;

namespace {

QFrame* line(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Without a name the label's object name stays empty, as for the captions and values in the
// contact rows.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("About"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Image1 = label(QString(), this, "Image1");
    // The main window sets its icon on itself, not on the application, and
    // this dialog is made before it anyway: take the picture straight.
    QIcon icon(QStringLiteral(":/icons/quillery.svg"));
    // A null icon has no picture to give, so the style's folder icon stands in.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DirIcon);
    Image1->setPixmap(icon.pixmap(32, 32));
    // The pixmap can come out smaller than asked for; the fixed size keeps the layout the same.
    Image1->setFixedSize(32, 32);
    Image1->setAccessibleName(tr("Quillery icon"));

    Label1 = label(QStringLiteral("Quillery"), this, "Label1");
    QFont title = bold;
    title.setUnderline(true);
    Label1->setFont(title);
    // Which build this is, for a report of a fault.
    Label2 = label(tr("Version %1").arg(QCoreApplication::applicationVersion()), this, "Label2");
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label3 = label(QString(), this, "Label3");

    Bevel1 = line(this, "Bevel1");

    // Rows of a caption and a value.
    auto* contact = new QGridLayout;
    contact->addWidget(label(tr("Contact"), this, "ContactLabel"), 0, 0, 1, 2);
    // QT_TR_NOOP only marks a text for the translators; the tr() calls in the loop fetch the
    // translation at run time.
    const struct {
        const char* caption;
        const char* value;
    } rows[] = {
        {QT_TR_NOOP("Project:"), "Quillery"},
        {QT_TR_NOOP("Authors:"), QT_TR_NOOP("The Quillery developers")},
        {QT_TR_NOOP("Licence:"), QT_TR_NOOP("MIT, see License...")},
    };
    // Row 0 holds the heading across both columns, so the entries take rows 1, 2 and 3.
    int row = 1;
    for (const auto& r : rows) {
        // font() is the bold font set on the dialog above, so each caption has to be made plain
        // again.
        QFont plain = font();
        plain.setBold(false);
        QLabel* caption = label(tr(r.caption), this);
        caption->setFont(plain);
        QLabel* value = label(tr(r.value), this);
        ShowAsValue(value);
        caption->setBuddy(value);
        contact->addWidget(caption, row, 0);
        contact->addWidget(value, row, 1);
        ++row;
    }
    contact->setColumnStretch(1, 1);

    Bevel2 = line(this, "Bevel2");

    OkBitBtn = new QPushButton(tr("O&k"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    OkBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    LicBitBtn = new QPushButton(tr("&License..."), this);
    LicBitBtn->setObjectName(QStringLiteral("LicBitBtn"));
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(LicBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { LicBitBtnClick(); }); });

    // The inner layouts are made without a parent; adding them to the outer layout, which belongs
    // to the dialog, hands over their ownership.
    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(Label1);
    names->addWidget(Label2);
    names->addWidget(Label3);
    head->addLayout(names, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LicBitBtn);
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Bevel1);
    layout->addLayout(contact);
    layout->addWidget(Bevel2);
    layout->addLayout(buttons);
    // Wide enough for the notice line, which is only set when the box is shown.
    Label3->setText(ToQString(AboutNoticeLine()));
    fixSize();
    // Must follow fixSize(): cleared earlier, the label would be measured empty and the notice
    // could be cut off when shown.
    Label3->clear();
}

// Puts back the notice the constructor cleared, and moves the focus to Ok even if the other button
// had it last.
void TAboutForm::FormActivate()
{
    Label3->setText(ToQString(AboutNoticeLine()));
    OkBitBtn->setFocus();
}

void TAboutForm::OkBitBtnClick()
{
    accept();
}

// An empty result means that no candidate exists as a file. The dialog stays open in both cases.
void TAboutForm::LicBitBtnClick()
{
    // Where the help file is looked for. File names here are case-sensitive:
    // the name found is the name opened.
    const QString found = FindLicenseFile();
    if (!found.isEmpty())
        Shell().openDefault(PathBytes(found));
    else
        ShowMessage(tr("License.txt not found"), tr("Error"), MsgIcon::Warning);
}
