/*
 * Shows the dialog that follows a finished report and prints the report's text. The three buttons
 * each close the dialog; Open then hands the file to the desktop, and Print asks for a printer and
 * passes it to PrintReport. The file name is read from ReportForm when a button needs it, so
 * ReportForm must exist by then and its ReportName must already be set.
 */
#include "report/Rdonef.h"

#include "catalog/QtText.h"
#include "report/Reportf.h"
#include "shell/ShellServices.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

TRDoneForm* RDoneForm = nullptr;

namespace {
QPushButton* bitBtn(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap picture)
{
    auto* button = new QPushButton(caption, parent);
    // SP_CustomBase stands for no picture, as the Ok button passes it.
    if (picture != QStyle::SP_CustomBase)
        button->setIcon(parent->style()->standardIcon(picture));
    button->setObjectName(QLatin1String(name));
    return button;
}

// The report's name as the shell and the printer take it.
const std::string& reportName()
{
    // A reference into ReportForm, not a copy: it shows whatever name the latest successful report
    // left there.
    return ReportForm->ReportName;
}
} // namespace

TRDoneForm::TRDoneForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("RDoneForm"));
    setWindowTitle(tr("Report message"));

    Label1 = new QLabel(tr("The report has been successfully generated."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    OkBitBtn = bitBtn(this, "OkBitBtn", tr("O&k"), QStyle::SP_CustomBase);
    OkBitBtn->setDefault(true);
    OpenBitBtn = bitBtn(this, "OpenBitBtn", tr("&Open"), QStyle::SP_DialogOpenButton);
    PrintBitBtn = bitBtn(this, "PrintBitBtn", tr("&Print"), QStyle::SP_FileIcon);
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connect(OpenBitBtn, &QPushButton::clicked, this, [this] { OpenBitBtnClick(); });
    connect(PrintBitBtn, &QPushButton::clicked, this, [this] { PrintBitBtnClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(OpenBitBtn);
    buttons->addWidget(PrintBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    fixSize();
}

void TRDoneForm::FormActivate()
{
    OkBitBtn->setFocus();
}

void TRDoneForm::OkBitBtnClick()
{
    accept();
}

void TRDoneForm::OpenBitBtnClick()
{
    // accept() only hides the dialog and ends its modal loop; the rest of the method still runs.
    accept();
    // Nothing is said when no application takes it.
    Shell().openDefault(reportName());
}

void TRDoneForm::PrintBitBtnClick()
{
    accept();
    // There is no print verb for files here: the program prints the text itself.
    QPrinter printer;
    printer.setDocName(PathString(reportName()));
    // This dialog is already hidden here, so the print dialog hangs on its parent instead.
    QPrintDialog dialog(&printer, parentWidget());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        PrintReport(printer, reportName());
}

bool PrintReport(QPrinter& printer, const std::string& fileName)
{
    QFile file(PathString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Each line is decoded on its own: a report may hold UTF-8 names beside
    // Windows-1252 ones from catalogs made on Windows.
    QString text;
    const QByteArray bytes = file.readAll();
    // Line ends come out as a bare line feed: "a\r\nb" splits into "a\r" and "b", and the carriage
    // return is dropped before decoding.
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        text += ToQString(std::string_view(bare.constData(), std::size_t(bare.size())));
        text += QLatin1Char('\n');
    }
    // The loop adds a line feed after the last piece too, one more than the file had. An empty
    // file still splits into one empty piece, so there is always one to chop.
    text.chop(1);

    QTextDocument doc;
    // With a fixed-width font the row of hyphens under the report's header comes out as wide as
    // the header.
    doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    doc.setPlainText(text);
    doc.print(&printer);
    return true;
}
