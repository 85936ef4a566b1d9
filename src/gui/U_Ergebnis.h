// The window "Ergebnis": what breaking a coded text found, with the verdict
// as its first line, the cipher, the key, the plain text and the evidence,
// and the buttons "Übernehmen" (only for a broken text) and "Schließen".
#pragma once

#include "Analyse.h"
#include "DialogScript.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class TMemo;
class QPushButton;

// The verdict, the first line of the window.
QString Urteil(const Analyse::Ergebnis& ergebnis);
// The evidence behind it, or the reason nothing was broken, in a sentence or two.
QString Begruendung(const Analyse::Ergebnis& ergebnis);
// The note beside a key that other keys would serve as well: a keyword's
// alphabet, a transposition's order of columns.
extern const QString SchluesselHinweis;
extern const QString SpaltenHinweis;

class TF_Ergebnis : public QDialog {
    Q_OBJECT
public:
    // The result must outlive the window.
    TF_Ergebnis(const Analyse::Ergebnis& ergebnis, QWidget* parent);

    // Shows the window modally: mrOk for "Übernehmen", mrCancel for "Schließen" (and Esc).
    // "Übernehmen" runs uebernehmen first: the window closes only once the
    // result is taken over (it returns true); when it fails (its error shown
    // over the window) or is declined, the window stays open with the result.
    TModalResult Zeigen(std::function<bool()> uebernehmen = {});
    // What the window shows, for the dialog script: title, a line per field, buttons.
    TDialogShown Beschreibung() const;

    QLabel* L_Urteil = nullptr;
    QLineEdit* E_Verfahren = nullptr;
    QLineEdit* E_Schluessel = nullptr;
    QLabel* L_Hinweis = nullptr;
    TMemo* M_Klartext = nullptr;  // read-only
    QLabel* L_Begruendung = nullptr;
    QPushButton* B_Uebernehmen = nullptr;  // nullptr unless the text was broken
    QPushButton* B_Schliessen = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    std::function<bool()> uebernehmen_;
    const std::string* klartext_ = nullptr;  // the result's plain text
    bool klartextGeladen_ = false;           // into the pane, once the window showed
};
