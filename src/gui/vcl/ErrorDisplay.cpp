/*
 * Runs event handlers and turns what they throw into a modal message. HandleEvent picks the text;
 * ShowException adds title and period, then offers the result to the dialog script. Only if the
 * script declines does a real box open.
 */
#include "ErrorDisplay.h"

#include "DialogScript.h"
#include "Forms.h"
#include "SysUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <new>

namespace ErrorDisplay {

void HandleEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& e) {
        ShowException(QString::fromStdString(e.Message));
    } catch (const std::bad_alloc&) {
        // Must precede std::exception, its base class, or the library's own what() text would
        // show.
        ShowException(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

QString WithPeriod(const QString& message)
{
    // "Disk full" gains a period; "Done!" stays, since "!" (33) is below "." (46).
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString TitleFromExeName(const QString& executablePath)
{
    // The base name ends before the first "." of the file's own name.
    QString name = QFileInfo(executablePath).baseName();
    // "NOTES.v2.exe" has the base name "NOTES" and gives "Notes".
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Title()
{
    return TitleFromExeName(QCoreApplication::applicationFilePath());
}

void ShowException(const QString& message)
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Error;
    shown.Title = Title();
    shown.Text = WithPeriod(message);
    shown.Type = TMsgDlgType::mtError;
    shown.Buttons = mbOK;
    if (DialogScript::Take(shown))
        return;

    QMessageBox box(QMessageBox::Critical, shown.Title, shown.Text, QMessageBox::Ok, DialogParent());
    // Otherwise Qt guesses the format and may render tags in a message.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace ErrorDisplay
