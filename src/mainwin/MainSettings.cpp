/*
 * Shows the options and about dialogs modally, and opens the help contents.
 */
#include "mainwin/Main.h"

#include "app/Application.h"
#include "settings/Aboutf.h"
#include "settings/HelpViewer.h"
#include "settings/Optionsf.h"

void TMainForm::IDM_GeneralClick()
{
    OptionsForm->ShowModal();
}

void TMainForm::IDM_Help1Click()
{
    const auto* app = qobject_cast<TApplication*>(qApp);
    // Falls back to qly.hlp when the cast yields null or HelpFile is empty.
    ShowHelpContents(app && !app->HelpFile.isEmpty() ? app->HelpFile : QStringLiteral("qly.hlp"));
}

void TMainForm::IDM_AboutClick()
{
    AboutForm->ShowModal();
}
