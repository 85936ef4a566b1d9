// The window "Zwei Texte, ein Block": two texts coded with the same One Time Pad
// give each other away. It shows the verdict, both plain texts found one above the
// other, letter by letter, with the distance of their letters between them, the pad
// found and why; a guessed word is listed at the places where it fits and, once
// chosen, fixed there while the rest is found again. "&Beispiel" codes two built-in
// texts with one fresh pad; "Übernehmen" takes the pad over for the coded pane.
#pragma once

#include "Analyse.h"
#include "Background.h"
#include "DialogScript.h"

#include <QDialog>
#include <chrono>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The two built-in German texts of "Beispiel", UTF-8.
extern const char* const BeispielText1;
extern const char* const BeispielText2;

class TF_ZweiTexte : public QDialog {
    Q_OBJECT
public:
    // code1 is the coded pane (Fenstertext: it is the main window's text, which
    // "Übernehmen" decodes), code2 the second coded text; paar what was found.
    TF_ZweiTexte(std::string code1, std::string code2, Analyse::Paar paar, bool fenstertext, QWidget* parent);

    // Shows the window modally: mrOk for "Übernehmen", mrCancel for "Schließen" (and Esc).
    TModalResult Zeigen();
    TDialogShown Beschreibung() const;
    const Analyse::Paar& Gefunden() const { return paar_; }
    // How long a search in the window runs before its progress dialog shows.
    static inline std::chrono::milliseconds Fortschritt_nach = StandardShowAfter;

    // The verdict and the reasons, for the window and the dialog script.
    static QString Urteil(const Analyse::Paar& paar, bool mitText);
    static QString Begruendung(const Analyse::Paar& paar);
    // Both texts and their distance, aligned letter by letter, in rows of this many columns.
    static QString Nebeneinander(const Analyse::Paar& paar, int spalten);

    QLabel* L_Urteil = nullptr;
    QPlainTextEdit* M_Texte = nullptr;
    QLineEdit* E_Block = nullptr;
    QLabel* L_Hinweis = nullptr;
    QLabel* L_Begruendung = nullptr;
    QLineEdit* E_Wort = nullptr;
    QListWidget* LB_Stellen = nullptr;
    QPushButton* B_Festlegen = nullptr;
    QPushButton* B_Aufheben = nullptr;
    QLabel* L_Festgelegt = nullptr;
    QPushButton* B_Beispiel = nullptr;
    QPushButton* B_Uebernehmen = nullptr;
    QPushButton* B_Schliessen = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Anzeigen();
    void Stellen_zeigen();
    void Festlegen();
    void Aufheben();
    void Beispiel();
    // Finds the texts on a worker thread and shows them; false (and nothing
    // changed) when it was cancelled.
    bool Neu_suchen(const std::string& code1, const std::string& code2, const std::vector<Analyse::Festlegung>& fest,
                    bool fenstertext);

    std::string code1_, code2_;
    Analyse::Paar paar_;
    bool fenstertext_;
    bool sucht_ = false;
    std::vector<Analyse::Festlegung> festgelegt_;
    std::vector<Analyse::Wortstelle> stellen_;
};
