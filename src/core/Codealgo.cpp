#include "Codealgo.h"

#include "BigBuffer.h"
#include "TextFile.h"
#include "UserFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace Codealgo {

namespace {

// What each of the 256 byte values becomes; only letters ever change.
using TErsetzung = std::array<char, 256>;

char Gross(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// 1 for the bytes of the 52 letters, 0 for every other byte.
const std::array<unsigned char, 256> BuchstabenTabelle = [] {
    std::array<unsigned char, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = IstBuchstabe(static_cast<char>(i)) ? 1 : 0;
    return t;
}();

// Every byte upper-cased.
const std::array<char, 256> Grossbuchstaben = [] {
    std::array<char, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = Gross(static_cast<char>(i));
    return t;
}();

// Copies the letters of text, upper-cased, to aus and gives their number. Writes
// one place beyond the last letter, so that the loop needs no branch.
std::size_t BuchstabenAbschreiben(std::string_view text, char* aus)
{
    std::size_t i = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        aus[i] = Grossbuchstaben[b];
        i += BuchstabenTabelle[b];
    }
    return i;
}

std::size_t BuchstabenZaehlen(std::string_view text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += BuchstabenTabelle[static_cast<unsigned char>(c)];
    return n;
}

// Starts a table that leaves every byte as it is; the ciphers then fill in the letters.
TErsetzung Unveraendert()
{
    TErsetzung t;
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char>(i);
    return t;
}

// Calls f(letter) for each of the 52 letters and enters its result.
template <typename F>
TErsetzung ErsetzungFuerBuchstaben(F f)
{
    TErsetzung t = Unveraendert();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (IstBuchstabe(static_cast<char>(i)))
            t[i] = f(Gross(static_cast<char>(i)));
    return t;
}

// The shift reduced into 0..25, so that no sum below overflows.
int Rest26(std::int32_t verschiebung)
{
    const int r = verschiebung % 26; // -25..25, also for INT32_MIN
    return r < 0 ? r + 26 : r;
}

TErsetzung CaesarErsetzung(Codierrichtung richtung, std::int32_t verschiebung)
{
    const int r = Rest26(verschiebung);
    const int vorwaerts = richtung == Codierrichtung::Codieren ? r : (26 - r) % 26;
    return ErsetzungFuerBuchstaben(
        [vorwaerts](char c) { return static_cast<char>('A' + (c - 'A' + vorwaerts) % 26); });
}

// ---- Moving text from the source to the target ----
//
// A converter takes n bytes of text and writes the n bytes they become:
// void operator()(const char* ein, char* aus, std::size_t n).

// Writes text through the converter into the target, a buffer's room at a time.
template <typename Umsetzer>
void Schreiben(ExchangeFileWriter& ziel, std::string_view text, Umsetzer& umsetzer)
{
    while (!text.empty()) {
        const std::span<char> platz = ziel.Room();
        const std::size_t n = std::min(platz.size(), text.size());
        umsetzer(text.data(), platz.data(), n);
        ziel.Commit(n);
        text.remove_prefix(n);
    }
}

// Calls f on each piece of the text in turn, and zwischendurch after each.
template <typename F>
void InStuecken(std::string_view text, const Zwischendurch& zwischendurch, F f)
{
    for (std::size_t a = 0; a < text.size(); a += Stueckweise) {
        f(text.substr(a, Stueckweise), a);
        if (zwischendurch)
            zwischendurch();
    }
}

// What the converter makes of a whole text held in memory.
template <typename Umsetzer>
std::string ImSpeicher(std::string_view text, Umsetzer& umsetzer, const Zwischendurch& zwischendurch)
{
    // Grown a piece at a time: touching a large text's memory all at once would
    // keep zwischendurch (and a cancel it passes on) waiting.
    std::string aus;
    aus.reserve(text.size());
    InStuecken(text, zwischendurch, [&](std::string_view stueck, std::size_t a) {
        aus.resize(a + stueck.size());
        umsetzer(stueck.data(), aus.data() + a, stueck.size());
    });
    return aus;
}

// Reads the source to its end (or its first Ctrl-Z) and writes it through the converter.
template <typename Umsetzer>
void Durchreichen(TextSource& quelle, ExchangeFileWriter& ziel, Umsetzer& umsetzer)
{
    for (std::string_view lauf = quelle.ReadRun(); !lauf.empty(); lauf = quelle.ReadRun())
        Schreiben(ziel, lauf, umsetzer);
}

// The two exchange files of one direction, opened in the frame's order: encoding
// opens "Klar.tmp" and then creates "Code.tmp", decoding creates "Klar.tmp" first.
// Schliessen closes "Klar.tmp" first either way.
class Austausch {
public:
    explicit Austausch(Codierrichtung richtung) : codieren_(richtung == Codierrichtung::Codieren)
    {
        if (codieren_) {
            quelle.Open(KlarDatei);
            ziel.Create(CodeDatei);
        } else {
            ziel.Create(KlarDatei);
            quelle.Open(CodeDatei);
        }
    }

    void Schliessen()
    {
        if (codieren_) {
            quelle.Close();
            ziel.Close();
        } else {
            ziel.Close();
            quelle.Close();
        }
    }

    TextSource quelle;
    ExchangeFileWriter ziel;

private:
    bool codieren_;
};

// Every byte through one table.
struct Tabelle {
    const TErsetzung& ersetzung;

    void operator()(const char* ein, char* aus, std::size_t n) const
    {
        for (std::size_t i = 0; i < n; ++i)
            aus[i] = ersetzung[static_cast<unsigned char>(ein[i])];
    }
};

void Umsetzen(Codierrichtung richtung, const TErsetzung& ersetzung)
{
    Austausch dateien(richtung);
    Tabelle umsetzer{ersetzung};
    Durchreichen(dateien.quelle, dateien.ziel, umsetzer);
    dateien.Schliessen();
}

// Letters move along A..Z by a sequence of shifts (0..25), forward when encoding,
// back when decoding, one shift per letter, the sequence starting over at its end;
// other bytes keep their value and use no shift. No branch per byte, so that mixed
// text runs as fast as letters alone, and within a run of up to Lauf bytes not even
// the start-over costs a step: the sequence is held with its first Lauf shifts
// repeated after its end.
class Verschieber {
public:
    static constexpr std::size_t Lauf = 256;

    // laenge shifts, which fuellen(char* platz) writes into the first laenge places.
    template <typename Fuellen>
    Verschieber(Codierrichtung richtung, std::size_t laenge, Fuellen fuellen)
        : laenge_(laenge), zyklus_(std::max<std::size_t>(laenge, 1)), folge_(zyklus_ + Lauf)
    {
        char* f = folge_.data();
        f[0] = 0; // a text without letters never uses it
        fuellen(f);
        for (std::size_t i = zyklus_; i < zyklus_ + Lauf; ++i)
            f[i] = f[i - zyklus_];
        for (std::size_t s = 0; s < tabellen_.size(); ++s)
            tabellen_[s] = CaesarErsetzung(richtung, static_cast<std::int32_t>(s));
    }

    // The sequence of shifts, once.
    std::string_view Folge() const { return {folge_.data(), laenge_}; }

    void operator()(const char* ein, char* aus, std::size_t n)
    {
        const auto* folge = reinterpret_cast<const unsigned char*>(folge_.data());
        while (n > 0) {
            const std::size_t m = std::min(n, Lauf);
            std::size_t i = i_;
            for (std::size_t j = 0; j < m; ++j) {
                const auto b = static_cast<unsigned char>(ein[j]);
                aus[j] = tabellen_[folge[i]][b];
                i += BuchstabenTabelle[b];
            }
            i_ = i % zyklus_;
            ein += m;
            aus += m;
            n -= m;
        }
    }

private:
    std::size_t laenge_;
    std::size_t zyklus_;
    BigBuffer folge_;
    std::size_t i_ = 0;
    std::array<TErsetzung, 26> tabellen_;
};

// ---- A text held whole ----

// The source text up to its end or first Ctrl-Z, in pieces of fixed size, so that
// growing it never copies what was read (no peak of twice the size while it grows).
class GanzerText {
public:
    static constexpr std::size_t StueckGroesse = std::size_t{2} << 20;

    explicit GanzerText(TextSource& quelle)
    {
        for (std::string_view lauf = quelle.ReadRun(); !lauf.empty(); lauf = quelle.ReadRun()) {
            buchstaben_ += BuchstabenZaehlen(lauf);
            while (!lauf.empty()) {
                if (stuecke_.empty() || stuecke_.back().laenge == StueckGroesse)
                    stuecke_.push_back({BigBuffer(StueckGroesse), 0});
                Stueck& stueck = stuecke_.back();
                const std::size_t n = std::min(lauf.size(), StueckGroesse - stueck.laenge);
                std::memcpy(stueck.puffer.data() + stueck.laenge, lauf.data(), n);
                stueck.laenge += n;
                lauf.remove_prefix(n);
            }
        }
    }

    std::size_t Buchstaben() const { return buchstaben_; }

    // The letters in order, upper-cased, and one byte more, so that a loop without
    // branches may read one place beyond the last letter.
    BigBuffer NurBuchstaben() const
    {
        BigBuffer s(buchstaben_ + 1);
        std::size_t i = 0;
        for (const Stueck& stueck : stuecke_)
            i += BuchstabenAbschreiben(stueck.Text(), s.data() + i);
        s.data()[buchstaben_] = 0;
        return s;
    }

    // Writes the whole text through the converter.
    template <typename Umsetzer>
    void Schreiben(ExchangeFileWriter& ziel, Umsetzer& umsetzer) const
    {
        for (const Stueck& stueck : stuecke_)
            Codealgo::Schreiben(ziel, stueck.Text(), umsetzer);
    }

private:
    struct Stueck {
        BigBuffer puffer;
        std::size_t laenge;

        std::string_view Text() const { return {puffer.data(), laenge}; }
    };

    std::vector<Stueck> stuecke_;
    std::size_t buchstaben_ = 0;
};

// ---- Keywords ----

// Refuses a keyword with any character but the letters A-Z/a-z and blanks.
void NurBuchstabenUndLeerzeichen(const std::string& schluesselwort)
{
    if (!std::all_of(schluesselwort.begin(), schluesselwort.end(), [](char c) { return c == ' ' || IstBuchstabe(c); }))
        throw Exception("Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten");
}

// The keyword's letters, upper-cased, blanks skipped; refuses any other character
// and fewer than mindestens letters.
std::string SchluesselBuchstaben(const std::string& schluesselwort, std::size_t mindestens,
                                 const char* zuWenig)
{
    NurBuchstabenUndLeerzeichen(schluesselwort);
    std::string buchstaben;
    for (char c : schluesselwort)
        if (IstBuchstabe(c))
            buchstaben += Gross(c);
    if (buchstaben.size() < mindestens)
        throw Exception(zuWenig);
    return buchstaben;
}

// The Vigenère key as shifts 0..25.
std::string VigenereFolge(const std::string& schluesselwort)
{
    std::string folge = SchluesselBuchstaben(schluesselwort, 1,
                                             "Das Schlüsselwort muss mindestens einen Buchstaben enthalten");
    for (char& c : folge)
        c = static_cast<char>(c - 'A');
    return folge;
}

Verschieber VigenereUmsetzer(Codierrichtung richtung, const std::string& schluesselwort)
{
    const std::string folge = VigenereFolge(schluesselwort);
    return Verschieber(richtung, folge.size(), [&folge](char* f) { std::memcpy(f, folge.data(), folge.size()); });
}

void Vigenere(Codierrichtung richtung, const std::string& schluesselwort)
{
    Verschieber umsetzer = VigenereUmsetzer(richtung, schluesselwort);
    Austausch dateien(richtung);
    Durchreichen(dateien.quelle, dateien.ziel, umsetzer);
    dateien.Schliessen();
}

// ---- Vertauschung ----

// The columns of the transposition: k columns named by the key's letters, read in
// the order of their letters, equal letters from left to right. For n letters
// written row by row, the columns left of n mod k hold one letter more.
class Spalten {
public:
    explicit Spalten(const std::string& schluesselwort)
        : schluessel_(SchluesselBuchstaben(schluesselwort, 2,
                                           "Das Schlüsselwort muss mindestens zwei Buchstaben enthalten")),
          reihenfolge_(schluessel_.size())
    {
        std::iota(reihenfolge_.begin(), reihenfolge_.end(), std::size_t{0});
        std::stable_sort(reihenfolge_.begin(), reihenfolge_.end(),
                         [this](std::size_t a, std::size_t b) { return schluessel_[a] < schluessel_[b]; });
    }

    std::size_t Anzahl() const { return schluessel_.size(); }
    // The column read in the o-th place.
    std::size_t Gelesen(std::size_t o) const { return reihenfolge_[o]; }
    std::size_t Hoehe(std::size_t spalte, std::size_t n) const
    {
        return n / Anzahl() + (spalte < n % Anzahl() ? 1 : 0);
    }

private:
    std::string schluessel_;
    std::vector<std::size_t> reihenfolge_;
};

// The order in which the letters are taken: Stelle is the place of the letter
// for the next letter place, Weiter(1) moves on after a letter, Weiter(0) stays.
// Stelle never lies beyond the last letter plus one, even after the last letter.

// Encoding: the j-th letter of the coded text is the letter of the plain text at
// row r of the column read j-th.
class Spaltenweise {
public:
    Spaltenweise(const Spalten& spalten, std::size_t n) : spalten_(spalten), n_(n) { Einstellen(); }

    std::size_t Stelle() const { return zeile_ * spalten_.Anzahl() + spalte_; }

    void Weiter(std::size_t buchstabe)
    {
        zeile_ += buchstabe;
        if (zeile_ == hoehe_) [[unlikely]] {
            ++o_;
            zeile_ = 0;
            Einstellen();
        }
    }

private:
    // Goes to the next column that holds a letter; after the last, stays at place 0.
    void Einstellen()
    {
        while (o_ < spalten_.Anzahl() && spalten_.Hoehe(spalten_.Gelesen(o_), n_) == 0)
            ++o_;
        if (o_ < spalten_.Anzahl()) {
            spalte_ = spalten_.Gelesen(o_);
            hoehe_ = spalten_.Hoehe(spalte_, n_);
        } else {
            spalte_ = 0;
            hoehe_ = SIZE_MAX;
        }
    }

    const Spalten& spalten_;
    std::size_t n_;
    std::size_t o_ = 0;
    std::size_t spalte_ = 0;
    std::size_t hoehe_ = 0;
    std::size_t zeile_ = 0;
};

// Decoding: the letter at row r, column c of the plain text is the coded text's
// letter r of that column's stretch.
class Zeilenweise {
public:
    Zeilenweise(const Spalten& spalten, std::size_t n) : beginn_(spalten.Anzahl())
    {
        std::size_t stelle = 0;
        for (std::size_t o = 0; o < spalten.Anzahl(); ++o) {
            beginn_[spalten.Gelesen(o)] = stelle;
            stelle += spalten.Hoehe(spalten.Gelesen(o), n);
        }
    }

    std::size_t Stelle() const { return beginn_[spalte_] + zeile_; }

    void Weiter(std::size_t buchstabe)
    {
        spalte_ += buchstabe;
        const bool zeilenende = spalte_ == beginn_.size();
        spalte_ = zeilenende ? 0 : spalte_;
        zeile_ += zeilenende;
    }

private:
    std::vector<std::size_t> beginn_;
    std::size_t spalte_ = 0;
    std::size_t zeile_ = 0;
};

// Puts into the letter places, in order, the letters at the places that Folge
// gives. Without branches per byte: letters and other bytes mix at random.
template <typename Folge>
struct Einsetzen {
    const char* buchstaben;
    Folge folge;

    void operator()(const char* ein, char* aus, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t buchstabe = BuchstabenTabelle[static_cast<unsigned char>(ein[i])];
            const char eingesetzt = buchstaben[folge.Stelle()];
            aus[i] = buchstabe ? eingesetzt : ein[i];
            folge.Weiter(buchstabe);
        }
    }
};

template <typename Folge>
std::string VertauschenImSpeicher(std::string_view text, const Spalten& spalten, const Zwischendurch& zwischendurch)
{
    text = BisCtrlZ(text);
    std::size_t n = 0;
    InStuecken(text, zwischendurch, [&](std::string_view stueck, std::size_t) { n += BuchstabenZaehlen(stueck); });
    BigBuffer buchstaben(n + 1);
    std::size_t i = 0;
    InStuecken(text, zwischendurch,
               [&](std::string_view stueck, std::size_t) { i += BuchstabenAbschreiben(stueck, buchstaben.data() + i); });
    buchstaben.data()[n] = 0;
    Einsetzen<Folge> umsetzer{buchstaben.data(), Folge(spalten, n)};
    return ImSpeicher(text, umsetzer, zwischendurch);
}

template <typename Folge>
void Vertauschen(Codierrichtung richtung, const Spalten& spalten)
{
    Austausch dateien(richtung);
    const GanzerText text(dateien.quelle);
    const BigBuffer buchstaben = text.NurBuchstaben();
    Einsetzen<Folge> umsetzer{buchstaben.data(), Folge(spalten, text.Buchstaben())};
    text.Schreiben(dateien.ziel, umsetzer);
    dateien.Schliessen();
}

// ---- One Time Pad ----

// n pad letters as shifts 0..25 into folge, uniformly from the system's random
// source: a random byte of 234 or more is dropped, so that each of the 26 values
// takes exactly 9 of the 234 byte values that are kept.
void ZufallsFolge(char* folge, std::size_t n)
{
    constexpr std::size_t Block = 1u << 16;
    std::vector<unsigned char> roh(std::min(Block, n + n / 8 + 16));
    std::size_t i = 0;
    while (i < n) {
        const std::size_t fehlen = n - i;
        const std::size_t ziehen = std::min(roh.size(), fehlen + fehlen / 8 + 16);
        if (int code = OsFile::RandomBytes(roh.data(), ziehen))
            RaiseInOutError(code);
        for (std::size_t j = 0; j < ziehen && i < n; ++j)
            if (roh[j] < 234)
                folge[i++] = static_cast<char>(roh[j] % 26);
    }
}

// The pad file: groups of five letters separated by a blank, ten groups a line,
// lines separated by CR LF, no line break after the last. Replaces a file at the
// name whole, owner-only; gives the file written.
struct TGeschriebenerBlock {
    OsFile::FileId datei;
    std::string name; // where the links at the chosen name lead
};
TGeschriebenerBlock BlockSchreiben(const std::string& blockdatei, std::string_view folge)
{
    constexpr std::size_t ProZeile = 50;
    UserFileReplacer datei(OsFile::NewFileMode::OwnerOnly, UserFileReplacer::InPlace::Never);
    datei.Create(blockdatei);
    char zeile[ProZeile + ProZeile / 5 + 2];
    for (std::size_t anfang = 0; anfang < folge.size(); anfang += ProZeile) {
        std::size_t laenge = 0;
        if (anfang > 0) {
            zeile[laenge++] = '\r';
            zeile[laenge++] = '\n';
        }
        const std::size_t ende = std::min(anfang + ProZeile, folge.size());
        for (std::size_t i = anfang; i < ende; ++i) {
            if (i > anfang && (i - anfang) % 5 == 0)
                zeile[laenge++] = ' ';
            zeile[laenge++] = static_cast<char>('A' + folge[i]);
        }
        datei.Write({zeile, laenge});
    }
    datei.Commit();
    return {datei.Id(), datei.Target()};
}

// A pad that is an exchange file under another name (a link, or another spelling
// on a file system that ignores case) would be overwritten by the coded text it is
// the key to, or read as its own text. The files are compared, not their names.
constexpr const char* BlockIstAustauschdatei =
    "Der One-Time-Pad kann nicht in Klar.tmp oder Code.tmp stehen: das sind die Austauschdateien";

bool IstAustauschdatei(const OsFile::FileId& datei)
{
    for (const char* name : {KlarDatei, CodeDatei}) {
        OsFile::FileId austausch;
        if (OsFile::Identify(name, austausch) == 0 && austausch == datei)
            return true;
    }
    return false;
}

// The letters of a piece of the pad as shifts 0..25 into folge from place gelesen
// on, up to place höchstens; every other byte is ignored. Gives the next free place.
std::size_t BlockBuchstaben(std::string_view stueck, char* folge, std::size_t gelesen, std::size_t hoechstens)
{
    for (std::size_t i = 0; i < stueck.size() && gelesen < hoechstens; ++i)
        if (IstBuchstabe(stueck[i]))
            folge[gelesen++] = static_cast<char>(Gross(stueck[i]) - 'A');
    return gelesen;
}

// The first höchstens letters of the pad file as shifts 0..25 into folge. Gives
// their number, fewer when the file has fewer.
std::size_t BlockLesen(UserFileSource& datei, char* folge, std::size_t hoechstens)
{
    std::size_t gelesen = 0;
    std::vector<char> block(1u << 16);
    while (gelesen < hoechstens) {
        const std::size_t n = datei.Read(block.data(), block.size());
        if (n == 0)
            break;
        gelesen = BlockBuchstaben({block.data(), n}, folge, gelesen, hoechstens);
    }
    return gelesen;
}

void BlockLangGenug(std::size_t gelesen, std::size_t n)
{
    if (gelesen < n)
        throw Exception("Der One-Time-Pad ist zu kurz: er hat " + std::to_string(gelesen) +
                        " Buchstaben, der Text " + std::to_string(n) + ".");
}

// The number of letters of an exchange file, up to its end or first Ctrl-Z.
std::size_t BuchstabenZaehlen(const char* name)
{
    TextSource quelle;
    quelle.Open(name);
    std::size_t n = 0;
    for (std::string_view lauf = quelle.ReadRun(); !lauf.empty(); lauf = quelle.ReadRun())
        n += BuchstabenZaehlen(lauf);
    quelle.Close();
    return n;
}

} // namespace

void Codieren_Caesar(std::int32_t Verschiebung)
{
    Umsetzen(Codierrichtung::Codieren, CaesarErsetzung(Codierrichtung::Codieren, Verschiebung));
}

void Decodieren_Caesar(std::int32_t Verschiebung)
{
    Umsetzen(Codierrichtung::Decodieren, CaesarErsetzung(Codierrichtung::Decodieren, Verschiebung));
}

void Alphabet_Erzeugen(const std::string& Schluesselwort, TAlphabet& Alphabet)
{
    std::string text = Schluesselwort;
    for (char& c : text)
        c = Gross(c);
    text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    Alphabet.fill(' ');
    std::size_t frei = 0;
    for (char c : text) {
        if (frei == Alphabet.size())
            break;
        if (c == ' ' || std::find(Alphabet.begin(), Alphabet.begin() + frei, c) != Alphabet.begin() + frei)
            continue;
        Alphabet[frei++] = c;
    }
}

namespace {

TErsetzung SchluesselErsetzung(Codierrichtung richtung, const std::string& schluesselwort)
{
    // A digit, "ü" or "-" in the keyword would take an entry of the alphabet and
    // push a letter out of it; that letter could never be decoded again.
    if (richtung == Codierrichtung::Codieren)
        NurBuchstabenUndLeerzeichen(schluesselwort);

    TAlphabet alphabet;
    Alphabet_Erzeugen(schluesselwort, alphabet);
    if (richtung == Codierrichtung::Codieren)
        return ErsetzungFuerBuchstaben([&alphabet](char c) { return alphabet[c - 'A']; });
    return ErsetzungFuerBuchstaben([&alphabet](char c) {
        // Entries are pairwise different, so at most one matches. A letter that
        // the keyword pushed out of the alphabet stays as it is (upper-cased).
        const auto it = std::find(alphabet.begin(), alphabet.end(), c);
        return it != alphabet.end() ? static_cast<char>('A' + (it - alphabet.begin())) : c;
    });
}

} // namespace

void Codieren_Schluessel(const std::string& Schluesselwort)
{
    Umsetzen(Codierrichtung::Codieren, SchluesselErsetzung(Codierrichtung::Codieren, Schluesselwort));
}

void Decodieren_Schluessel(const std::string& Schluesselwort)
{
    Umsetzen(Codierrichtung::Decodieren, SchluesselErsetzung(Codierrichtung::Decodieren, Schluesselwort));
}

void Codieren_Vigenere(const std::string& Schluesselwort)
{
    Vigenere(Codierrichtung::Codieren, Schluesselwort);
}

void Decodieren_Vigenere(const std::string& Schluesselwort)
{
    Vigenere(Codierrichtung::Decodieren, Schluesselwort);
}

void Codieren_Vertauschung(const std::string& Schluesselwort)
{
    Vertauschen<Spaltenweise>(Codierrichtung::Codieren, Spalten(Schluesselwort));
}

void Decodieren_Vertauschung(const std::string& Schluesselwort)
{
    Vertauschen<Zeilenweise>(Codierrichtung::Decodieren, Spalten(Schluesselwort));
}

void Codieren_OneTimePad(const std::string& Blockdatei)
{
    // An exchange file already at the pad's name is refused before it is touched.
    OsFile::FileId vorhanden;
    if (OsFile::Identify(Blockdatei, vorhanden) == 0 && IstAustauschdatei(vorhanden))
        throw Exception(BlockIstAustauschdatei);

    // The text is read whole first: "Code.tmp" is written only once the pad is safe.
    TextSource quelle;
    quelle.Open(KlarDatei);
    const GanzerText text(quelle);
    quelle.Close();

    const std::size_t n = text.Buchstaben();
    Verschieber umsetzer(Codierrichtung::Codieren, n, [n](char* f) { ZufallsFolge(f, n); });
    const TGeschriebenerBlock block = BlockSchreiben(Blockdatei, umsetzer.Folge());
    // A name that reaches an exchange file only now that the pad is there.
    if (IstAustauschdatei(block.datei)) {
        OsFile::Remove(block.name);
        throw Exception(BlockIstAustauschdatei);
    }

    ExchangeFileWriter ziel;
    ziel.Create(CodeDatei);
    text.Schreiben(ziel, umsetzer);
    ziel.Close();
}

std::string Block_Ziehen(std::size_t n)
{
    std::string block(n, '\0');
    ZufallsFolge(block.data(), n);
    for (char& c : block)
        c = static_cast<char>('A' + c);
    return block;
}

void Block_Speichern(const std::string& Blockdatei, std::string_view Buchstaben)
{
    OsFile::FileId vorhanden;
    if (OsFile::Identify(Blockdatei, vorhanden) == 0 && IstAustauschdatei(vorhanden))
        throw Exception(BlockIstAustauschdatei);
    std::string folge(Buchstaben);
    for (char& c : folge)
        c = static_cast<char>(Buchstabenwert(c));
    const TGeschriebenerBlock block = BlockSchreiben(Blockdatei, folge);
    if (IstAustauschdatei(block.datei)) {
        OsFile::Remove(block.name);
        throw Exception(BlockIstAustauschdatei);
    }
}

void Decodieren_OneTimePad(const std::string& Blockdatei)
{
    // Pad and text are checked before "Klar.tmp" is created, so that a pad that is
    // too short leaves it as it was.
    UserFileSource block;
    block.Open(Blockdatei);
    if (IstAustauschdatei(block.Id()))
        throw Exception(BlockIstAustauschdatei);
    const std::size_t n = BuchstabenZaehlen(CodeDatei);
    std::size_t gelesen = 0;
    Verschieber umsetzer(Codierrichtung::Decodieren, n, [&](char* f) { gelesen = BlockLesen(block, f, n); });
    block.Close();
    BlockLangGenug(gelesen, n);

    Austausch dateien(Codierrichtung::Decodieren);
    Durchreichen(dateien.quelle, dateien.ziel, umsetzer);
    dateien.Schliessen();
}

// ---- In memory ----

std::string_view BisCtrlZ(std::string_view Text)
{
    return Text.substr(0, Text.find(TextSource::CtrlZ));
}

namespace {

// Every byte of a text held in memory through one table.
std::string DurchTabelle(std::string_view text, const TErsetzung& ersetzung, const Zwischendurch& zwischendurch)
{
    Tabelle umsetzer{ersetzung};
    return ImSpeicher(BisCtrlZ(text), umsetzer, zwischendurch);
}

} // namespace

std::string Caesar_Umsetzen(std::string_view Text, Codierrichtung richtung, std::int32_t Verschiebung,
                            const Zwischendurch& zwischendurch)
{
    return DurchTabelle(Text, CaesarErsetzung(richtung, Verschiebung), zwischendurch);
}

std::string Schluessel_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                                const Zwischendurch& zwischendurch)
{
    return DurchTabelle(Text, SchluesselErsetzung(richtung, Schluesselwort), zwischendurch);
}

std::string Vigenere_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                              const Zwischendurch& zwischendurch)
{
    Verschieber umsetzer = VigenereUmsetzer(richtung, Schluesselwort);
    return ImSpeicher(BisCtrlZ(Text), umsetzer, zwischendurch);
}

std::string Vertauschung_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                                  const Zwischendurch& zwischendurch)
{
    const Spalten spalten(Schluesselwort);
    return richtung == Codierrichtung::Codieren ? VertauschenImSpeicher<Spaltenweise>(Text, spalten, zwischendurch)
                                          : VertauschenImSpeicher<Zeilenweise>(Text, spalten, zwischendurch);
}

std::string OneTimePad_Umsetzen(std::string_view Text, Codierrichtung richtung, std::string_view Block,
                                const Zwischendurch& zwischendurch)
{
    const std::string_view text = BisCtrlZ(Text);
    const std::size_t n = BuchstabenZaehlen(text);
    std::size_t gelesen = 0;
    Verschieber umsetzer(richtung, n, [&](char* f) { gelesen = BlockBuchstaben(Block, f, 0, n); });
    BlockLangGenug(gelesen, n);
    return ImSpeicher(text, umsetzer, zwischendurch);
}

// ---- The table of ciphers ----

namespace {

using Codierrichtung::Codieren;
using Codierrichtung::Decodieren;

// One cipher: its name, how its key is read, its letter rule in memory and its
// two routines on the exchange files.
struct TZeile {
    Verfahren verfahren;
    const char* name;
    bool schluesselIstZahl;
    std::string (*imSpeicher)(std::string_view, Codierrichtung, const TSchluessel&, const Zwischendurch&);
    void (*codieren)(const TSchluessel&);
    void (*decodieren)(const TSchluessel&);
};

const TZeile Tabelle_der_Verfahren[] = {
    {Verfahren::Caesar, "Cäsar", true,
     [](std::string_view t, Codierrichtung r, const TSchluessel& s, const Zwischendurch& z) {
         return Caesar_Umsetzen(t, r, s.Verschiebung, z);
     },
     [](const TSchluessel& s) { Codieren_Caesar(s.Verschiebung); },
     [](const TSchluessel& s) { Decodieren_Caesar(s.Verschiebung); }},
    {Verfahren::Schluesselwort, "Schlüsselwort", false,
     [](std::string_view t, Codierrichtung r, const TSchluessel& s, const Zwischendurch& z) {
         return Schluessel_Umsetzen(t, r, s.Text, z);
     },
     [](const TSchluessel& s) { Codieren_Schluessel(s.Text); },
     [](const TSchluessel& s) { Decodieren_Schluessel(s.Text); }},
    {Verfahren::Vigenere, "Vigenère", false,
     [](std::string_view t, Codierrichtung r, const TSchluessel& s, const Zwischendurch& z) {
         return Vigenere_Umsetzen(t, r, s.Text, z);
     },
     [](const TSchluessel& s) { Codieren_Vigenere(s.Text); },
     [](const TSchluessel& s) { Decodieren_Vigenere(s.Text); }},
    {Verfahren::Vertauschung, "Vertauschung", false,
     [](std::string_view t, Codierrichtung r, const TSchluessel& s, const Zwischendurch& z) {
         return Vertauschung_Umsetzen(t, r, s.Text, z);
     },
     [](const TSchluessel& s) { Codieren_Vertauschung(s.Text); },
     [](const TSchluessel& s) { Decodieren_Vertauschung(s.Text); }},
    {Verfahren::OneTimePad, "One Time Pad", false,
     [](std::string_view t, Codierrichtung r, const TSchluessel& s, const Zwischendurch& z) {
         return OneTimePad_Umsetzen(t, r, s.Text, z);
     },
     [](const TSchluessel& s) { Codieren_OneTimePad(s.Text); },
     [](const TSchluessel& s) { Decodieren_OneTimePad(s.Text); }},
};

const TZeile& Zeile(Verfahren verfahren)
{
    for (const TZeile& zeile : Tabelle_der_Verfahren)
        if (zeile.verfahren == verfahren)
            return zeile;
    throw Exception("Unbekanntes Verfahren");
}

} // namespace

TSchluessel Schluessel_Lesen(Verfahren verfahren, const std::string& Antwort)
{
    TSchluessel schluessel;
    if (Schluessel_ist_Zahl(verfahren))
        schluessel.Verschiebung = StrToInt(Antwort);
    else
        schluessel.Text = Antwort;
    return schluessel;
}

bool Schluessel_ist_Zahl(Verfahren verfahren)
{
    return Zeile(verfahren).schluesselIstZahl;
}

std::string Umsetzen(Verfahren verfahren, Codierrichtung richtung, std::string_view Text,
                     const TSchluessel& Schluessel, const Zwischendurch& zwischendurch)
{
    return Zeile(verfahren).imSpeicher(Text, richtung, Schluessel, zwischendurch);
}

void Dateien_Umsetzen(Verfahren verfahren, Codierrichtung richtung, const TSchluessel& Schluessel)
{
    const TZeile& zeile = Zeile(verfahren);
    (richtung == Codieren ? zeile.codieren : zeile.decodieren)(Schluessel);
}

const char* Name(Verfahren verfahren)
{
    return Zeile(verfahren).name;
}

} // namespace Codealgo
