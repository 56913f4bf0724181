#include "app/Application.h"
#include "app/Windows.h"
#include "mainwin/Main.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    CreateWindows();
    MainForm->show();
    app.exec();
    DestroyWindows();
    return 0;
}
