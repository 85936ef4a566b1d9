/*
 * Runs the event loop, shows exceptions from handlers as error boxes, and gives forms and controls
 * their pixel layout. HandleEvent stands between Qt and the handlers: it catches what they throw
 * and passes the text to ShowException. A form keeps the wanted outer size in outerSize_ until its
 * frame is known; then FitOuterSize corrects the inside and forgets it.
 */
#include "Forms.h"

#include "OsFile.h"
#include "SysUtils.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <new>

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv)
{
    PrepareProcess();
}

void TApplication::PrepareProcess()
{
    // With the signal ignored, a write beyond the file size limit fails with an error code that
    // can be reported, instead of ending the process.
    OsFile::IgnoreFileSizeSignal();
}

TApplication::~TApplication() = default;

int TApplication::Run()
{
    return QApplication::exec();
}

void TApplication::HandleEvent(const std::function<void()>& handler)
{
    // The handler for bad_alloc must stay before the one for std::exception, its base class, or
    // its text would never be shown.
    try {
        handler();
    } catch (const Exception& e) {
        ShowException(QString::fromStdString(e.Message));
    } catch (const std::bad_alloc&) {
        ShowException(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

QString TApplication::WithPeriod(const QString& message)
{
    // The test compares character codes: letters, digits and "]" get a period, while "." itself
    // and lower codes such as "!" and ")" do not.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

// "/usr/bin/MYTOOL.bin" gives "Mytool": the name ends at its first dot, and the first letter stays
// as it is. Without a slash, lastIndexOf gives -1 and the whole text is taken.
QString TApplication::TitleFromExeName(const QString& executablePath)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString TApplication::Title()
{
    return TitleFromExeName(QCoreApplication::applicationFilePath());
}

void TApplication::ShowException(const QString& message)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, Title(), WithPeriod(message), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---- TForm -------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    setCentralWidget(client_);
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // The size includes a frame that may not exist yet, so it is kept here for FitOuterSize and
    // applied to the inside for now.
    outerSize_ = QSize(width, height);
    move(left, top);
    resize(width, height);
}

void TForm::FitOuterSize()
{
    // The layout gives the outer size; Qt sizes the inside. Take off the
    // frame once the window system has put one around the window.
    const QSize frame = frameGeometry().size() - geometry().size();
    // For a wanted 400 x 300 and a frame that adds 2 x 30, the inside becomes 398 x 270.
    if (outerSize_.isValid() && (frame.width() > 0 || frame.height() > 0))
        resize(outerSize_ - frame);
    // Invalid again, so that later moves do not undo a size the user has chosen.
    outerSize_ = QSize();
}

bool TForm::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    // The frame may come only after the show event, so moves are watched too, until the outer and
    // inner sizes differ.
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
        TApplication::HandleEvent([&] { mayClose = OnCloseQuery(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void ApplyFormProperties(TForm& form, const char* name, int left, int top, int width, int height, const char* caption,
                         const TFontDesc& font)
{
    form.setObjectName(QString::fromUtf8(name));
    form.setWindowTitle(QString::fromUtf8(caption));
    SetFont(&form, font);
    form.SetBounds(left, top, width, height);
}

void PlaceControl(QWidget* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(left, top, width, height);
}

void SetFont(QWidget* control, const TFontDesc& desc)
{
    QFont font(QString::fromUtf8(desc.Name));
    // A size in pixels fits the pixel bounds of the controls; one in points would vary with the
    // screen's resolution.
    font.setPixelSize(desc.PixelHeight);
    control->setFont(font);
}
