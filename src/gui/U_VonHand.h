// The window "Von Hand": the learner breaks the coded text with the program's
// help, one page for each cipher that can be broken, and sees the plain text
// that the key as it stands gives. "Tipp" gives one step at a time, from what
// "Brechen" finds on the worker while the learner works; "Übernehmen" decodes
// the coded pane with the key of the page, as "Übernehmen" of "Ergebnis" does.
#pragma once

#include "Analyse.h"
#include "DialogScript.h"
#include "VonHand.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TBackgroundJob;
class TMemo;
class TVonHandSeite;
class TSeiteCaesar;
class TSeiteSchluesselwort;
class TSeiteVigenere;
class TSeiteVertauschung;

// What all pages work on: the coded text's start, and the language to compare with.
struct TVonHandDaten {
    Analyse::VonHand::Arbeitstext Text;
    Analyse::Sprache Sprache = Analyse::Sprache::Deutsch;
};

class TF_VonHand : public QDialog {
    Q_OBJECT
public:
    // The break whose findings give the hints, run on the worker.
    using TBrechen = std::function<Analyse::Ergebnis(const std::string& Codetext, const Analyse::Steuerung& steuerung,
                                                     bool& Abgebrochen)>;
    // Decodes the coded pane with a cipher and key (Verfahren, Schluessel) as
    // "Übernehmen" does; false when it did not (the discard question answered
    // No). An error it throws is shown, and the window stays open.
    using TUebernehmen = std::function<bool(const Analyse::Ergebnis& schluessel)>;

    TF_VonHand(const std::string& codetext, TBrechen brechen, TUebernehmen uebernehmen, QWidget* parent);
    ~TF_VonHand() override;

    // Shows the window modally until "Schließen" (Esc) or a successful "Übernehmen".
    TModalResult Zeigen();
    // What the window shows, for the dialog script: the page, its key, the hint, the plain text's start.
    TDialogShown Beschreibung() const;

    // The page shown, and its key as the cipher's "Decodieren" prompt takes it, when it holds a whole one.
    TVonHandSeite* Seite() const;
    std::optional<std::string> Schluessel() const;
    // Whether what "Brechen" found has come.
    bool Tipps_bereit() const { return befund_.has_value(); }

    QRadioButton* RB_Deutsch = nullptr;
    QRadioButton* RB_Englisch = nullptr;
    QTabWidget* TC_Seiten = nullptr;
    TSeiteCaesar* Caesar = nullptr;
    TSeiteSchluesselwort* Schluesselwort = nullptr;
    TSeiteVigenere* Vigenere = nullptr;
    TSeiteVertauschung* Vertauschung = nullptr;
    QLabel* L_Tipp = nullptr;
    QLabel* L_Auszug = nullptr;  // says so when the pages work on the text's start only
    TMemo* M_Klartext = nullptr;
    QPushButton* B_Tipp = nullptr;
    QPushButton* B_Uebernehmen = nullptr;
    QPushButton* B_Schliessen = nullptr;

private:
    void Seite_gezeigt();
    void Aktualisieren();
    void Tipp_geben();
    void Befund_da(std::exception_ptr fehler);
    void Tipp_zeigen(const QString& satz);
    bool Uebernehmen_versuchen();

    TVonHandDaten daten_;
    TUebernehmen uebernehmen_;
    std::optional<Analyse::VonHand::Befund> befund_;
    Analyse::VonHand::Befund gefunden_;  // written by the worker, read once it is done
    QString fehler_;
    bool tipp_erbeten_ = false;
    bool uebernommen_ = false;
    std::unique_ptr<TBackgroundJob> brechen_;
};
