/*
 * Wraps the Qt application object and runs its event loop.
 */
#include "Application.h"

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv) {}

TApplication::~TApplication() = default;

int TApplication::Run()
{
    return QApplication::exec();
}
