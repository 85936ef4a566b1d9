/*
 * Prepares the process around a QApplication, then runs its event loop; argc must outlive the
 * object, as QApplication keeps the reference.
 */
#include "Application.h"

#include "OsFile.h"

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv)
{
    PrepareProcess();
}

void TApplication::PrepareProcess()
{
    OsFile::IgnoreFileSizeSignal();
}

TApplication::~TApplication() = default;

int TApplication::Run()
{
    return QApplication::exec();
}
