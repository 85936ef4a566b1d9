#include "StdCtrls.h"

#include "Cp1252.h"
#include "Forms.h"
#include "Streams.h"
#include "SysUtils.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

namespace {

// Text entering the pane from the keyboard or the clipboard: line breaks of
// any kind become paragraph breaks, a 0 character ends it (as it ends a file),
// and characters that Windows-1252 cannot hold become "?".
QString ForPane(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return Cp1252::Sanitize(text);
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            RaiseChange();
    });
}

void TMemo::RaiseChange()
{
    if (OnChange)
        TApplication::HandleEvent(OnChange);
}

std::string TMemo::Text() const
{
    // toRawText keeps no-break spaces, which toPlainText would turn into blanks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string bytes = Cp1252::Encode(text);

    std::string result;
    result.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

void TMemo::Clear()
{
    loading_ = true;
    clear();
    loading_ = false;
}

std::string TMemo::UniformLineBreaks(std::string_view bytes, std::size_t& lengthWithCrLf)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            text += '\n';
            ++breaks;
        } else if (c == '\n') {
            text += '\n';
            ++breaks;
        } else {
            text += c;
        }
    }
    lengthWithCrLf = text.size() + breaks;
    return text;
}

void TMemo::LoadFromBytes(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);

    std::size_t length = 0;
    const std::string text = UniformLineBreaks(bytes, length);
    if (length > Capacity)
        throw EInvalidOperation("Text exceeds memo capacity");

    const QString newText = Cp1252::Decode(text);
    QString shown = document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const bool differs = newText != shown;

    loading_ = true;
    setPlainText(newText);
    loading_ = false;
    if (differs)
        RaiseChange();
}

void TMemo::LoadFromFile(const QString& fileName)
{
    LoadFromBytes(ReadFileUpToNul(fileName, Capacity));
}

void TMemo::SaveToFile(const QString& fileName) const
{
    SaveFileReplacing(fileName, Text());
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    // Shift+Return would insert a line separator: a Return is a line break, whatever the modifiers.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !isReturn) {
        const QString safe = Cp1252::Sanitize(text);
        if (safe != text) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), safe, event->isAutoRepeat(),
                               ushort(event->count()));
            QPlainTextEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString safe = Cp1252::Sanitize(event->commitString());
    if (safe != event->commitString()) {
        QInputMethodEvent replaced(event->preeditString(), event->attributes());
        replaced.setCommitString(safe, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&replaced);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        insertPlainText(ForPane(source->text()));
}
