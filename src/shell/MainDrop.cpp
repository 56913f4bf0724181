/*
 * Marks any event it is given as not handled.
 */
#include "mainwin/Main.h"

void TMainForm::MyHandle(QEvent*, bool& handled) { handled = false; }
