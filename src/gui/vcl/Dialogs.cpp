#include "Dialogs.h"

#include "DialogScript.h"
#include "Forms.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Qt's own file dialog would take a pattern such as the offered "*.kla" for
// a file's name; like the platform's common dialog, it lists the files that
// match it instead and stays open.
class TPatternAwareFileDialog : public QFileDialog {
public:
    explicit TPatternAwareFileDialog(QWidget* parent) : QFileDialog(parent)
    {
        // Qt's own dialog on every desktop: a desktop's dialog (GTK's on GNOME,
        // Xfce, MATE, Cinnamon) has no name field for a pattern and cannot take
        // the name of a missing file.
        setOption(QFileDialog::DontUseNativeDialog);
        // Only the name field, a private child of Qt's dialog, shows what was typed.
        nameField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!nameField_)
            qWarning("Qt's file dialog has no name field \"fileNameEdit\" (another Qt version?): "
                     "a pattern typed as the file's name is taken for a name");
    }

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
        const bool namesAFile = !chosen.isEmpty() && QFileInfo::exists(chosen.constFirst());
        const QString typed = nameField_ ? nameField_->text().trimmed() : QString();
        auto* model = findChild<QFileSystemModel*>();
        if (!namesAFile && model && (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?')))) {
            model->setNameFilters(typed.split(QLatin1Char(';'), Qt::SkipEmptyParts));
            return true;
        }
        return false;
    }

    const QLineEdit* nameField_;
};

constexpr int MaxInputLength = 255;

// The one-line prompt, laid out as Qt's own input dialog: the prompt text
// (wrapped) over the field, and OK (the default button: Enter) and Cancel
// below. Esc and the close box cancel.
class TInputQueryDialog : public QDialog {
public:
    TInputQueryDialog(const QString& caption, const QString& prompt, const QString& value, QWidget* parent)
        : QDialog(parent), field_(new QLineEdit(value, this))
    {
        setWindowTitle(caption);
        auto* label = new QLabel(prompt, this);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        label->setBuddy(field_);
        field_->setMaxLength(MaxInputLength);
        field_->selectAll();
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        layout->addWidget(label);
        layout->addWidget(field_);
        layout->addWidget(buttons);
        field_->setFocus();
    }

    QString Value() const { return field_->text(); }

private:
    QLineEdit* field_;
};

struct TMsgDlgLook {
    TMsgDlgType Type;
    QMessageBox::Icon Icon;
    const char* Title;
};

constexpr TMsgDlgLook Looks[] = {
    {TMsgDlgType::mtWarning, QMessageBox::Warning, "Warning"},
    {TMsgDlgType::mtError, QMessageBox::Critical, "Error"},
    {TMsgDlgType::mtInformation, QMessageBox::Information, "Information"},
    {TMsgDlgType::mtConfirmation, QMessageBox::Question, "Confirm"},
};

const TMsgDlgLook& LookOf(TMsgDlgType type)
{
    for (const TMsgDlgLook& look : Looks)
        if (look.Type == type)
            return look;
    return Looks[0];
}

} // namespace

TModalResult MessageDlg(const QString& message, TMsgDlgType type, unsigned buttons)
{
    const TMsgDlgLook& look = LookOf(type);
    TDialogShown shown;
    shown.Kind = TDialogKind::Message;
    shown.Title = QString::fromLatin1(look.Title);
    shown.Text = message;
    shown.Type = type;
    shown.Buttons = buttons;
    if (const auto answer = DialogScript::Take(shown))
        return answer->Result;

    QMessageBox box(DialogParent());
    box.setIcon(look.Icon);
    box.setWindowTitle(shown.Title);
    box.setText(message);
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

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Prompt;
    shown.Title = caption;
    shown.Text = prompt;
    shown.Value = value;
    if (const auto answer = DialogScript::Take(shown)) {
        if (answer->Result != TModalResult::mrOk)
            return false;
        value = answer->Value.left(MaxInputLength);  // as much as the field takes
        return true;
    }

    TInputQueryDialog dialog(caption, prompt, value, DialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Value();
    return true;
}

TFileDialog::TFileDialog(Kind kind, const QString& name, QObject* owner) : QObject(owner), kind_(kind)
{
    setObjectName(name);
}

QStringList TFileDialog::NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

bool TFileDialog::Execute()
{
    const QFileInfo offered(FileName);
    const QString folder = FileName.contains(QLatin1Char('/')) ? offered.absolutePath() : QDir::currentPath();
    TDialogShown shown;
    shown.Kind = kind_ == Kind::Open ? TDialogKind::OpenFile : TDialogKind::SaveFile;
    shown.Title = !Title.isEmpty() ? Title : kind_ == Kind::Open ? QStringLiteral("Open") : QStringLiteral("Save As");
    shown.Value = FileName;
    shown.Name = objectName();
    shown.Folder = folder;
    shown.Filter = Filter;
    shown.FilterIndex = FilterIndex;
    shown.DefaultExt = DefaultExt;
    if (const auto answer = DialogScript::Take(shown)) {
        if (answer->Result != TModalResult::mrOk)
            return false;
        Confirmed(QDir::cleanPath(QDir(folder).absoluteFilePath(answer->Value)), FilterIndex);
        return true;
    }

    TPatternAwareFileDialog dialog(DialogParent());
    dialog.setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open dialog takes the name of a file that does not exist: the failure
    // comes when the file is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setSizeGripEnabled(true);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);

    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    dialog.setDefaultSuffix(DefaultExt);

    dialog.setDirectory(folder);
    dialog.selectFile(offered.fileName());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;

    const QString chosenType = dialog.selectedNameFilter();
    qsizetype chosenFilter = filters.indexOf(chosenType);
    // With the patterns hidden, Qt's own dialog names the chosen type by its
    // description alone ("Klartext" for "Klartext (*.kla)").
    for (qsizetype i = 0; chosenFilter < 0 && i < filters.size(); ++i)
        if (filters[i].startsWith(chosenType + QStringLiteral(" (")))
            chosenFilter = i;
    Confirmed(dialog.selectedFiles().constFirst(), chosenFilter >= 0 ? int(chosenFilter) + 1 : FilterIndex);
    return true;
}

void TFileDialog::Confirmed(const QString& path, int filterIndex)
{
    FileName = path;
    FilterIndex = filterIndex;
    // The dialog leaves the current directory in the chosen file's folder;
    // the exchange files follow it.
    if (!(Options & ofNoChangeDir))
        QDir::setCurrent(QFileInfo(FileName).absolutePath());
}
