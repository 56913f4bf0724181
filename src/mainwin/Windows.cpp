#include "mainwin/Windows.h"

#include "app/Application.h"
#include "app/MsgBox.h"
#include "catalog/CatalogDocument.h"
#include "catalog/DirectoryListing.h"
#include "catalog/QtText.h"
#include "catalog/SafeReplace.h"
#include "catalog/Openf.h"
#include "catalog/Recovery.h"
#include "catalog/Savef.h"
#include "mainwin/Addf.h"
#include "mainwin/Editf.h"
#include "mainwin/Main.h"
#include "mainwin/MissingMarks.h"
#include "report/Infof.h"
#include "report/Rdonef.h"
#include "report/Reportf.h"
#include "settings/Aboutf.h"
#include "settings/Optionsf.h"
#include "settings/OptionsRecord.h"
#include "settings/Translations.h"
#include "settings/UserState.h"
#include "shell/Filef.h"

#include <QCoreApplication>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// A write in place that the last run did not finish (a crash, a kill) left the
// file's old bytes in the state directory: they go back before any file is read.
void RestoreInterruptedWrites()
{
    for (const InterruptedReplace& r : RestoreInterruptedReplaces(StateDirectory())) {
        const QString name = PathString(r.path);
        if (r.error == 0)
            ShowMessage(
                QCoreApplication::translate(
                    "Quillery", "The program stopped while writing %1. Its previous contents have been restored.")
                    .arg(name),
                QCoreApplication::translate("Quillery", "Warning"), MsgIcon::Warning);
        else
            ShowMessage(QCoreApplication::translate("Quillery",
                                                    "The program stopped while writing %1, and its previous "
                                                    "contents could not be restored: %2. They are kept in %3.")
                            .arg(name, CoreText(r.reason), PathString(r.keptIn)),
                        QCoreApplication::translate("Quillery", "Error"), MsgIcon::Warning);
    }
}

// A write killed at its rename leaves its temporary file beside the file it
// was for, until another write lands there: those beside options.dat and
// the report (the working directory) and beside the last catalog go now. On a
// detached thread of their own, not the shared waiting pool: a directory on a
// hung mount may never answer, and the pool is waited for at the end of the
// program.
void RemoveLeftTemporaries()
{
    std::vector<std::string> files{CurrentDirectory() + '/' + OptionsFileName};
    const RecentList recent = LoadRecentCatalogs();
    if (!recent.entries().empty())
        files.push_back(recent.entries().front().fullPath());
    try {
        std::thread([files = std::move(files)] {
            for (const std::string& f : files)
                RemoveStaleTemporaries(f);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: they wait for the next write beside them.
    }
}
} // namespace

void CreateWindows(const std::optional<std::string>& startFile)
{
    EnsureSourceTranslator();
    RestoreInterruptedWrites();
    RemoveLeftTemporaries();
    // The order matters: the options dialog, last, may reopen the last
    // catalog through the main window and the open dialog.
    MainForm = new TMainForm();
    MainForm->HandOverWhenRefused = startFile.has_value();
    auto* recovery = new DocumentRecovery(MainForm->Tree, MainForm);
    QObject::connect(recovery, &DocumentRecovery::failureToTell, MainForm, &TMainForm::ShowStatus);
    AddForm = new TAddForm(MainForm);
    OpenForm = new TOpenForm(MainForm);
    SaveForm = new TSaveForm(*MainForm->Document, MainForm);
    EditForm = new TEditForm(MainForm);
    FileForm = new TFileForm(MainForm);
    InfoForm = new TInfoForm(*MainForm->Document, [] { return MainForm->Marks->missing(); }, MainForm);
    ReportForm = new TReportForm(*MainForm->Document, MainForm);
    RDoneForm = new TRDoneForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    OptionsForm = new TOptionsForm(MainForm, startFile);
}

void DestroyWindows()
{
    if (!MainForm)
        return;
    TForm* dialogs[] = {AddForm, OpenForm, SaveForm, EditForm, FileForm, InfoForm,
                        ReportForm, RDoneForm, AboutForm, OptionsForm};
    // A copy that left its catalog to the window that has it open never
    // showed: its untitled catalog and unshown place would overwrite what
    // that window's run keeps.
    const bool handedOver = MainForm->HandedOver();
    if (!handedOver)
        MainForm->SaveWindowPlace();
    for (TForm* f : dialogs)
        if (f && !(handedOver && f == OptionsForm))
            f->FormDestroy();
    delete MainForm; // owns the dialogs
    MainForm = nullptr;
    AddForm = nullptr;
    OpenForm = nullptr;
    SaveForm = nullptr;
    EditForm = nullptr;
    FileForm = nullptr;
    InfoForm = nullptr;
    ReportForm = nullptr;
    RDoneForm = nullptr;
    AboutForm = nullptr;
    OptionsForm = nullptr;
}
