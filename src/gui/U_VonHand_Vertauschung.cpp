// The page "Vertauschung": the coded letters in columns as the cipher read them
// off, put in order by the learner until the rows read as plain text, with how
// well each column fits the one right of it.
#include "U_VonHand_Seiten.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using namespace VonHandTeile;
namespace VH = Analyse::VonHand;

// The columns side by side: a first row with the fit of each column to its
// right neighbour, then the rows of letters. Worked out when asked, so that a
// long text costs nothing on a move.
class TGitterModell : public QAbstractTableModel {
public:
    // Keeps a reference to the letters, so the vector must outlive the model. Setzen has to run
    // before a cell of the first row is asked for, since passung_ starts empty while the grid
    // already has two columns.
    TGitterModell(const std::vector<std::uint8_t>& alle, QObject* parent)
        : QAbstractTableModel(parent), alle_(alle), gitter_(alle.size(), {0, 1}) {}

    // Takes one fit fewer than there are columns, as the last has no right neighbour. The reset is
    // needed because the number of columns may change; it also drops the view's current cell,
    // which Anordnen therefore puts back.
    void Setzen(const VH::Gitter& gitter, std::size_t zeilen, std::vector<double> passung)
    {
        beginResetModel();
        gitter_ = gitter;
        zeilen_ = zeilen;
        passung_ = std::move(passung);
        endResetModel();
    }

    // The extra row is the one with the fits, so row 1 of the table is row 0 of the grid.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(zeilen_) + 1; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : gitter_.Spalten(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int g = index.column();
        if (index.row() == 0) {
            // The last column has to leave here, because passung_ holds no entry for it: with 5
            // columns the fits run from 0 to 3.
            if (g + 1 >= gitter_.Spalten())
                return role == Qt::AccessibleTextRole ? QVariant(QStringLiteral("letzte Spalte")) : QVariant();
            const double p = passung_[std::size_t(g)];
            switch (role) {
            case Qt::DisplayRole:
                return Prozent(p) + QStringLiteral(" →");
            case Qt::AccessibleTextRole:
                return QStringLiteral("Passung zu Spalte %1: %2").arg(Name(g + 1), Prozent(p));
            // The bare number for the delegate, which draws the bar from it; the display text is
            // rounded and carries an arrow.
            case TBalkenDelegate::WertRolle:
                return p;
            case Qt::TextAlignmentRole:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return {};
            }
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        // Stelle gives the place of the letter in the coded text. A place past the end marks a
        // cell that the last, shorter row leaves empty. Letters are stored as numbers from 0, so 2
        // shows as C.
        const std::size_t stelle = gitter_.Stelle(std::size_t(index.row() - 1), g);
        return stelle < alle_.size() ? QString(QLatin1Char(char('A' + alle_[stelle]))) : QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        if (orientation == Qt::Horizontal)
            return role == Qt::DisplayRole ? Name(section) : QStringLiteral("Spalte ") + Name(section);
        // Section 0 is the row of fits, so the rows of letters count from 1 without any
        // correction.
        return section == 0 ? QStringLiteral("Passung") : QString::number(section);
    }

    // The letter of the stretch at a place: the order in which the cipher read it.
    QString Name(int platz) const { return QString(QLatin1Char(char('A' + gitter_.Anordnung()[std::size_t(platz)]))); }

private:
    const std::vector<std::uint8_t>& alle_;
    VH::Gitter gitter_;
    std::size_t zeilen_ = 0;
    // Entry g is the fit of the column at place g to the one at g + 1.
    std::vector<double> passung_;
};

TSeiteVertauschung::TSeiteVertauschung(const TVonHandDaten& daten, QWidget* parent) : TVonHandSeite(daten, parent)
{
    setObjectName(QStringLiteral("P_Vertauschung"));
    SE_Spalten = new QSpinBox(this);
    SE_Spalten->setObjectName(QStringLiteral("SE_Spalten"));
    SE_Spalten->setRange(2, VH::HoechsteSchluessellaenge);
    E_Schluessel = new QLineEdit(this);
    E_Schluessel->setObjectName(QStringLiteral("E_Schluessel"));
    // Limits the characters but not the number of columns; the handler for typed text checks that.
    E_Schluessel->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z ]{0,255}")), E_Schluessel));
    E_Schluessel->setFont(Schreibmaschine(this));
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(Beschriftung(QStringLiteral("S&palten:"), SE_Spalten, this));
    zeile->addWidget(SE_Spalten);
    zeile->addSpacing(fontMetrics().averageCharWidth() * 3);
    zeile->addWidget(Beschriftung(QStringLiteral("Sc&hlüssel:"), E_Schluessel, this));
    zeile->addWidget(E_Schluessel, 1);

    TV_Gitter = new QTableView(this);
    TV_Gitter->setObjectName(QStringLiteral("TV_Gitter"));
    TV_Gitter->setAccessibleName(QStringLiteral("Die Spalten des codierten Texts"));
    modell_ = new TGitterModell(daten_.Text.Alle, this);
    TV_Gitter->setModel(modell_);
    // The view does not take over a delegate, so it is given the view as parent to be deleted with
    // it.
    TV_Gitter->setItemDelegateForRow(0, new TBalkenDelegate(TV_Gitter));
    TV_Gitter->setSelectionBehavior(QAbstractItemView::SelectColumns);
    TV_Gitter->setSelectionMode(QAbstractItemView::SingleSelection);
    TV_Gitter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV_Gitter->setTabKeyNavigation(false);
    TV_Gitter->setFont(Schreibmaschine(this));
    TV_Gitter->horizontalHeader()->setFont(Schreibmaschine(this));
    TV_Gitter->verticalHeader()->setFont(font());
    TV_Gitter->horizontalHeader()->setSectionsMovable(true);
    // Fixed sizes spare the view from measuring the cells of a long text. The width is taken from
    // the widest fit expected, with two characters to spare.
    TV_Gitter->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TV_Gitter->horizontalHeader()->setDefaultSectionSize(
        QFontMetrics(Schreibmaschine(this)).horizontalAdvance(QStringLiteral("-100 % →")) + fontMetrics().averageCharWidth() * 2);
    TV_Gitter->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TV_Gitter->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The page has to see Alt+Left and Alt+Right before the table handles the arrow keys itself.
    TV_Gitter->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(zeile);
    layout->addWidget(Erklaerung(
        QStringLiteral("Die Buchstaben stehen in Spalten, so wie die Vertauschung sie gelesen hat: Spalte A zuerst, "
                       "dann B und so weiter. Ordnen Sie die Spalten, bis die Zeilen den Klartext ergeben: ziehen Sie "
                       "sie am Kopf, oder verschieben Sie die gewählte Spalte mit Alt+Links und Alt+Rechts. Der "
                       "Schlüssel nennt die Spalten von links nach rechts."),
        this));
    layout->addWidget(TV_Gitter, 1);
    layout->addWidget(Erklaerung(
        QStringLiteral("Passung: wie gut jede Spalte zu ihrer rechten Nachbarin passt, nach den Buchstabenpaaren der "
                       "Sprache. 100 % heißt: wie Nachbarn in fortlaufendem Text; um 0 %: wie zufällig "
                       "nebeneinandergestellt."),
        this));

    // Another number of columns starts afresh in reading order, since the old order says nothing
    // about the new columns: 4 gives 0, 1, 2, 3. The key field is rewritten to match.
    connect(SE_Spalten, &QSpinBox::valueChanged, this, [this](int k) {
        std::vector<int> folge(static_cast<std::size_t>(k));
        std::iota(folge.begin(), folge.end(), 0);
        Anordnen(folge);
    });
    // textEdited comes from typing alone, so the setText in Anordnen does not lead back here.
    // While the typed key gives too few or too many columns, the last order stays in place.
    connect(E_Schluessel, &QLineEdit::textEdited, this, [this](const QString& text) {
        std::vector<int> folge = VH::Anordnung_aus_Schluessel(text.toStdString());
        if (folge.size() >= 2 && folge.size() <= std::size_t(VH::HoechsteSchluessellaenge))
            Anordnen(std::move(folge), true);
    });
    connect(TV_Gitter->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int logisch, int von, int nach) { Spalte_gezogen(logisch, von, nach); });
    // Fills the table, the spin box and the key field for the first time. The page is not visible
    // yet, so the fits are zeros until showEvent.
    Anordnen({0, 1});
}

TSeiteVertauschung::~TSeiteVertauschung() = default;

// The page already counts as visible here, so this call works out the real fits that Anordnen left
// at zero before. The key field keeps what the user typed.
void TSeiteVertauschung::showEvent(QShowEvent* event)
{
    Anordnen(anordnung_, true);
    TVonHandSeite::showEvent(event);
}

// Changes of the order come through here, which keeps grid, spin box, key field and table in step.
// The list names the columns from left to right, with each number from 0 to k - 1 once. It is
// taken by value, so that callers can pass anordnung_ itself. feld_behalten leaves the key field
// alone, so a word being typed is not replaced by the letters of the order.
void TSeiteVertauschung::Anordnen(std::vector<int> anordnung, bool feld_behalten)
{
    anordnung_ = std::move(anordnung);
    const int k = int(anordnung_.size());
    {
        // Without the blocker, the new value would run the spin box's handler, which would throw
        // the order away for 0, 1, 2 and so on.
        const QSignalBlocker still(SE_Spalten);
        SE_Spalten->setValue(k);
    }
    // Built over all letters even when few rows show, because where a column starts depends on the
    // full length: with 100 letters in 4 columns, the second one read starts at letter 25,
    // wherever the display ends. The rows are rounded up, so a number of letters that k does not
    // divide still gets its last row.
    const VH::Gitter gitter(daten_.Text.Alle.size(), anordnung_);
    // A long text shows the first rows only, as many as hold the working letters.
    const std::size_t zeilen = std::min(gitter.Zeilen(), (VH::Arbeitsbuchstaben + std::size_t(k) - 1) / std::size_t(k));
    // Must be read before Setzen, whose reset clears the current cell. Without a current cell this
    // is -1, which the clamp below turns into the first column; after a change to fewer columns it
    // gives the last.
    const int spalte = TV_Gitter->currentIndex().column();
    // The fits need the language's pairs: worked out once the page shows (the window opens without them).
    modell_->Setzen(gitter, zeilen,
                    isVisible() ? VH::Nachbarpassung(daten_.Text.Alle, gitter, daten_.Sprache, zeilen)
                                : std::vector<double>(std::size_t(k - 1), 0.0));
    TV_Gitter->setCurrentIndex(modell_->index(0, std::clamp(spalte, 0, k - 1)));
    if (!feld_behalten)
        E_Schluessel->setText(QString::fromLatin1(gitter.Schluessel()));
    // Comes last, so that receivers asking for the key or the plain text get the new order.
    emit Geaendert();
}

// Swaps the column with its neighbour, with richtung -1 for left and 1 for right: place 2 to the
// left turns 0, 1, 2, 3 into 0, 2, 1, 3. At the edges, or with no column chosen (-1), nothing
// happens.
void TSeiteVertauschung::Verschieben(int platz, int richtung)
{
    const int ziel = platz + richtung;
    if (platz < 0 || ziel < 0 || ziel >= int(anordnung_.size()))
        return;
    std::vector<int> neu = anordnung_;
    std::swap(neu[std::size_t(platz)], neu[std::size_t(ziel)]);
    Anordnen(std::move(neu));
    // Anordnen keeps the old place current; the choice has to follow the column, so that pressing
    // the key again carries the same one further.
    TV_Gitter->setCurrentIndex(modell_->index(std::max(TV_Gitter->currentIndex().row(), 0), ziel));
}

// Dragging a column's head moves the column: the order changes, and the
// header goes back to showing the columns in that order.
void TSeiteVertauschung::Spalte_gezogen(int, int von, int nach)
{
    QHeaderView* kopf = TV_Gitter->horizontalHeader();
    {
        // Moving the section back would signal another move and call this method again.
        const QSignalBlocker still(kopf);
        // The model is about to deliver the columns in the new order, so a header that stayed
        // moved would apply the drag twice. With the header back in its natural order, its places
        // are also the indexes into anordnung_.
        kopf->moveSection(nach, von);
    }
    std::vector<int> neu = anordnung_;
    const int stueck = neu[std::size_t(von)];
    neu.erase(neu.begin() + von);
    // After the erase, nach is already the final place in both directions. Dragging the first of
    // 0, 1, 2, 3 to place 2 leaves 1, 2, 3 and then gives 1, 2, 0, 3.
    neu.insert(neu.begin() + nach, stueck);
    Anordnen(std::move(neu));
    TV_Gitter->setCurrentIndex(modell_->index(0, nach));
}

bool TSeiteVertauschung::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TV_Gitter && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys may carry the keypad flag, depending on the platform, so it is masked out
        // before the test for Alt alone.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            Verschieben(TV_Gitter->currentIndex().column(), key->key() == Qt::Key_Left ? -1 : 1);
            // Taken even when the column stands at the edge and does not move, so the table does
            // not act on the key as well.
            return true;
        }
    }
    return TVonHandSeite::eventFilter(watched, event);
}

// Any order of the columns is a complete key, so this page returns a value in all cases, and
// Klartext may use it unchecked.
std::optional<std::string> TSeiteVertauschung::Schluessel() const
{
    return VH::Gitter(daten_.Text.Alle.size(), anordnung_).Schluessel();
}

std::string TSeiteVertauschung::Klartext() const
{
    // An uncut text can go through the cipher itself. The start of a longer one cannot be decoded
    // alone, because its letters are spread over columns that run through the whole text.
    if (!daten_.Text.Gekuerzt())
        return Decodiert(*Schluessel());
    // The start of a long text: its letters read row by row off the first rows of the whole grid.
    const VH::Gitter gitter(daten_.Text.Alle.size(), anordnung_);
    const std::size_t k = anordnung_.size();
    // Starts from a copy, so that spaces and other characters keep their places while the letters
    // are replaced.
    std::string klar = daten_.Text.Anfang;
    std::size_t i = 0;
    for (char& c : klar)
        if (Codealgo::IstBuchstabe(c)) {
            // i counts letters and not characters. With 5 columns, letter 7 comes from row 7 / 5 =
            // 1 and column 7 % 5 = 2.
            c = char('A' + daten_.Text.Alle[gitter.Stelle(i / k, int(i % k))]);
            ++i;
        }
    return klar;
}

VH::Tipp TSeiteVertauschung::Tipp_fuer(const VH::Befund& befund) const
{
    return VH::Vertauschung_Tipp(befund, anordnung_);
}

void TSeiteVertauschung::Tipp_anwenden(const VH::Tipp& tipp)
{
    if (tipp.art == VH::Tipp::Art::Spaltenzahl) {
        // Goes through the spin box's handler and so starts again in reading order. If the number
        // is already set, no signal comes and the order stays.
        SE_Spalten->setValue(tipp.A);
    } else if (tipp.art == VH::Tipp::Art::Nachbarn) {
        std::vector<int> neu = anordnung_;
        // Puts column B directly to the right of column A: with A = 3 and B = 1, the order 0, 1,
        // 2, 3 becomes 0, 2, 3 and then 0, 2, 3, 1. Both must occur in the order.
        neu.erase(std::find(neu.begin(), neu.end(), tipp.B));
        // Looked up after the erase, which shifts the later columns and makes earlier iterators
        // unusable.
        const auto links = std::find(neu.begin(), neu.end(), tipp.A);
        // The erase left room for one entry, so the insert does not move the vector's memory, and
        // the difference of the two iterators is the place of B.
        const auto platz = neu.insert(links + 1, tipp.B) - neu.begin();
        Anordnen(std::move(neu));
        TV_Gitter->setCurrentIndex(modell_->index(0, int(platz)));
    }
}

QWidget* TSeiteVertauschung::Schluesselfeld() const
{
    return E_Schluessel;
}

void TSeiteVertauschung::Sprache_geaendert()
{
    // The fits come from the language's pairs of letters and have to be worked out again; order
    // and key field stay as they are.
    Anordnen(anordnung_, true);
}

QString TSeiteVertauschung::Zustand() const
{
    return QStringLiteral("Spalten: %1\nSchlüssel: %2").arg(anordnung_.size()).arg(QString::fromStdString(*Schluessel()));
}
