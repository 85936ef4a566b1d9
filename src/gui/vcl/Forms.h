// The base of every form: a main window whose controls sit at fixed positions
// in the client area below the menu bar.
#pragma once

#include <QMainWindow>
#include <functional>

class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // The application's main form: the earliest created of the forms alive.
    static TForm* MainForm();

    // The outer size (frame and title bar included) and position of the window.
    void SetBounds(int left, int top, int width, int height);
    QWidget* ClientArea() const { return client_; }
    void Close() { close(); }

    // Asked before the window closes; false keeps it open.
    std::function<bool()> OnCloseQuery;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitOuterSize();
    QWidget* client_;
    QSize outerSize_;
};

// The window a message box or dialog is to stand over: the active modal
// dialog if there is one, else the main form (nullptr only before any form).
QWidget* DialogParent();
