#include "mainwin/Main.h"

void TMainForm::IDM_AddClick() {}
void TMainForm::IDM_DeleteClick() {}
void TMainForm::IDM_EditClick() {}
