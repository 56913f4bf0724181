/*
 * Defines three TMainForm handlers with empty bodies; calling them has no effect.
 */
#include "mainwin/Main.h"

void TMainForm::IDM_GeneralClick() {}
void TMainForm::IDM_Help1Click() {}
void TMainForm::IDM_AboutClick() {}
