#include "mainwin/Main.h"

void TMainForm::IDM_NewClick() {}
void TMainForm::IDM_OpenClick() {}
void TMainForm::IDM_SaveClick() {}
void TMainForm::IDM_SaveasClick() {}
void TMainForm::IDM_ExitClick() {}
void TMainForm::SaveChanges() {}
bool TMainForm::QueryClose() { return true; }
