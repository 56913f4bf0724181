/*
 * Defines two TMainForm click handlers that do nothing when called.
 */
#include "mainwin/Main.h"

void TMainForm::IDM_ReportClick() {}
void TMainForm::IDM_InfoClick() {}
