// The layout of the main window: its elements with their names, captions,
// positions and event handlers. Menu entries are listed in display order.
#include "U_io.h"

// A row ties a member pointer of F to a name and settings, so the tables name no particular
// window; the TF_Vexaro constructor passes the result to LoadLayout. The function is a friend of
// the class because the event handlers it points to are private.
const TFormLayout<TF_Vexaro>& F_Vexaro_Layout()
{
using F = TF_Vexaro;

// The fourth value is the parent entry, with nullptr for the top level, and the fifth the click
// handler, with nullptr for none. Parents stand before their children. Codieren and Decodieren are
// the only top-level entries with a handler, since opening them already writes the exchange file.
static constexpr TMenuItemDesc<F> MenuItems[] = {
    {&F::MI_Datei, "MI_Datei", "&Datei", nullptr, nullptr},
    {&F::MI_Klar_neu, "MI_Klar_neu", "Klartext neu", &F::MI_Datei, &F::MI_Klar_neuClick},
    {&F::MI_Code_Neu, "MI_Code_Neu", "Codetext neu", &F::MI_Datei, &F::MI_Code_NeuClick},
    {&F::MI_Strich1, "MI_Strich1", "-", &F::MI_Datei, nullptr},
    {&F::MI_Klar_Oeffnen, "MI_Klar_Oeffnen", "Klartext Öffnen...", &F::MI_Datei, &F::MI_Klar_OeffnenClick},
    {&F::MI_Code_Oeffnen, "MI_Code_Oeffnen", "Codiertext Öffnen...", &F::MI_Datei, &F::MI_Code_OeffnenClick},
    {&F::MI_Strich2, "MI_Strich2", "-", &F::MI_Datei, nullptr},
    {&F::MI_Klar_Speichern, "MI_Klar_Speichern", "&Klartext Speichern...", &F::MI_Datei, &F::MI_Klar_SpeichernClick},
    {&F::MI_Code_Speichern, "MI_Code_Speichern", "&Codiertext Speichern...", &F::MI_Datei, &F::MI_Code_SpeichernClick},
    {&F::MI_Strich3, "MI_Strich3", "-", &F::MI_Datei, nullptr},
    {&F::MI_Beenden, "MI_Beenden", "&Beenden", &F::MI_Datei, &F::MI_BeendenClick},

    {&F::MI_Codieren, "MI_Codieren", "Codieren", nullptr, &F::MI_CodierenClick},
    {&F::MI_Codieren_Caesar, "MI_Codieren_Caesar", "Cäsar", &F::MI_Codieren, &F::MI_Codieren_CaesarClick},
    {&F::MI_Codieren_Schluessel, "MI_Codieren_Schluessel", "Schlüsselwort", &F::MI_Codieren,
     &F::MI_Codieren_SchluesselClick},
    {&F::MI_Codieren_Vertauschung, "MI_Codieren_Vertauschung", "Vertauschung", &F::MI_Codieren,
     &F::MI_Codieren_VertauschungClick},
    {&F::MI_Codieren_Vigenere, "MI_Codieren_Vigenere", "Vigenère", &F::MI_Codieren,
     &F::MI_Codieren_VigenereClick},
    {&F::MI_Codieren_OneTimePad, "MI_Codieren_OneTimePad", "One Time Pad", &F::MI_Codieren,
     &F::MI_Codieren_OneTimePadClick},

    {&F::MI_Decodieren, "MI_Decodieren", "Decodieren", nullptr, &F::MI_DecodierenClick},
    {&F::MI_Decodieren_Caesar, "MI_Decodieren_Caesar", "Cäsar", &F::MI_Decodieren, &F::MI_Decodieren_CaesarClick},
    {&F::MI_Decodieren_Schluessel, "MI_Decodieren_Schluessel", "Schlüsselwort", &F::MI_Decodieren,
     &F::MI_Decodieren_SchluesselClick},
    {&F::MI_Decodieren_Vertauschung, "MI_Decodieren_Vertauschung", "Vertauschung", &F::MI_Decodieren,
     &F::MI_Decodieren_VertauschungClick},
    {&F::MI_Decodieren_Vigenere, "MI_Decodieren_Vigenere", "Vigenère", &F::MI_Decodieren,
     &F::MI_Decodieren_VigenereClick},
    {&F::MI_Decodieren_OneTimePad, "MI_Decodieren_OneTimePad", "One Time Pad", &F::MI_Decodieren,
     &F::MI_Decodieren_OneTimePadClick},

    {&F::MI_Analyse, "MI_Analyse", "Analyse", nullptr, nullptr},
    {&F::MI_Analyse_Haeufigkeiten, "MI_Analyse_Haeufigkeiten", "Häufigkeiten", &F::MI_Analyse,
     &F::MI_Analyse_HaeufigkeitenClick},
    {&F::MI_Analyse_Brechen, "MI_Analyse_Brechen", "Brechen", &F::MI_Analyse, &F::MI_Analyse_BrechenClick},
    {&F::MI_Analyse_VonHand, "MI_Analyse_VonHand", "Von Hand", &F::MI_Analyse, &F::MI_Analyse_VonHandClick},
    {&F::MI_Analyse_ZweiTexte, "MI_Analyse_ZweiTexte", "Zwei Texte, ein Block", &F::MI_Analyse,
     &F::MI_Analyse_ZweiTexteClick},

    {&F::MI_Fragezeichen, "MI_Fragezeichen", "?", nullptr, nullptr},
    {&F::MI_About, "MI_About", "About", &F::MI_Fragezeichen, &F::MI_AboutClick},
};

// A caption shares the left edge of its pane, 16 or 368, and ends at 16 + 16 = 32, 8 above the
// pane's top at 40. Move both together.
static constexpr TLabelDesc<F> Labels[] = {
    {&F::L_Klartext, "L_Klartext", 16, 16, 49, 16, "Klartext:", &F::M_Klartext},
    {&F::L_Codetext, "L_Codetext", 368, 16, 85, 16, "Codierter Text:", &F::M_Codetext},
};

// Courier New has a fixed pitch, so a letter takes the same width in both panes.
static constexpr TFontDesc PaneFont{"courier new", 13};

// The change handlers set the flags behind the discard question; without them an edited pane would
// be cleared or overwritten unasked. The right pane ends at 368 + 321 = 689, inside the window's
// 714.
static constexpr TMemoDesc<F> Memos[] = {
    {&F::M_Klartext, "M_Klartext", 16, 40, 321, 313, PaneFont, &F::M_KlartextChange},
    {&F::M_Codetext, "M_Codetext", 368, 40, 321, 313, PaneFont, &F::M_CodetextChange},
};

// Captions and patterns alternate between the bars: this one offers "Klartext" with *.kla, then
// "(Alle Dateien)" with *.*.
static constexpr const char* KlartextFilter = "Klartext|*.kla|(Alle Dateien)|*.*";
static constexpr const char* CodetextFilter = "Codetext|*.cod|(Alle Dateien)|*.*";
static constexpr const char* OneTimePadFilter = "One-Time-Pad|*.otp|(Alle Dateien)|*.*";

// ofNoChangeDir keeps choosing a pad or a second coded text from moving the process's current
// directory, on which relative file names depend.
static constexpr TFileDialogDesc<F, TOpenDialog> OpenDialogs[] = {
    {&F::OD_Klartext, "OD_Klartext", "kla", "*.kla", KlartextFilter},
    {&F::OD_Codetext, "OD_Codetext", "cod", "*.cod", CodetextFilter},
    {&F::OD_OneTimePad, "OD_OneTimePad", "otp", "*.otp", OneTimePadFilter, "One-Time-Pad öffnen", ofNoChangeDir},
    {&F::OD_ZweiterCodetext, "OD_ZweiterCodetext", "cod", "*.cod", CodetextFilter, "Zweiten Codetext öffnen",
     ofNoChangeDir},
};

static constexpr TFileDialogDesc<F, TSaveDialog> SaveDialogs[] = {
    {&F::SD_Klartext, "SD_Klartext", "kla", "*.kla", KlartextFilter},
    {&F::SD_Codetext, "SD_Codetext", "cod", "*.cod", CodetextFilter},
    {&F::SD_OneTimePad, "SD_OneTimePad", "otp", "*.otp", OneTimePadFilter, "One-Time-Pad speichern", ofNoChangeDir},
};

// The values go by position, so their order must match TFormLayout. Being static, the layout is
// built on the first call and the returned reference stays valid afterwards.
static const TFormLayout<F> Layout = {
    "F_Vexaro", 200, 99, 714, 408, "Vexaro", {"arial", 13},
    &F::Menu_Main, "Menu_Main", MenuItems, Labels, Memos, OpenDialogs, SaveDialogs,
    &F::FormCreate, &F::FormCloseQuery, ":/vexaro/icons",
};
return Layout;
}
