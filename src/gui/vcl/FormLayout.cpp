/*
 * Applies layout table values, all text in UTF-8, to the widgets that LoadLayout creates.
 */
#include "FormLayout.h"

#include <QDir>
#include <QIcon>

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
    // Pixels, not points, keep the text in proportion to the pixel-based control bounds at any
    // screen resolution setting.
    font.setPixelSize(desc.PixelHeight);
    control->setFont(font);
}

void SetIcon(QWidget* window, const char* folder)
{
    const QDir dir(QString::fromUtf8(folder));
    QIcon icon;
    // Each file adds one more size to the same icon; a missing or empty folder leaves it null.
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name))
        icon.addFile(dir.filePath(file));
    window->setWindowIcon(icon);
}
