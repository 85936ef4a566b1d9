// Modal messages, the one-line input prompt and the common file dialogs.
// While a test has armed the dialog script (DialogScript.h), each of them
// takes the scripted answer instead of showing itself.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// A modal message with the type's icon and title ("Warning", "Error",
// "Information", "Confirm") and the given buttons (a combination of
// TMsgDlgBtn). The first of Yes, OK is the default button; Esc and the close
// box give No or Cancel where present, else OK.
TModalResult MessageDlg(const QString& message, TMsgDlgType type, unsigned buttons);

// The one-line input prompt: title, prompt text (wrapped) and a field holding
// value, wholly selected, at most 255 characters; "OK" and "Cancel". Only OK
// returns true and hands the field's text back in value.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

// The common file dialogs. FileName holds the initial name (a pattern such as
// "*.kla" puts it into the name field) and, after a confirmed use, the chosen
// file's full path; FilterIndex (from 1) the file type offered and chosen.
// Filter lists pairs "description|pattern|description|pattern...".
// A confirmed dialog makes the chosen file's folder the current directory.
// Options of a file dialog (a combination).
enum TOpenOption : unsigned {
    // The current directory stays as it was (otherwise a confirmed dialog
    // moves it to the chosen file's folder).
    ofNoChangeDir = 1,
};

class TFileDialog : public QObject {
public:
    enum class Kind { Open, Save };

    QString DefaultExt;
    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString Title;         // empty: the standard title ("Open", "Save As")
    unsigned Options = 0;  // TOpenOption

    bool Execute();

    // "Klartext|*.kla|(Alle Dateien)|*.*" -> {"Klartext (*.kla)", "(Alle Dateien) (*)"};
    // "*.*" stands for every file, also one without a dot in its name.
    static QStringList NameFilters(const QString& filter);

protected:
    TFileDialog(Kind kind, const QString& name, QObject* owner);

private:
    // What a confirmed dialog leaves behind: the chosen file and type.
    void Confirmed(const QString& path, int filterIndex);
    Kind kind_;
};

class TOpenDialog : public TFileDialog {
public:
    TOpenDialog(const QString& name, QObject* owner) : TFileDialog(Kind::Open, name, owner) {}
};

// Asks before it replaces an existing file; No returns to the dialog.
class TSaveDialog : public TFileDialog {
public:
    TSaveDialog(const QString& name, QObject* owner) : TFileDialog(Kind::Save, name, owner) {}
};
