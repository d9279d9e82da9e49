#include "scan/u_mScaneazaWMS.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"
#include "platform/Error.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/NumberBox.h"
#include "scan/DocumentScans.h"
#include "scan/Gs1.h"
#include "scan/Reconciliation.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mProc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The single-precision value nearest 10^15.
constexpr double kMaxQuantity = 999999986991104.0;

// Calm tints for the reconciliation rows, readable on a small screen.
const QColor kDone{0xD9, 0xF2, 0xD9};       // scanned as expected
const QColor kOver{0xFF, 0xE0, 0xB3};       // more than expected
const QColor kUnexpected{0xF8, 0xD0, 0xD0}; // not on the document, or unknown
const QColor kWaiting{0xD0, 0xE4, 0xF8};    // scans of it not yet stored: not counted

// The document key into a query's or a statement's parameters.
template <typename Statement> void setKey(Statement& s, const TmScaneazaWMS& screen)
{
    s.param(QStringLiteral("pDataDoc")).setValue(screen.pDataDoc);
    s.param(QStringLiteral("pTipDoc")).setValue(screen.pTipDoc);
    s.param(QStringLiteral("pNrDoc")).setValue(screen.pNrDoc);
}

// A barcode longer than the column that stores it.
constexpr int kBarcodeLength = 48;

const QString kWaitingCue = QStringLiteral("beepAsteapta.wav");
const char* const kKept =
    QT_TRANSLATE_NOOP("TmScaneazaWMS", "Kept on this terminal: it is sent once the network is back.");
const char* const kKeptBusy = QT_TRANSLATE_NOOP(
    "TmScaneazaWMS", "Kept on this terminal: the server cannot store it now, and it is sent again shortly.");

// The non-empty lines, one under the other.
QString joinedLines(const QStringList& lines)
{
    QStringList kept = lines;
    kept.removeAll(QString());
    return kept.join(QLatin1Char('\n'));
}

// What a GS1 label says beside its article, for the operator to read.
QString gs1Words(const gs1::Label& label, double quantity)
{
    const QLocale locale;
    QStringList details;
    if (!label.lot.isEmpty())
        details << TmScaneazaWMS::tr("lot %1").arg(label.lot);
    if (label.expiry)
        details << TmScaneazaWMS::tr("expiry %1").arg(locale.toString(*label.expiry, QLocale::ShortFormat));
    if (!label.serial.isEmpty())
        details << TmScaneazaWMS::tr("serial %1").arg(label.serial);
    if (!label.sscc.isEmpty())
        details << TmScaneazaWMS::tr("pallet %1").arg(label.sscc);
    // A carton's contents (02) rather than the carton itself (01).
    const QString what = label.contents ? TmScaneazaWMS::tr("GS1 label: %1 of GTIN %2 (contents).")
                                        : TmScaneazaWMS::tr("GS1 label: %1 of GTIN %2.");
    QStringList lines{what.arg(locale.toString(quantity, 'g', 15), label.gtin14)};
    if (!details.isEmpty())
        lines << details.join(QLatin1String(", ")) + QLatin1Char('.');
    if (label.expiry && *label.expiry < QDate::currentDate())
        lines << TmScaneazaWMS::tr("Expired: the expiry date, %1, has passed.")
                     .arg(locale.toString(*label.expiry, QLocale::ShortFormat));
    return lines.join(QLatin1Char('\n'));
}

QWidget* panel(QWidget* parent, int height)
{
    auto* widget = new QWidget(parent);
    if (height > 0)
        widget->setFixedHeight(height);
    return widget;
}

} // namespace

TmScaneazaWMS::TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, const TdmWMS& dmWMS, TmProc& mProc,
                             ScanQueue& scans, QString title, ScanningRules rules)
    : dsViewScanareStoc(QStringLiteral("dsViewScanareStoc"), dmCon.conNuv),
      PgSQL1(QStringLiteral("PgSQL1"), dmCon.conNuv), PgSQL2(QStringLiteral("PgSQL2"), dmCon.conNuv), errors_(errors),
      dmCon_(dmCon), dmWMS_(dmWMS), mProc_(mProc), scans_(scans), title_(std::move(title)), rules_(rules)
{
    setObjectName(QStringLiteral("mScaneazaWMS"));
    setWindowTitle(QStringLiteral("mScaneazaWMS"));
    resize(415, 615);
    declareQueries();
    buildPanels();
    mScanariDoc = new DocumentScans(scans_, dmCon.conNuv, this);
    errors_.run([this] { FormCreate(); });
    connect(&scans_, &ScanQueue::settled, this, [this](const JournalScan& scan) {
        try {
            scanSettled(scan);
        } catch (const JournalError& e) {
            Label2->setText(e.message()); // the outcome is told again at the next visit
        }
    });
    connect(&scans_, &ScanQueue::gridRead, this, [this](const GridRead& read) { gridRead(read); });
    connect(&scans_, &ScanQueue::linkChanged, this, [this] { linkChanged(); });
    connect(&scans_, &ScanQueue::checking, this, [this] {
        if (isVisible())
            showJournal();
    });
    connect(&scans_, &ScanQueue::journalSetAside, this, [this] {
        if (isVisible())
            tellJournalSetAside();
    });
}

void TmScaneazaWMS::declareQueries()
{
    declareReconciliation(dsViewScanareStoc);

    PgSQL1.setSql(db::sqlResource(QStringLiteral("scan/u_mScaneazaWMS.PgSQL1.sql")));
    PgSQL1.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    PgSQL2.setSql(db::sqlResource(QStringLiteral("scan/u_mScaneazaWMS.PgSQL2.sql")));
    PgSQL2.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
}

void TmScaneazaWMS::buildPanels()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Layout0 = panel(this, 33);
    Label1 = new QLabel(Layout0);
    look::colourText(*Label1, look::kChocolate, true);
    ButtonScanari = new QPushButton(tr("Scans (F2)"), Layout0);
    ButtonScanari->setFocusPolicy(Qt::NoFocus); // the scanner types on into the barcode box
    auto* titleRow = new QHBoxLayout(Layout0);
    titleRow->setContentsMargins(5, 2, 8, 2);
    titleRow->addWidget(Label1, 1);
    titleRow->addWidget(ButtonScanari);
    column->addWidget(Layout0);

    Layout1 = panel(this, 112);
    NumberBox1 = new NumberBox(1, kMaxQuantity, Layout1);
    NumberBox1->setGeometry(8, 12, 57, 32);
    Edit1 = new ConfirmEdit(errors_, Layout1);
    Edit1->setGeometry(80, 12, 225, 32);
    Edit1->setPlaceholderText(QStringLiteral("cod bare"));
    Button1 = new QPushButton(QStringLiteral("OK"), Layout1);
    Button1->setGeometry(312, 4, 90, 44);
    look::tomatoWhilePressed(*Button1);
    Label2 = new QLabel(Layout1);
    Label2->setGeometry(8, 48, 401, 57);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    look::colourText(*Label2, look::kChocolate);
    column->addWidget(Layout1);

    // Nothing here takes the focus: a scanner's next code must reach the
    // barcode box whatever is shown.
    LayoutJurnal = panel(this, 0);
    lblAsteapta = new QLabel(LayoutJurnal);
    lblAsteapta->setWordWrap(true);
    lblRefuzuri = new QLabel(LayoutJurnal);
    lblRefuzuri->setWordWrap(true);
    look::colourText(*lblRefuzuri, look::kChocolate, true);
    ButtonVazut = new QPushButton(tr("Seen"), LayoutJurnal);
    ButtonVazut->setFocusPolicy(Qt::NoFocus);
    auto* journalBox = new QVBoxLayout(LayoutJurnal);
    journalBox->setContentsMargins(8, 0, 8, 4);
    journalBox->addWidget(lblAsteapta);
    journalBox->addWidget(lblRefuzuri);
    journalBox->addWidget(ButtonVazut, 0, Qt::AlignLeft);
    column->addWidget(LayoutJurnal);

    LayoutTerminareScanare = panel(this, 64);
    ButtonTerminareScanare = new QPushButton(QStringLiteral("Terminare Scanare"), LayoutTerminareScanare);
    ButtonTerminareScanare->setGeometry(8, 0, 169, 44);
    look::tomatoWhilePressed(*ButtonTerminareScanare);
    column->addWidget(LayoutTerminareScanare);

    LayoutMarcheazaListat = panel(this, 112);
    Button2 = new QPushButton(QStringLiteral("Marcheaza Listat"), LayoutMarcheazaListat);
    Button2->setGeometry(8, 32, 145, 44);
    look::tomatoWhilePressed(*Button2);
    Label3 = new QLabel(LayoutMarcheazaListat);
    Label3->setGeometry(160, 0, 249, 105);
    Label3->setWordWrap(true);
    look::colourText(*Label3, look::kChocolate, true);
    column->addWidget(LayoutMarcheazaListat);

    LayoutScanari = panel(this, 0);
    StringGrid1 = new DataGrid(dsViewScanareStoc,
                               {{QStringLiteral("articol"), {}, 700},
                                {QStringLiteral("cant"), QStringLiteral("q"), 55},
                                {QStringLiteral("cant_scanata"), QStringLiteral("qScan"), 55},
                                {QStringLiteral("cod_bare"), QStringLiteral("codBare"), 170},
                                {QStringLiteral("locatie"), QStringLiteral("locMag"), 200}},
                               LayoutScanari);
    StringGrid1->dataset().setRowBrush([this](int row) { return rowTint(row); });
    auto* gridBox = new QVBoxLayout(LayoutScanari);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gridBox->addWidget(StringGrid1);
    column->addWidget(LayoutScanari, 1);

    setTabOrder(NumberBox1, Edit1);
    setTabOrder(Edit1, Button1);

    Edit1->setOnConfirm([this](const QString& text) { Edit1Validate(text); });
    connect(Button1, &QPushButton::clicked, this, errors_.wrap([this] { Button1Click(); }));
    connect(NumberBox1, &QDoubleSpinBox::valueChanged, this, errors_.wrap([this] { NumberBox1Change(); }));
    connect(Button2, &QPushButton::clicked, this, errors_.wrap([this] { Button2Click(); }));
    connect(ButtonTerminareScanare, &QPushButton::clicked, this,
            errors_.wrap([this] { ButtonTerminareScanareClick(); }));
    connect(ButtonVazut, &QPushButton::clicked, this, errors_.wrap([this] { ButtonVazutClick(); }));
    connect(ButtonScanari, &QPushButton::clicked, this, errors_.wrap([this] { ButtonScanariClick(); }));
}

void TmScaneazaWMS::FormCreate()
{
    LayoutMarcheazaListat->hide();
    LayoutTerminareScanare->hide();
    LayoutJurnal->hide();
}

void TmScaneazaWMS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    errors_.run([this] { FormShow(); });
}

void TmScaneazaWMS::hideEvent(QHideEvent* event)
{
    scans_.unwatch();
    QDialog::hideEvent(event);
}

void TmScaneazaWMS::keyPressEvent(QKeyEvent* event)
{
    // What the barcode box leaves: F2 opens the scans from the keypad.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        errors_.run([this] { ButtonScanariClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TmScaneazaWMS::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Others' scans are looked for while the operator has this screen in
    // front; a terminal left on another window costs the server nothing.
    if (event->type() == QEvent::ActivationChange)
        scans_.setLive(isActiveWindow());
}

ScanServer TmScaneazaWMS::server() const
{
    const db::ConnectionSettings& s = dmCon_.conNuv.settings();
    return {s.host, s.port, s.database};
}

DocumentKey TmScaneazaWMS::document() const
{
    return {pDataDoc, pTipDoc, pNrDoc};
}

bool TmScaneazaWMS::isOnScreen(const JournalScan& scan) const
{
    return isVisible() && scan.server == server() && scan.document == document();
}

bool TmScaneazaWMS::blindDocument() const
{
    return pTipDoc == QLatin1String("NIR") || pTipDoc == QLatin1String("Inv");
}

void TmScaneazaWMS::FormShow()
{
    pRezolvat = false;
    vSeOpresteScanarea = dmWMS_.dsDocDeScanatKTse_opreste_scanarea.asBool();
    // On these documents the operator counts without seeing what is expected.
    StringGrid1->setColumnHidden(1, blindDocument());
    Label1->setText(pTipDoc + QLatin1Char(' ') + pNrDoc + QStringLiteral(" din ") +
                    QLocale().toString(pDataDoc, QLocale::ShortFormat));
    Label2->clear();
    Label3->clear();
    showScanInputOnly();

    firstScan_ = 0;
    lastScan_ = 0;
    lastStoredBarcode_.clear();
    scans_.setConnectionSettings(dmCon_.conNuv.settings());
    showJournal();

    setKey(dsViewScanareStoc, *this);
    // Watched first: when this read fails, the one after the next scan
    // brings the grid.
    scans_.watch(server(), document(), dsViewScanareStoc.selectStatement());
    scans_.setLive(isActiveWindow());
    try {
        dsViewScanareStoc.open();
    } catch (const db::DbError& e) {
        // Said on the screen, not in a box: the scanner may already be typing.
        refuseAloud(joinedLines({tr("The document's list could not be read; scanning goes on, and "
                                    "the list comes with the next scan."),
                                 e.message()}));
        tellEarlierOutcomes();
        Edit1->setFocus();
        return;
    }
    tellEarlierOutcomes();
    tellJournalSetAside();

    if (vSeOpresteScanarea && totalsEqual()) {
        Label3->setText(QStringLiteral("nelistat"));
        Layout1->hide();
        LayoutMarcheazaListat->show();
        LayoutTerminareScanare->hide();
    } else {
        Layout1->show();
        LayoutMarcheazaListat->hide();
        LayoutTerminareScanare->setVisible(!vSeOpresteScanarea);
        Edit1->setFocus();
    }
}

void TmScaneazaWMS::showScanInputOnly()
{
    // Until this document's reconciliation is read, nothing on show may close
    // a document: when the read fails, the previous visit's buttons would
    // stamp this one, and its rows would stand under this title.
    Layout1->show();
    LayoutMarcheazaListat->hide();
    LayoutTerminareScanare->hide();
    dsViewScanareStoc.close();
}

bool TmScaneazaWMS::totalsEqual() const
{
    // The totals stand on every row; no row, or an empty total, reads as 0.
    const double expected = dsViewScanareStoc.currentValue(QStringLiteral("sum_cant")).toDouble();
    const double scanned = dsViewScanareStoc.currentValue(QStringLiteral("sum_cant_scanata")).toDouble();
    return expected == scanned;
}

void TmScaneazaWMS::Edit1Validate(const QString& text)
{
    if (text.isEmpty()) {
        refuseAloud(QStringLiteral("completati codBare !"));
        Edit1->keepUnconfirmed();
        return;
    }
    recordScan(text);
}

void TmScaneazaWMS::refuseAloud(const QString& message)
{
    // Never a box: the scanner's next code would land in it.
    mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
    Label2->setText(message);
}

void TmScaneazaWMS::recordScan(const QString& barcode)
{
    // Emptied whatever happens, or the scanner's next code would be typed
    // after this one.
    const auto emptied = qScopeGuard([this] { Edit1->clearConfirmed(); });
    const gs1::Reading label = rules_.gs1 ? gs1::read(barcode, QDate::currentDate()) : gs1::Reading{};
    if (label.kind == gs1::Kind::Refused) {
        refuseAloud(label.why);
        return;
    }
    if (label.kind == gs1::Kind::Plain && barcode.size() > kBarcodeLength) {
        refuseAloud(tr("The barcode %1… has %2 characters, more than the %3 a scan can hold: it was not "
                       "taken.")
                        .arg(barcode.left(16))
                        .arg(barcode.size())
                        .arg(kBarcodeLength));
        return;
    }
    NumberBox1->interpretText(); // a quantity typed but not yet confirmed counts
    JournalScan scan;
    scan.server = server();
    scan.document = document();
    scan.barcode = barcode;
    scan.quantity = NumberBox1->value();
    if (label.kind == gs1::Kind::Label) {
        // The server stores the form of the GTIN its articles use.
        scan.barcode = label.label.defaultForm();
        scan.gtin = label.label.gtin14;
        scan.quantity *= double(label.label.count.value_or(1));
    }
    scan.operatorCode = dmCon_.glUser;
    scan.terminal = title_;
    scan.scannedAt = QDateTime::currentDateTime();
    try {
        lastScan_ = scans_.take(scan).id;
        if (firstScan_ == 0)
            firstScan_ = lastScan_;
    } catch (const JournalError& e) {
        refuseAloud(joinedLines({tr("The scan of %1 could not be kept on this terminal, so it was not "
                                    "taken: scan it again once the journal can be written.")
                                     .arg(barcode),
                                 e.message()}));
        return;
    }
    // Taken: the next scan is counted one by one again, whatever the server says.
    const QString said = label.kind == gs1::Kind::Label ? gs1Words(label.label, scan.quantity) : QString();
    Label2->setText(said);
    NumberBox1->setValue(1);
    if (scans_.offline()) {
        sayKept();
        Label2->setText(joinedLines({Label2->text(), said}));
    }
    showJournal();
}

void TmScaneazaWMS::sayKept()
{
    mProc_.nuvPlay(kWaitingCue);
    Label2->setText(scans_.holdup() == Holdup::Busy ? tr(kKeptBusy) : tr(kKept));
}

void TmScaneazaWMS::scanSettled(const JournalScan& scan)
{
    if (!isOnScreen(scan))
        return; // told later, by the menu or the screen of its document
    ScanJournal& journal = scans_.journal();
    if (scan.state == ScanState::Stored) {
        mProc_.nuvPlay(QStringLiteral("beepOK.mp3"));
        lastStoredBarcode_ = scan.barcode;
        if (firstScan_ == 0 || scan.id < firstScan_)
            Label2->setText(joinedLines({Label2->text(), tr("Earlier scan of %1: stored.").arg(scan.barcode)}));
        else if (!scan.message.isEmpty())
            Label2->setText(tr("The connection dropped, but the scan was stored."));
        else if (scan.reverses != 0)
            Label2->setText(tr("The scan of %1 is undone: a row of %2 is stored.")
                                .arg(scan.barcode, QLocale().toString(scan.quantity, 'g', 15)));
        journal.tell(scan.id);
    } else if (scan.state == ScanState::Refused) {
        mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
        if (scan.id == lastScan_) {
            // Heard and read at once, as the operator scanned it; the
            // quantity comes back for the scan that puts it right.
            Label2->setText(scan.message);
            journal.acknowledge(scan.id);
            if (NumberBox1->value() == 1 && scan.reverses == 0)
                NumberBox1->setValue(scan.quantity);
        } else {
            journal.tell(scan.id);
        }
    }
    showJournal();
    // Nothing waits any more: the word that something did would mislead.
    if (unsettledScans() == 0 && (Label2->text() == tr(kKept) || Label2->text() == tr(kKeptBusy)))
        Label2->clear();
}

void TmScaneazaWMS::gridRead(const GridRead& read)
{
    if (!isVisible() || read.server != server() || read.document != document())
        return;
    if (!read.rows) {
        Label2->setText(joinedLines({Label2->text(), tr("The list could not be refreshed; it shows what "
                                                        "the server had before.\n%1")
                                                         .arg(read.error)}));
        return;
    }
    try {
        if (read.live)
            loadKeepingPlace(*read.rows);
        else
            dsViewScanareStoc.load(*read.rows);
        // Completion counts what the server holds, and waits for the rest.
        if (vSeOpresteScanarea && Layout1->isVisible() && unsettledScans() == 0 && totalsEqual()) {
            Layout1->hide();
            Label3->setText(QStringLiteral("nelistat"));
            LayoutMarcheazaListat->show();
            mProc_.nuvPlay(QStringLiteral("beepGata.mp3"));
        }
        if (!read.live && !lastStoredBarcode_.isEmpty() &&
            dsViewScanareStoc.currentValue(QStringLiteral("cod_bare")).toString() != lastStoredBarcode_)
            dsViewScanareStoc.locate(QStringLiteral("cod_bare"), lastStoredBarcode_);
    } catch (const db::DbError& e) {
        Label2->setText(joinedLines({Label2->text(), e.message()}));
    }
    if (dsViewScanareStoc.isOpen() && Layout1->isVisible())
        LayoutTerminareScanare->setVisible(!vSeOpresteScanarea);
}

void TmScaneazaWMS::loadKeepingPlace(const db::Result& rows)
{
    const int articleColumn = dsViewScanareStoc.columnIndex(QStringLiteral("articol"));
    const int barcodeColumn = dsViewScanareStoc.columnIndex(QStringLiteral("cod_bare"));
    const int current = dsViewScanareStoc.currentRow();
    const bool placed = dsViewScanareStoc.isOpen() && current >= 0;
    const QVariant article = placed ? dsViewScanareStoc.value(current, articleColumn) : QVariant();
    const QVariant barcode = placed ? dsViewScanareStoc.value(current, barcodeColumn) : QVariant();
    const int scrolled = StringGrid1->verticalScrollBar()->value();
    dsViewScanareStoc.load(rows);
    if (placed) {
        // By its key: rows others scanned may now stand above it.
        for (int row = 0; row < dsViewScanareStoc.rowCount(); ++row) {
            if (dsViewScanareStoc.value(row, articleColumn) == article &&
                dsViewScanareStoc.value(row, barcodeColumn) == barcode) {
                dsViewScanareStoc.setCurrentRow(row);
                break;
            }
        }
    }
    StringGrid1->doItemsLayout(); // the scroll range of the new rows
    StringGrid1->verticalScrollBar()->setValue(scrolled);
}

QString TmScaneazaWMS::articleOf(const QString& barcode) const
{
    if (!dsViewScanareStoc.isOpen())
        return QString();
    const int barcodeColumn = dsViewScanareStoc.columnIndex(QStringLiteral("cod_bare"));
    const int articleColumn = dsViewScanareStoc.columnIndex(QStringLiteral("articol"));
    QStringList articles;
    for (int row = 0; row < dsViewScanareStoc.rowCount(); ++row) {
        if (dsViewScanareStoc.value(row, barcodeColumn).toString() == barcode)
            articles << dsViewScanareStoc.value(row, articleColumn).toString();
    }
    articles.removeAll(QString());
    return articles.join(QLatin1String(", "));
}

void TmScaneazaWMS::linkChanged()
{
    const bool holding = scans_.offline();
    // The scans just tried are kept, not lost: the operator hears so once,
    // not at every try that meets the same trouble.
    const bool news = holding && !heldBack_;
    heldBack_ = holding;
    if (!isVisible())
        return;
    if (news && unsettledScans() > 0)
        sayKept();
    showJournal();
}

int TmScaneazaWMS::unsettledScans() const
{
    int count = 0;
    for (const UnsettledBarcode& b : unsettled_)
        count += b.scans;
    return count;
}

void TmScaneazaWMS::showJournal()
{
    QStringList refused;
    try {
        ScanJournal& journal = scans_.journal();
        unsettled_ = journal.unsettled(server(), document());
        for (const JournalScan& scan : journal.refusals()) {
            const QString where = scan.document == document()
                                      ? QString()
                                      : QStringLiteral(" (%1 %2)").arg(scan.document.type, scan.document.number);
            refused << tr("Refused: %1%2: %3").arg(scan.barcode, where, scan.message);
        }
    } catch (const JournalError& e) {
        unsettled_.clear();
        lblAsteapta->setText(e.message());
        lblAsteapta->show();
        LayoutJurnal->show();
        return;
    }
    lblAsteapta->setText(journalLine(unsettledScans()));
    lblAsteapta->setVisible(!lblAsteapta->text().isEmpty());
    lblRefuzuri->setText(refused.join(QLatin1Char('\n')));
    lblRefuzuri->setVisible(!refused.isEmpty());
    ButtonVazut->setVisible(!refused.isEmpty());
    LayoutJurnal->setVisible(lblAsteapta->isVisibleTo(LayoutJurnal) || !refused.isEmpty());
    StringGrid1->viewport()->update(); // the waiting tint
}

QString TmScaneazaWMS::journalLine(int waiting) const
{
    QStringList lines;
    int checking = 0;
    for (const UnsettledBarcode& b : unsettled_)
        checking += b.checking;
    // While no server answers, every scan waits for the network alike.
    if (scans_.holdup() == Holdup::Unreachable)
        checking = 0;
    if (checking > 0)
        lines << (checking == 1 ? tr("1 scan is being checked with the server: the answer to its storing was lost.")
                                : tr("%1 scans are being checked with the server: the answer to their storing "
                                     "was lost.")
                                      .arg(checking));
    // Said only while scans are held back: on a working link a scan waits
    // a few milliseconds, and a line that comes and goes with each one
    // would only flicker.
    const QString why = scans_.offlineReason().section(QLatin1Char('\n'), 0, 0);
    waiting -= checking;
    switch (scans_.holdup()) {
    case Holdup::Unreachable:
        if (waiting > 0)
            lines << (waiting == 1 ? tr("1 scan waits for the network.")
                                   : tr("%1 scans wait for the network.").arg(waiting)) +
                         QLatin1Char(' ') + tr("The database server cannot be reached now; scanning goes on.") +
                         QLatin1Char('\n') + why;
        break;
    case Holdup::Busy:
        if (waiting > 0)
            lines << (waiting == 1 ? tr("1 scan waits: the database server cannot store it now, and it is sent again "
                                        "shortly.")
                                   : tr("%1 scans wait: the database server cannot store them now, and they are sent "
                                        "again shortly.")
                                         .arg(waiting)) +
                         QLatin1Char('\n') + why;
        break;
    case Holdup::Journal:
    case Holdup::OtherCopy:
        lines << why;
        break;
    case Holdup::None:
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

void TmScaneazaWMS::tellEarlierOutcomes()
{
    // Outcomes that came while no screen of their document was open, or in
    // a run before this one: one line each, refusals stay listed until seen.
    QStringList news;
    try {
        ScanJournal& journal = scans_.journal();
        for (const JournalScan& scan : journal.untold()) {
            if (scan.state == ScanState::Stored) {
                const QString which =
                    scan.document == document()
                        ? scan.barcode
                        : QStringLiteral("%1 (%2 %3)").arg(scan.barcode, scan.document.type, scan.document.number);
                news << tr("Earlier scan of %1: stored.").arg(which);
            }
            journal.tell(scan.id);
        }
    } catch (const JournalError& e) {
        news << e.message();
    }
    if (!news.isEmpty())
        Label2->setText(joinedLines({Label2->text(), news.join(QLatin1Char('\n'))}));
}

void TmScaneazaWMS::tellJournalSetAside()
{
    if (const QString words = scans_.takeJournalNotice(); !words.isEmpty()) {
        mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
        Label2->setText(joinedLines({Label2->text(), words}));
    }
}

void TmScaneazaWMS::ButtonVazutClick()
{
    ScanJournal& journal = scans_.journal();
    for (const JournalScan& scan : journal.refusals())
        journal.acknowledge(scan.id);
    showJournal();
    Edit1->setFocus();
}

void TmScaneazaWMS::ButtonScanariClick()
{
    mScanariDoc->load({.server = server(),
                       .document = document(),
                       .operatorCode = dmCon_.glUser,
                       .undoAllowed = rules_.undo,
                       .articleOf = [this](const QString& barcode) { return articleOf(barcode); },
                       .undo = [this](const JournalScan& scan) { return undoScan(scan); }});
    showModal(*mScanariDoc, [this](int) { Edit1->setFocus(); });
}

QString TmScaneazaWMS::undoScan(const JournalScan& scan)
{
    JournalScan undoing;
    undoing.server = scan.server;
    undoing.document = scan.document;
    undoing.barcode = scan.barcode;
    undoing.quantity = -scan.quantity;
    undoing.operatorCode = dmCon_.glUser;
    undoing.terminal = title_;
    undoing.scannedAt = QDateTime::currentDateTime();
    undoing.reverses = scan.id;
    try {
        const qint64 id = scans_.take(undoing).id;
        if (id == 0) {
            const QString refusal = tr("The scan of %1 at %2 is undone already, or not stored: it is "
                                       "not undone again.")
                                        .arg(scan.barcode, scan.scannedAt.time().toString(QStringLiteral("HH:mm:ss")));
            refuseAloud(refusal);
            return refusal;
        }
        lastScan_ = id;
        if (firstScan_ == 0)
            firstScan_ = lastScan_;
    } catch (const JournalError& e) {
        refuseAloud(e.message());
        return e.message();
    }
    Label2->setText(tr("Undoing the scan of %1.").arg(scan.barcode));
    if (scans_.offline())
        sayKept();
    showJournal();
    return QString();
}

void TmScaneazaWMS::Button1Click()
{
    Edit1->setFocus();
}

void TmScaneazaWMS::NumberBox1Change()
{
    Edit1->setFocus();
}

QString TmScaneazaWMS::unsettledRefusal() const
{
    const int waiting = unsettledScans();
    if (waiting == 0)
        return QString();
    return waiting == 1 ? tr("1 scan of this document is not stored yet: it can be closed once the server has them.")
                        : tr("%1 scans of this document are not stored yet: it can be closed once the server has them.")
                              .arg(waiting);
}

void TmScaneazaWMS::Button2Click()
{
    if (const QString refusal = unsettledRefusal(); !refusal.isEmpty()) {
        Label3->setText(refusal);
        return;
    }
    setKey(PgSQL1, *this);
    try {
        PgSQL1.execute();
        Label3->setText(QStringLiteral("listat"));
        pRezolvat = true;
        accept();
    } catch (const std::exception& e) {
        Label3->setText(messageOf(e));
    }
}

void TmScaneazaWMS::ButtonTerminareScanareClick()
{
    if (const QString refusal = unsettledRefusal(); !refusal.isEmpty()) {
        Label2->setText(refusal);
        return;
    }
    setKey(PgSQL2, *this);
    try {
        PgSQL2.execute();
        pRezolvat = true;
        accept();
    } catch (const std::exception& e) {
        Label2->setText(messageOf(e));
    }
}

QBrush TmScaneazaWMS::rowTint(int row) const
{
    const QString barcode =
        dsViewScanareStoc.value(row, dsViewScanareStoc.columnIndex(QStringLiteral("cod_bare"))).toString();
    for (const UnsettledBarcode& b : unsettled_) {
        if (b.barcode == barcode && scans_.offline())
            return kWaiting;
    }
    if (blindDocument())
        return {};
    const QVariant expected = dsViewScanareStoc.value(row, dsViewScanareStoc.columnIndex(QStringLiteral("cant")));
    const QVariant scanned =
        dsViewScanareStoc.value(row, dsViewScanareStoc.columnIndex(QStringLiteral("cant_scanata")));
    if (scanned.isNull())
        return {};
    if (expected.isNull())
        return kUnexpected;
    if (scanned.toDouble() == expected.toDouble())
        return kDone;
    return scanned.toDouble() > expected.toDouble() ? kOver : QBrush();
}
