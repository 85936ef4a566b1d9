// Start-up: the main window, then the message loop until it closes.
#include "Application.h"
#include "U_io.h"

int main(int argc, char** argv)
{
    TApplication Application(argc, argv);
    TF_Vexaro F_Vexaro;
    F_Vexaro.show();
    return Application.Run();
}
