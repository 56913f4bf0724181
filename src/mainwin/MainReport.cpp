/*
 * Shows the report and info dialogs modally; ReportDone is read only once ReportForm closes.
 */
#include "mainwin/Main.h"
#include "report/Infof.h"
#include "report/Rdonef.h"
#include "report/Reportf.h"

void TMainForm::IDM_ReportClick()
{
    ReportForm->ShowModal();
    if (ReportDone)
        RDoneForm->ShowModal();
}

void TMainForm::IDM_InfoClick()
{
    InfoForm->ShowModal();
}
