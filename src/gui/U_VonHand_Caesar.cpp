// The page "Cäsar": the shift, the bars of the text moved back against the
// language's, and all 26 shifts with how well each fits.
#include "U_VonHand_Seiten.h"

#include "Codealgo.h"
#include "Cp1252.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace VonHandTeile;
namespace VH = Analyse::VonHand;

namespace {

// The column numbers follow the order of the headings given to Tabelle in the constructor; both
// must change together.
constexpr int SpalteVerschiebung = 0, SpalteAnfang = 1, SpaltePassung = 2;
constexpr int AnfangZeichen = 32;  // of the plain text shown for each shift

// Writes the coded alphabet above the plain one. With a shift of 3, D stands over A, and over X
// the sum 23 + 3 wraps round to A. Both labels are eight characters long, so the letters line up
// in a fixed-width font.
QString Alphabetstreifen(int verschiebung)
{
    QString codiert = QStringLiteral("Codiert:"), klar = QStringLiteral("Klar:   ");
    for (int i = 0; i < 26; ++i) {
        codiert += QLatin1Char(' ');
        codiert += QLatin1Char(char('A' + (i + verschiebung) % 26));
        klar += QLatin1Char(' ');
        klar += QLatin1Char(char('A' + i));
    }
    return codiert + QLatin1Char('\n') + klar;
}

} // namespace

TSeiteCaesar::TSeiteCaesar(const TVonHandDaten& daten, QWidget* parent)
    : TVonHandSeite(daten, parent)
{
    setObjectName(QStringLiteral("P_Caesar"));
    // Each letter adds an equal share, so the 26 shares add up to 1. Without letters the loop does
    // not run, and nothing is divided by zero.
    for (const std::uint8_t b : daten_.Text.Buchstaben)
        anteile_[b] += 1.0 / double(daten_.Text.Buchstaben.size());
    // The start of the plain text under each shift, on one line.
    std::string_view anfang = daten_.Text.Anfang;
    // Three times the length shown is decoded, because simplified() folds runs of blanks and line
    // breaks into one space and would otherwise leave the line too short.
    anfang = anfang.substr(0, std::min<std::size_t>(anfang.size(), AnfangZeichen * 3));
    // The 26 beginnings depend neither on the language nor on the sorting, so they are worked out
    // once here and Tabelle_fuellen only looks them up.
    for (int v = 0; v < 26; ++v)
        anfaenge_[std::size_t(v)] =
            Cp1252::Decode(Codealgo::Caesar_Umsetzen(anfang, Codealgo::Codierrichtung::Decodieren, v))
                .simplified()
                .left(AnfangZeichen);

    SE_Verschiebung = new QSpinBox(this);
    SE_Verschiebung->setObjectName(QStringLiteral("SE_Verschiebung"));
    SE_Verschiebung->setRange(0, 25);
    // Stepping up from 25 goes to 0 and stepping down from 0 goes to 25, as the shift itself does.
    SE_Verschiebung->setWrapping(true);
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(Beschriftung(QStringLiteral("Verschiebun&g:"), SE_Verschiebung, this));
    zeile->addWidget(SE_Verschiebung);
    zeile->addStretch();

    L_Alphabet = new QLabel(this);
    L_Alphabet->setObjectName(QStringLiteral("L_Alphabet"));
    L_Alphabet->setFont(Schreibmaschine(this));
    L_Alphabet->setTextInteractionFlags(Qt::TextSelectableByMouse);

    D_Balken = new TZiehdiagramm(this);
    D_Balken->setObjectName(QStringLiteral("D_Balken"));
    D_Balken->setAccessibleName(QStringLiteral("Buchstabenhäufigkeiten des zurückgeschobenen Texts und der Sprache"));
    D_Balken->setAccessibleDescription(
        QStringLiteral("Die Balken des Texts lassen sich mit der Maus seitwärts ziehen; die Tabelle "
                       "„Alle Verschiebungen“ sagt dasselbe in Zahlen."));

    auto* links = new QVBoxLayout;
    links->addLayout(zeile);
    links->addWidget(Erklaerung(
        QStringLiteral("Jeder Buchstabe wird um so viele Stellen im Alphabet zurückgeschoben. Stellen Sie sie mit "
                       "den Pfeiltasten ein, oder ziehen Sie die Balken des Texts mit der Maus seitwärts, bis sie "
                       "auf denen der Sprache stehen."),
        this));
    links->addWidget(L_Alphabet);
    links->addWidget(D_Balken, 1);

    T_Verschiebungen = Tabelle({QStringLiteral("Verschiebung"), QStringLiteral("Klartext (Anfang)"),
                                QStringLiteral("Passung")},
                               QStringLiteral("Alle Verschiebungen"), this);
    T_Verschiebungen->setObjectName(QStringLiteral("T_Verschiebungen"));
    T_Verschiebungen->setRowCount(26);
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it.
    T_Verschiebungen->setItemDelegateForColumn(SpaltePassung, new TBalkenDelegate(T_Verschiebungen));
    T_Verschiebungen->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must come after the line above, which sets the mode of all columns and would undo the
    // stretching of this one.
    T_Verschiebungen->horizontalHeader()->setSectionResizeMode(SpalteAnfang, QHeaderView::Stretch);
    T_Verschiebungen->setFont(Schreibmaschine(this));
    T_Verschiebungen->setWordWrap(false);
    // The header would otherwise take over the typewriter font set on the table.
    T_Verschiebungen->horizontalHeader()->setFont(font());
    T_Verschiebungen->installEventFilter(this);
    CB_Beste = new QCheckBox(QStringLiteral("Beste &zuerst"), this);
    CB_Beste->setObjectName(QStringLiteral("CB_Beste"));

    auto* rechts = new QVBoxLayout;
    rechts->addWidget(Beschriftung(QStringLiteral("&Alle Verschiebungen:"), T_Verschiebungen, this));
    rechts->addWidget(T_Verschiebungen, 1);
    rechts->addWidget(CB_Beste);
    rechts->addWidget(Erklaerung(
        QStringLiteral("Passung: wie gut die Buchstabenhäufigkeiten nach dem Zurückschieben zur Sprache passen. "
                       "100 % heißt: so gut wie die Sprache zu sich selbst; eine falsche Verschiebung liegt meist "
                       "zwischen 35 und 65 %. Enter auf einer Zeile wählt sie."),
        this));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(links, 11);
    layout->addLayout(rechts, 9);

    // The field holds the only copy of the shift. Dragging, a double click, Enter and a hint all
    // just set its value, and this connection brings the rest of the page into line.
    connect(SE_Verschiebung, &QSpinBox::valueChanged, this, [this] { Verschoben(); });
    // The remainder of a negative number is negative in C++, hence the second step: from 2, a drag
    // by -5 gives -3, then 23. Without it the field would stop at 0 instead of wrapping round.
    connect(D_Balken, &TZiehdiagramm::Gezogen, this,
            [this](int schritte) { SE_Verschiebung->setValue(((SE_Verschiebung->value() + schritte) % 26 + 26) % 26); });
    connect(CB_Beste, &QCheckBox::toggled, this, [this] { Tabelle_fuellen(); });
    // The shift is read from the row's data, as the row number equals the shift only while the
    // table is unsorted.
    connect(T_Verschiebungen, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        SE_Verschiebung->setValue(T_Verschiebungen->item(row, SpalteVerschiebung)->data(Qt::UserRole).toInt());
    });
    // The rows must be filled before Verschoben runs, since it reads the item of every row without
    // testing for null.
    Tabelle_fuellen();
    Verschoben();
}

// Writes all 26 rows again, for a new order or a new language. The fits are indexed by shift, not
// by row; folge says which shift stands in which row.
void TSeiteCaesar::Tabelle_fuellen()
{
    const auto passung = VH::Verschiebungspassung(anteile_, daten_.Sprache);
    std::array<int, 26> folge{};
    for (int v = 0; v < 26; ++v)
        folge[std::size_t(v)] = v;
    if (CB_Beste->isChecked())
        folge = VH::Beste_zuerst(passung);
    for (int zeile = 0; zeile < 26; ++zeile) {
        const int v = folge[std::size_t(zeile)];
        Zelle(T_Verschiebungen, zeile, SpalteVerschiebung, QString::number(v));
        // Keeps the shift as a number with the row, for the places that must get from a row back
        // to its shift.
        T_Verschiebungen->item(zeile, SpalteVerschiebung)->setData(Qt::UserRole, v);
        Zelle(T_Verschiebungen, zeile, SpalteAnfang, anfaenge_[std::size_t(v)], Qt::AlignLeft | Qt::AlignVCenter);
        Zelle(T_Verschiebungen, zeile, SpaltePassung, Prozent(passung[std::size_t(v)]),
              Qt::AlignRight | Qt::AlignVCenter);
        // The delegate gets the unrounded fit in a role of its own, apart from the percentage
        // shown as text.
        T_Verschiebungen->item(zeile, SpaltePassung)->setData(TBalkenDelegate::WertRolle, passung[std::size_t(v)]);
    }
    // The shift chosen may now stand in another row, so the current row has to be found again.
    Verschoben();
}

// Brings the alphabet strip, the bars and the table's current row into line with the field, then
// reports the change. It also runs after each refill of the table, so Geaendert can come without a
// new shift.
void TSeiteCaesar::Verschoben()
{
    const int v = SE_Verschiebung->value();
    L_Alphabet->setText(Alphabetstreifen(v));
    L_Alphabet->setAccessibleName(QStringLiteral("Codierte Buchstaben über den Klarbuchstaben"));
    Balken_zeigen(D_Balken, anteile_, v, daten_.Sprache,
                  QStringLiteral("Text, um %1 zurückgeschoben").arg(v));
    // Searches by the stored shift, because sorting by fit moves the rows.
    for (int zeile = 0; zeile < 26; ++zeile)
        if (T_Verschiebungen->item(zeile, SpalteVerschiebung)->data(Qt::UserRole).toInt() == v) {
            // Silences the table's own signals while its row merely follows the field. The current
            // column is kept; -1 means there was none yet, and then the first is taken.
            const QSignalBlocker still(T_Verschiebungen);
            T_Verschiebungen->setCurrentCell(zeile, T_Verschiebungen->currentColumn() < 0 ? 0 : T_Verschiebungen->currentColumn());
        }
    emit Geaendert();
}

// Enter on a row chooses its shift and goes back to the shift's field, where
// the next Enter takes the key over.
bool TSeiteCaesar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == T_Verschiebungen && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && T_Verschiebungen->currentRow() >= 0) {
            SE_Verschiebung->setValue(
                T_Verschiebungen->item(T_Verschiebungen->currentRow(), SpalteVerschiebung)->data(Qt::UserRole).toInt());
            SE_Verschiebung->setFocus();
            // The key press ends here, so that the same Enter does not also reach the table or the
            // dialog.
            return true;
        }
    }
    return TVonHandSeite::eventFilter(watched, event);
}

std::optional<std::string> TSeiteCaesar::Schluessel() const
{
    // Each value of the field from 0 to 25 is a whole key, so this page always returns one, and
    // Klartext may dereference it untested.
    return std::to_string(SE_Verschiebung->value());
}

std::string TSeiteCaesar::Klartext() const
{
    return Decodiert(*Schluessel());
}

VH::Tipp TSeiteCaesar::Tipp_fuer(const VH::Befund& befund) const
{
    return VH::Caesar_Tipp(befund, SE_Verschiebung->value());
}

// Sets only the field; its valueChanged signal does the rest. A hint of another kind changes
// nothing.
void TSeiteCaesar::Tipp_anwenden(const VH::Tipp& tipp)
{
    if (tipp.art == VH::Tipp::Art::Verschiebung)
        SE_Verschiebung->setValue(tipp.A);
}

QWidget* TSeiteCaesar::Schluesselfeld() const
{
    return SE_Verschiebung;
}

void TSeiteCaesar::Sprache_geaendert()
{
    // The letter shares stay as they are and only the fits change. Refilling also redraws the bars
    // against the new language, by way of Verschoben.
    Tabelle_fuellen();
}

QString TSeiteCaesar::Zustand() const
{
    return QStringLiteral("Verschiebung: %1").arg(SE_Verschiebung->value());
}
