/*
 * Shows the open catalog's counts and file size beside the free system resources and the space of
 * one disk. The constructor builds three groups of caption and value rows, with 0 in each value.
 * FormActivate then fills them from Shell(), the document's tree and the callback for missing
 * files. It does so in one pass on the calling thread, so a slow answer holds up the window.
 */
#include "report/Infof.h"

#include "app/ValueColour.h"
#include "catalog/CatalogDocument.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "catalog/ShortString.h"
#include "report/InfoFigures.h"
#include "shell/ShellServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInfoForm* InfoForm = nullptr;

namespace {
// One row of a group: a caption and its value label.
QLabel* addRow(QGroupBox* group, QGridLayout* grid, const char* captionName, const QString& caption,
               const char* valueName)
{
    auto* label = new QLabel(caption, group);
    label->setObjectName(QLatin1String(captionName));
    auto* value = new QLabel(QStringLiteral("0"), group);
    value->setObjectName(QLatin1String(valueName));
    ShowAsValue(value);
    // A screen reader tells which caption a figure belongs to.
    label->setBuddy(value);
    // A new QGridLayout already counts one row, so the first pair lands in row 1 and row 0 stays
    // empty. Each pair raises the count by one: the four rows of GroupBox1 take rows 1 to 4.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

// Points grid at the new box's layout, which the box owns. The constructor reuses one variable for
// its three groups, so the addRow calls for a box must come before the next call of this.
QGroupBox* group(QWidget* parent, const char* name, const QString& caption, QGridLayout*& grid)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    return box;
}

QString percent(unsigned figure)
{
    return QString::number(figure) + QLatin1Char('%');
}

// 1,572,864 bytes (1.5 Mb) give "2 Mb", and 2,621,440 (2.5 Mb) also give "2 Mb". The context is
// spelled out because a free function has no tr() of the class.
QString megabytes(std::int64_t bytes)
{
    return QCoreApplication::translate("TInfoForm", "%1 Mb").arg(Megabytes(bytes));
}
} // namespace

// Only a reference to document is kept, so it must outlive the dialog. missingFiles must hold a
// function, since FormActivate calls it without a test.
TInfoForm::TInfoForm(CatalogDocument& document, std::function<std::int64_t()> missingFiles, QWidget* parent)
    : TForm(parent), m_document(document), m_missingFiles(std::move(missingFiles))
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(tr("Information"));

    QGridLayout* grid = nullptr;
    GroupBox1 = group(this, "GroupBox1", QString(), grid);
    FLabel = addRow(GroupBox1, grid, "Label1", tr("Folders :"), "FLabel");
    FFLabel = addRow(GroupBox1, grid, "Label2", tr("Files     :"), "FFLabel");
    MLabel = addRow(GroupBox1, grid, "Label9", tr("Missing :"), "MLabel");
    SLabel = addRow(GroupBox1, grid, "Label3", tr("Size     :"), "SLabel");

    GroupBox2 = group(this, "GroupBox2", tr(" Free system resources "), grid);
    KernelLabel = addRow(GroupBox2, grid, "Label6", tr("Kernel: "), "KernelLabel");
    UserLabel = addRow(GroupBox2, grid, "Label8", tr("User:"), "UserLabel");
    GDILabel = addRow(GroupBox2, grid, "Label7", tr("GDI:"), "GDILabel");

    GroupBox3 = group(this, "GroupBox3", tr(" Current disk "), grid);
    TotalLabel = addRow(GroupBox3, grid, "Label4", tr("Total space:"), "TotalLabel");
    FreeLabel = addRow(GroupBox3, grid, "Label5", tr("Free space :"), "FreeLabel");

    OkBitBtn = new QPushButton(tr("O&k"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3);
    layout->addLayout(buttons);
    fixSize();
}

void TInfoForm::FormActivate()
{
    // Linux has no resource heaps of the Windows kind: each label shows the
    // share left, in percent, of what the shell measures for it (see
    // FreeResources), whole numbers as the platform gives them.
    const FreeResources resources = Shell().freeResources();
    KernelLabel->setText(percent(resources.kernel));
    UserLabel->setText(percent(resources.user));
    GDILabel->setText(percent(resources.gdi));

    std::string caption = " " + CurrentFile + " ";
    // Cut before the ampersands are doubled, so that the cut cannot fall between the two of a
    // pair. A path of 300 bytes makes a caption of 302, which loses its end and the closing space.
    caption.resize(utf8CutLength(caption, ShortString::MaxLength));
    // An ampersand in the name is shown, not taken for a shortcut.
    GroupBox1->setTitle(ToQString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));

    // The disk is the one that holds the program's working directory, which need not be the
    // catalog's disk.
    const DiskSpace disk = Shell().diskSpace(PathBytes(QDir::currentPath()));
    TotalLabel->setText(megabytes(disk.total));
    FreeLabel->setText(megabytes(disk.free));

    // In plain bytes, unlike the disk figures. A size that cannot be had shows as 0, just as an
    // empty file does.
    const std::optional<std::int64_t> size = Shell().entrySize(CurrentFile);
    SLabel->setText(QString::number(size.value_or(0)));

    // The count moves the global CurData through the tree, so a caller must not expect it to be
    // where it was before the dialog was shown.
    const ItemCounts counts = CountItems(m_document.tree());
    FLabel->setText(QString::number(counts.folders));
    FFLabel->setText(QString::number(counts.files));
    MLabel->setText(QString::number(m_missingFiles()));

    OkBitBtn->setFocus();
}

void TInfoForm::OkBitBtnClick()
{
    accept();
}
