/*
 * Click handlers of the main form whose bodies do nothing.
 */
#include "mainwin/Main.h"

void TMainForm::IDM_FOpenClick() {}
void TMainForm::IDM_QuickViewClick() {}
void TMainForm::IDM_ExplorerClick() {}
void TMainForm::OutlineDblClick() {}
