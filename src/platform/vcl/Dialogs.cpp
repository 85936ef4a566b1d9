/*
 * Shows message boxes, a one-line text prompt and file dialogs with Qt widgets, using DialogParent
 * to find the window they belong to. Each call blocks until the user answers; the caller's value,
 * FileName and FilterIndex change only after acceptance. TFileDialog translates its filter string
 * into Qt's name filters before the dialog runs, and the chosen filter back into an index
 * afterwards. Acceptance of a file also moves the current directory of the process, on which
 * relative paths depend.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Qt's own file dialog would take a pattern such as the offered "*.kla" for
// a file's name; like the platform's common dialog, it lists the files that
// match it instead and stays open.
class TPatternAwareFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Returning without the base call keeps the dialog open, its list now narrowed to the typed
    // pattern. Cancelling passes straight through.
    void done(int result) override
    {
        if (result == QDialog::Accepted && ListsPattern())
            return;
        QFileDialog::done(result);
    }

private:
    // A pattern typed as the name makes the list show the files that match it.
    bool ListsPattern()
    {
        const QStringList chosen = selectedFiles();
        // An existing file wins over the pattern, since "*" and "?" are legal characters in a
        // POSIX file name.
        const bool namesAFile = !chosen.isEmpty() && QFileInfo::exists(chosen.constFirst());
        // The field and the model are parts of Qt's own widget dialog. If either is missing, as it
        // can be with a native dialog, no pattern is recognised and acceptance goes on as usual.
        const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text().trimmed() : QString();
        auto* model = findChild<QFileSystemModel*>();
        if (!namesAFile && model && (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?')))) {
            // Several patterns may be typed at once: "*.kla;*.txt" becomes two filters.
            model->setNameFilters(typed.split(QLatin1Char(';'), Qt::SkipEmptyParts));
            return true;
        }
        return false;
    }
};

// The modal widget comes first, so that a message raised from within a dialog belongs to that
// dialog and not to the window it blocks. With no active window the result is null, and the new
// dialog has no parent.
QWidget* DialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

// The Choices table serves both ways: it turns the button flags into Qt's standard buttons, and
// the clicked button back into a result. A new button needs only a row there, unless it should
// also answer Enter or Escape.
TModalResult MessageDlg(const QString& message, TMsgDlgType type, unsigned buttons)
{
    QMessageBox box(DialogParent());
    switch (type) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warning"));
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirm"));
        break;
    }
    box.setText(message);
    // Otherwise Qt guesses the format, and a message that contains something like a tag could be
    // shown as rich text.
    box.setTextFormat(Qt::PlainText);

    struct Choice {
        TMsgDlgBtn Button;
        QMessageBox::StandardButton Standard;
        TModalResult Result;
    };
    static constexpr Choice Choices[] = {
        {mbYes, QMessageBox::Yes, TModalResult::mrYes},
        {mbNo, QMessageBox::No, TModalResult::mrNo},
        {mbOK, QMessageBox::Ok, TModalResult::mrOk},
        {mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
    };
    QMessageBox::StandardButtons standard;
    for (const Choice& c : Choices)
        if (buttons & c.Button)
            standard |= c.Standard;
    box.setStandardButtons(standard);
    box.setDefaultButton((buttons & mbYes) ? QMessageBox::Yes : QMessageBox::Ok);
    // Escape or closing the box counts as Cancel if offered, else as No, else as OK: with mbYes
    // and mbNo it gives mrNo.
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    if (buttons & mbCancel)
        escape = QMessageBox::Cancel;
    else if (buttons & mbNo)
        escape = QMessageBox::No;
    box.setEscapeButton(escape);

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton answer = clicked ? box.standardButton(clicked) : escape;
    for (const Choice& c : Choices)
        if (c.Standard == answer)
            return c.Result;
    return TModalResult::mrNone;
}

// The text in value is offered first and replaced only after OK. An empty answer also returns
// true, so callers must check for it themselves.
bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // QInputDialog has no setters for wrapping or a length limit, so its child widgets are
    // adjusted directly, after the calls above have set them up.
    if (QLabel* label = dialog.findChild<QLabel*>())
        label->setWordWrap(true);
    if (QLineEdit* field = dialog.findChild<QLineEdit*>()) {
        // This also cuts a longer offered text to 255 characters.
        field->setMaxLength(255);
        field->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

TFileDialog::TFileDialog(Kind kind, const QString& name, QObject* owner) : QObject(owner), kind_(kind)
{
    setObjectName(name);
}

// Descriptions and patterns alternate: "Text|*.txt;*.kla|All|*.*" gives "Text (*.txt *.kla)" and
// "All (*)". A last description without a pattern is dropped.
QStringList TFileDialog::NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // For Qt "*.*" demands a dot in the name, which would hide files without an extension.
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

bool TFileDialog::Execute()
{
    TPatternAwareFileDialog dialog(DialogParent());
    dialog.setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open dialog takes the name of a file that does not exist: the failure
    // comes when the file is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setSizeGripEnabled(true);

    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; a value outside the list leaves the dialog's own choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    dialog.setDefaultSuffix(DefaultExt);

    const QFileInfo offered(FileName);
    // A FileName with a slash opens its folder, a bare name the current directory; only the last
    // part goes into the name field.
    dialog.setDirectory(FileName.contains(QLatin1Char('/')) ? offered.absolutePath() : QDir::currentPath());
    dialog.selectFile(offered.fileName());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;

    FileName = dialog.selectedFiles().constFirst();
    const QString chosenType = dialog.selectedNameFilter();
    qsizetype chosenFilter = filters.indexOf(chosenType);
    // With the patterns hidden, Qt's own dialog names the chosen type by its
    // description alone ("Klartext" for "Klartext (*.kla)").
    for (qsizetype i = 0; chosenFilter < 0 && i < filters.size(); ++i)
        if (filters[i].startsWith(chosenType + QStringLiteral(" (")))
            chosenFilter = i;
    // Without a match FilterIndex keeps its old value.
    if (chosenFilter >= 0)
        FilterIndex = int(chosenFilter) + 1;
    // The dialog leaves the current directory in the chosen file's folder;
    // the exchange files follow it.
    QDir::setCurrent(QFileInfo(FileName).absolutePath());
    return true;
}
