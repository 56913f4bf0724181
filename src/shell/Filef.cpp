/*
 * Shows the properties of the file selected in the catalog tree and lets the user edit its
 * description. The constructor builds the widgets once with placeholder texts, and FormActivate
 * then fills them from the tree's selected item and from the shell services. OK looks the selected
 * item up again, records a typed description through the main form's editor and closes the dialog;
 * Cancel closes it without recording. FitLabel does the drawing for texts of unknown length: its
 * size hints, its painting and its tooltip work from the same full text, so they have to agree on
 * the width they measure against.
 */
#include "shell/Filef.h"

#include "app/Application.h"
#include "app/DateText.h"
#include "app/ValueColour.h"
#include "catalog/Document.h"
#include "catalog/QtText.h"
#include "catalog/TNodeData.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "mainwin/ShortEdit.h"
#include "shell/ShellServices.h"
#include "shell/SplitPath.h"

#include <QApplication>

#include <cmath>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

// Starts null, and the constructor does not set it, so whoever creates the dialog has to.
TFileForm* FileForm = nullptr;

namespace {

constexpr int IconSize = 32;

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // QLabel guesses the format by default, so a text that looks like markup would be rendered
    // instead of shown as it is.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* fitLabel(QWidget* parent, const char* name, const QString& text, FitLabel::Fit fit)
{
    auto* l = new FitLabel(fit, text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The lines of text wrapped at width, at word boundaries where a word fits.
qreal layOut(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QLabel* image(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // The fixed size keeps the label's room when it has no pixmap, so the text beside it does not
    // move when FormActivate clears the image.
    l->setFixedSize(IconSize, IconSize);
    return l;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // A lowered outer bevel around a raised inner one: the etched look.
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

void setBold(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
}

// An icon that has only smaller pictures gives a smaller pixmap; QIcon does not scale it up.
void showIcon(QLabel* target, const QIcon& icon) { target->setPixmap(icon.pixmap(IconSize, IconSize)); }

} // namespace

FitLabel::FitLabel(Fit fit, const QString& text, QWidget* parent) : QLabel(text, parent), m_fit(fit)
{
    setTextFormat(Qt::PlainText);
    // sizePolicy() returns a copy, so the change counts only once it is set back below.
    QSizePolicy policy = sizePolicy();
    if (fit == Fit::ElideMiddle)
        policy.setHorizontalPolicy(QSizePolicy::Ignored); // its width comes from the dialog, never from a long text
    else
        policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString FitLabel::shownText() const
{
    // Measured afresh at each call, because the result depends on the current width. A text that
    // fits comes back unchanged, and event() relies on that to tell whether anything was cut.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize FitLabel::sizeHint() const
{
    if (m_fit == Fit::ElideMiddle)
        return QLabel::sizeHint();
    // A wrapped label takes its current width as given and asks only for the height that goes with
    // it, so the hint is useful only once the width is settled.
    return {width(), heightForWidth(width())};
}

QSize FitLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout make the label narrower than its text, which is then
    // elided.
    if (m_fit == Fit::ElideMiddle)
        return {0, QLabel::minimumSizeHint().height()};
    return sizeHint();
}

int FitLabel::heightForWidth(int width) const
{
    if (m_fit == Fit::ElideMiddle)
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    QTextLayout layout(text(), font());
    // Rounded up so that the last line is not clipped: a text 47.25 high with margins of 2 above
    // and below needs 48 + 4 = 52. The margins come off the width first, so the lines break where
    // paintEvent breaks them.
    return static_cast<int>(std::ceil(layOut(layout, width - m.left() - m.right()))) + m.top() + m.bottom();
}

bool FitLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_fit == Fit::ElideMiddle) {
        // Only a text cut short has more to show.
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The event counts as handled even when no tooltip is shown, so QLabel does not act on it
        // as well.
        return true;
    }
    return QLabel::event(event);
}

// Replaces QLabel's own painting completely: only the text is drawn, so a frame or pixmap set on
// such a label would not appear.
void FitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = contentsRect();
    if (m_fit == Fit::ElideMiddle) {
        style()->drawItemText(&painter, r, static_cast<int>(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                              shownText(), foregroundRole());
        return;
    }
    // The same layOut() that heightForWidth() measures with, at the width inside the margins, so
    // the painted lines fill just the height that was asked for.
    QTextLayout layout(text(), font());
    layOut(layout, r.width());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, r.topLeft());
}

TFileForm::TFileForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FileForm"));
    setWindowTitle(tr("File properties"));

    PropPanel = panel(this, "PropPanel");
    AppImage = image(PropPanel, "AppImage");
    AppLabel = fitLabel(PropPanel, "AppLabel", QStringLiteral("AppLabel"), FitLabel::Fit::ElideMiddle);
    setBold(AppLabel);
    Bevel1 = new QFrame(PropPanel);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    NameLabel = label(PropPanel, "NameLabel", tr("Name:"));
    NLabel = fitLabel(PropPanel, "NLabel", QStringLiteral("------"), FitLabel::Fit::ElideMiddle);
    setBold(NLabel);
    PathLabel = label(PropPanel, "PathLabel", tr("Path  :"));
    DateLabel = label(PropPanel, "DateLabel", tr("Date  :"));
    SizeLabel = label(PropPanel, "SizeLabel", tr("Size   :"));
    PLabel = fitLabel(PropPanel, "PLabel", QStringLiteral("--------"), FitLabel::Fit::Wrap);
    DLabel = label(PropPanel, "DLabel", QStringLiteral("----"));
    SLabel = label(PropPanel, "SLabel", QStringLiteral("------"));
    for (QLabel* l : {PLabel, DLabel, SLabel})
        ShowAsValue(l);
    // A screen reader tells which caption a value belongs to.
    NameLabel->setBuddy(NLabel);
    PathLabel->setBuddy(PLabel);
    DateLabel->setBuddy(DLabel);
    SizeLabel->setBuddy(SLabel);
    AppImage->setAccessibleName(tr("File type icon"));
    AppLabel->setAccessibleDescription(tr("The file's type"));
    // A long name is shortened in its middle; a long folder takes more lines.
    for (QLabel* l : {NLabel, PLabel})
        l->setFixedWidth(260);

    DefaultImage = image(this, "DefaultImage");
    DefaultImage->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(IconSize, IconSize));
    // Never shown: it only holds the fallback icon that FormActivate reads back from its pixmap.
    // Being hidden, it takes no room in the layout.
    DefaultImage->setVisible(false);

    GroupBox1 = new QGroupBox(tr(" Opening  application "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    OpenAppImage = image(GroupBox1, "OpenAppImage");
    OpenAppLabel = fitLabel(GroupBox1, "OpenAppLabel", QStringLiteral("OpenAppLabel"), FitLabel::Fit::ElideMiddle);
    setBold(OpenAppLabel);
    OpenAppImage->setAccessibleName(tr("Application icon"));
    OpenAppLabel->setAccessibleDescription(tr("The application that opens the file"));

    CPanel = panel(this, "CPanel");
    Label1 = label(CPanel, "Label1", tr("Description"));
    DescrEdit = new ShortEdit(CPanel);
    DescrEdit->setObjectName(QStringLiteral("DescrEdit"));
    Label1->setBuddy(DescrEdit);

    OkBitBtn = new QPushButton(tr("O&k"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(tr("&Cancel"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OkBitBtnClick(); }); });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    auto* top = new QHBoxLayout;
    top->addWidget(AppImage);
    top->addWidget(AppLabel, 1);
    auto* details = new QGridLayout;
    int row = 0;
    for (auto [caption, value] : {std::pair{NameLabel, NLabel}, std::pair{PathLabel, PLabel},
                                  std::pair{DateLabel, DLabel}, std::pair{SizeLabel, SLabel}}) {
        // Aligned to the top so that the caption stays beside the first line of a folder that
        // wraps. The row number moves on only in the next call, so caption and value share a row,
        // from 0 for the name to 3 for the size.
        details->addWidget(caption, row, 0, Qt::AlignTop);
        details->addWidget(value, row++, 1);
    }
    auto* props = new QVBoxLayout(PropPanel);
    props->addLayout(top);
    props->addWidget(Bevel1);
    props->addLayout(details);

    auto* opening = new QHBoxLayout(GroupBox1);
    opening->addWidget(OpenAppImage);
    opening->addWidget(OpenAppLabel, 1);

    auto* descr = new QVBoxLayout(CPanel);
    descr->addWidget(Label1);
    descr->addWidget(DescrEdit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PropPanel);
    layout->addWidget(GroupBox1);
    layout->addWidget(CPanel);
    layout->addLayout(buttons);
    layout->addWidget(DefaultImage);
    fixSize();
}

// Sets each value on every path through it, so nothing stays behind from a file shown earlier.
void TFileForm::FormActivate()
{
    CatalogTree& tree = MainForm->Tree;
    CurData = tree.Item(tree.SelectedIndex()).Data();
    // An item without data gives an empty path, which FreedesktopShell::fileExists() answers with
    // false, so the date then reads "File not found".
    const std::string path = CurData ? CurData->Path.str() : std::string();
    ShellServices& shell = Shell();

    const FilePathParts parts = SplitFilePath(path);
    NLabel->setText(ToQString(parts.name));
    PLabel->setText(ToQString(parts.folder));
    // The dialog opens only for a file that was found; one gone since shows
    // no date and no size. A disk that stopped answering meanwhile would hold
    // the window here.
    const bool unreachable = MainForm->Marks->stateOf(tree.Current()) == FileState::Unreachable;
    if (!unreachable && shell.fileExists(path)) {
        DLabel->setText(DateTimeText(shell.fileAge(path)));
        const std::optional<std::int64_t> size = shell.entrySize(path);
        // Tests whether there is a size, not its value: an empty file shows 0, while one that
        // vanished since the check above shows nothing.
        SLabel->setText(size ? QString::number(*size) : QString());
    } else {
        DLabel->setText(tr("File not found"));
        SLabel->clear();
    }

    DescrEdit->setText(CurData ? ToQString(CurData->Descr.view()) : QString());
    // OkBitBtnClick goes by this flag, so filling the field must not count as an edit.
    DescrEdit->setModified(false);
    // All of it selected, as focus gives it, but shown from its start: the
    // end of a long description alone says little.
    DescrEdit->setSelection(DescrEdit->text().size(), -DescrEdit->text().size());
    DescrEdit->setFocus();

    const QIcon defaultIcon(DefaultImage->pixmap());
    // The icon is looked for in order: the file's own, then its type's, then the default. The
    // file's own may be read from its contents, so an unreachable file is not asked for one.
    QIcon icon = unreachable ? QIcon() : shell.fileIcon(path);
    const FileTypeInfo type = shell.fileType(path);
    if (!type.registered) {
        AppLabel->setText(tr("Unregistered"));
        // Replaces even an icon found in the file itself: an unregistered type always gets the
        // default.
        icon = defaultIcon;
    } else {
        AppLabel->setText(type.description);
        if (icon.isNull() && !type.iconLocation.empty()) {
            // The location names a file or theme icon together with an index.
            // FreedesktopShell::extractIcon() gives a null icon for an index other than 0, and the
            // default then steps in below.
            const IconLocation location = SplitPath(type.iconLocation);
            icon = shell.extractIcon(location.file, location.index);
        }
        if (icon.isNull())
            icon = defaultIcon;
    }
    showIcon(AppImage, icon);

    if (const std::optional<AppEntry> app = shell.defaultApplication(path)) {
        // The label names the program's file; its icon tells the name the
        // desktop shows for the application.
        const QString exe = app->executable;
        // For "/usr/bin/viewer" the last slash is at 8, so the text from 9 on, "viewer", is shown.
        // Without a slash lastIndexOf() gives -1, and the whole name is kept from 0.
        OpenAppLabel->setText(exe.mid(exe.lastIndexOf(u'/') + 1));
        OpenAppImage->setToolTip(app->name);
        if (app->icon.isNull())
            OpenAppImage->clear();
        else
            showIcon(OpenAppImage, app->icon);
    } else {
        OpenAppLabel->setText(tr("Absent"));
        OpenAppImage->setToolTip(QString());
        OpenAppImage->clear();
    }
    // As high as this file's name and folder need: the panel's layout first
    // passes on what its labels need now.
    PropPanel->layout()->activate();
    fixSize();
}

void TFileForm::OkBitBtnClick()
{
    // Checked before anything is changed, so a refused text leaves the dialog open and the catalog
    // as it was.
    if (!ShortEdit::allFit({DescrEdit}, this))
        return;
    CatalogTree& tree = MainForm->Tree;
    CatalogNode& item = tree.Item(tree.SelectedIndex());
    // Taken again from the current selection, not kept from FormActivate; it may be null, and then
    // nothing is recorded.
    CurData = item.Data();
    if (CurData && DescrEdit->isModified())
        MainForm->Record(MainForm->Editor.Change(item, std::nullopt, ShortString(FromQString(DescrEdit->text()))));
    // Untouched, the description keeps its own bytes: one that is not UTF-8
    // (from a catalog made on Windows) would change in a round trip through the edit.
    MainForm->OutlineClick();
    // Reached with or without a recorded change, so OK on an untouched description simply closes
    // the dialog.
    accept();
}

// The typed text stays in the field, but the next FormActivate overwrites it.
void TFileForm::CancelBitBtnClick() { reject(); }
