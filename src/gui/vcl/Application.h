// The application object: Qt's application and its message loop.
#pragma once

#include <QApplication>

class TApplication {
public:
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Runs the message loop until the main window closes; returns the exit code.
    int Run();

    // Readies the process at start-up: a save beyond the file-size limit
    // then fails with an error the user sees instead of ending the program.
    static void PrepareProcess();

private:
    QApplication app_;
};
