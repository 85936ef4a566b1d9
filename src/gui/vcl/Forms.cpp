#include "Forms.h"

#include "Background.h"
#include "ErrorDisplay.h"

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>
#include <vector>

namespace {
// In the order of their creation.
std::vector<TForm*>& FormsAlive()
{
    static std::vector<TForm*> forms;
    return forms;
}
} // namespace

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
    FormsAlive().push_back(this);
}

TForm::~TForm()
{
    std::erase(FormsAlive(), this);
}

TForm* TForm::MainForm()
{
    return FormsAlive().empty() ? nullptr : FormsAlive().front();
}

QWidget* DialogParent()
{
    // Right after a dialog closes Qt has no active window yet: a box parented
    // to "the active window" then had none and stood in the middle of the screen.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return TForm::MainForm();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    outerSize_ = QSize(width, height);
    move(left, top);
    resize(width, height);
}

void TForm::FitOuterSize()
{
    // The layout gives the outer size; Qt sizes the inside. Take off the
    // frame once the window system has put one around the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (outerSize_.isValid() && (frame.width() > 0 || frame.height() > 0))
        resize(outerSize_ - frame);
    outerSize_ = QSize();
}

bool TForm::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    if (outerSize_.isValid() && (event->type() == QEvent::Show || event->type() == QEvent::Move) &&
        frameGeometry().size() != geometry().size())
        FitOuterSize();
    return result;
}

void TForm::closeEvent(QCloseEvent* event)
{
    // A close question that fails keeps the window open: nothing is lost unasked.
    bool mayClose = !OnCloseQuery;
    if (OnCloseQuery)
        ErrorDisplay::HandleEvent([&] { mayClose = OnCloseQuery(); });
    if (mayClose) {
        // Work in the background ends with its window, before the program does.
        StopBackgroundWork(*this);
        event->accept();
    }
    else
        event->ignore();
}
