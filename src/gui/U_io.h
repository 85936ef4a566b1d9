// The main window: the plain-text and coded-text panes, the menus, the file
// commands and the cipher commands.
#pragma once

#include "FormLayout.h"

#include "Analyse.h"
#include "Austauschweg.h"
#include "Background.h"
#include "Codealgo.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TF_Vexaro;
// The window's layout, described in U_io_Layout.cpp.
const TFormLayout<TF_Vexaro>& F_Vexaro_Layout();

class TF_Vexaro : public TForm {
    Q_OBJECT
public:
    explicit TF_Vexaro(QWidget* parent = nullptr);

    TMainMenu* Menu_Main = nullptr;
    TMenuItem* MI_Datei = nullptr;
    TMenuItem* MI_Klar_neu = nullptr;
    TMenuItem* MI_Code_Neu = nullptr;
    TMenuItem* MI_Strich1 = nullptr;
    TMenuItem* MI_Klar_Oeffnen = nullptr;
    TMenuItem* MI_Code_Oeffnen = nullptr;
    TMenuItem* MI_Strich2 = nullptr;
    TMenuItem* MI_Klar_Speichern = nullptr;
    TMenuItem* MI_Code_Speichern = nullptr;
    TMenuItem* MI_Strich3 = nullptr;
    TMenuItem* MI_Beenden = nullptr;
    TMenuItem* MI_Codieren = nullptr;
    TMenuItem* MI_Codieren_Caesar = nullptr;
    TMenuItem* MI_Codieren_Vigenere = nullptr;
    TMenuItem* MI_Codieren_Schluessel = nullptr;
    TMenuItem* MI_Codieren_Vertauschung = nullptr;
    TMenuItem* MI_Codieren_OneTimePad = nullptr;
    TMenuItem* MI_Decodieren = nullptr;
    TMenuItem* MI_Decodieren_Caesar = nullptr;
    TMenuItem* MI_Decodieren_Schluessel = nullptr;
    TMenuItem* MI_Decodieren_Vertauschung = nullptr;
    TMenuItem* MI_Decodieren_Vigenere = nullptr;
    TMenuItem* MI_Decodieren_OneTimePad = nullptr;
    TMenuItem* MI_Analyse = nullptr;
    TMenuItem* MI_Analyse_Haeufigkeiten = nullptr;
    TMenuItem* MI_Analyse_Brechen = nullptr;
    TMenuItem* MI_Fragezeichen = nullptr;
    TMenuItem* MI_About = nullptr;
    TLabel* L_Klartext = nullptr;
    TLabel* L_Codetext = nullptr;
    TMemo* M_Klartext = nullptr;
    TMemo* M_Codetext = nullptr;
    TOpenDialog* OD_Klartext = nullptr;
    TOpenDialog* OD_Codetext = nullptr;
    TSaveDialog* SD_Klartext = nullptr;
    TSaveDialog* SD_Codetext = nullptr;
    TSaveDialog* SD_OneTimePad = nullptr;
    TOpenDialog* OD_OneTimePad = nullptr;

    bool IsKlarGeaendert() const { return Klar_geaendert; }
    bool IsCodeGeaendert() const { return Code_geaendert; }

    // How long this window's writing or using the exchange files waits while
    // another Vexaro in the same folder uses them.
    std::chrono::milliseconds Austausch_Wartezeit = TAustauschSperre::StandardWait;

    // The defaults that the prompts offer each time they open.
    static constexpr int Standard_Verschiebung = 3;
    static constexpr const char* Standard_Schluesselwort = "Geheimsprachen";

    // The break behind "Analyse" → "Brechen", run on a worker thread on a copy
    // of the coded text: the analysis core's, unless a test puts another here.
    using TBrechen = std::function<Analyse::Ergebnis(const std::string& Codetext, const Analyse::Steuerung& steuerung,
                                                     bool& Abgebrochen)>;
    TBrechen Brechen_Routine = Standard_Brechen;
    // How long a break runs before its progress dialog shows.
    static inline std::chrono::milliseconds Fortschritt_nach = StandardShowAfter;
    static Analyse::Ergebnis Standard_Brechen(const std::string& Codetext, const Analyse::Steuerung& steuerung,
                                              bool& Abgebrochen);

private:
    friend const TFormLayout<TF_Vexaro>& F_Vexaro_Layout();

    // Event handlers, connected by the layout.
    void FormCreate();
    bool FormCloseQuery();
    void M_KlartextChange();
    void M_CodetextChange();
    void MI_Klar_neuClick();
    void MI_Code_NeuClick();
    void MI_Klar_OeffnenClick();
    void MI_Code_OeffnenClick();
    void MI_Klar_SpeichernClick();
    void MI_Code_SpeichernClick();
    void MI_BeendenClick();
    void MI_CodierenClick();
    void MI_DecodierenClick();
    void MI_Codieren_CaesarClick();
    void MI_Decodieren_CaesarClick();
    void MI_Codieren_SchluesselClick();
    void MI_Decodieren_SchluesselClick();
    void MI_Codieren_VigenereClick();
    void MI_Decodieren_VigenereClick();
    void MI_Codieren_VertauschungClick();
    void MI_Decodieren_VertauschungClick();
    void MI_Codieren_OneTimePadClick();
    void MI_Decodieren_OneTimePadClick();
    void MI_Analyse_HaeufigkeitenClick();
    void MI_Analyse_BrechenClick();
    void MI_AboutClick();

    // The discard question, asked only when the pane has changed.
    static bool Verwerfen_erlaubt(bool geaendert);

    void Neu(TMemo* pane, bool& geaendert);
    void Oeffnen(TMemo* pane, bool& geaendert, TOpenDialog* dialog);
    void Speichern(TMemo* pane, bool& geaendert, TSaveDialog* dialog);

    // One direction of the cipher commands: encoding or decoding, its exchange
    // files, the source pane, the target pane and its flag.
    struct TQuelleZiel {
        Codealgo::Codierrichtung Richtung;
        Austauschweg::TDateipaar Dateien;
        TMemo* Quelle;
        TMemo* Ziel;
        bool& Ziel_geaendert;
    };
    TQuelleZiel Codierung();
    TQuelleZiel Decodierung();

    // Asks the discard question and the prompt; false when the command ends there.
    static bool Nachfragen(const TQuelleZiel& weg, const QString& titel, const QString& text, QString& antwort);
    // Runs the cipher with its key along the exchange road and loads the result.
    void Ausfuehren(const TQuelleZiel& weg, Codealgo::Verfahren verfahren, const Codealgo::TSchluessel& schluessel);
    // A cipher whose prompt asks for its key, with the answer offered first.
    void Mit_Nachfrage(const TQuelleZiel& weg, Codealgo::Verfahren verfahren, const QString& titel,
                       const QString& text, const QString& vorgabe);

    // The coded text as the menu "Analyse" reads it; empty (after the message
    // that it holds no letter) when there is nothing to analyse.
    std::optional<std::string> Codetext_mit_Buchstaben();
    // Runs the break in the background; false when it was cancelled.
    bool Im_Hintergrund_brechen(const std::string& codetext, Analyse::Ergebnis& ergebnis);
    // Decodes the coded pane with the key found, as "Decodieren" does with a
    // prompt; false when the discard question ends it.
    bool Uebernehmen(const Analyse::Ergebnis& ergebnis);

    bool Klar_geaendert = false;
    bool Code_geaendert = false;
};
