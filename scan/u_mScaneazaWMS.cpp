#include "scan/u_mScaneazaWMS.h"

#include "data/u_dmCon.h"
#include "platform/Error.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/NumberBox.h"
#include "scan/DocumentScans.h"
#include "scan/ScanQueue.h"
#include "scan/u_mProc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The single-precision value nearest 10^15.
constexpr double kMaxQuantity = 999999986991104.0;

// The grid's columns, in their order.
enum ReconciliationColumn { kArticol, kCant, kCantScanata, kCodBare, kLocatie };
// The article column's width where the window has room for it.
constexpr int kArticleWidth = 700;
// Narrower, even an elided name says nothing.
constexpr int kArticleMinimumWidth = 80;
// What the start of the barcode column holds: an EAN-13, the usual code;
// longer codes go on under the sideways scroll.
const QString kBarcodeGlimpse = QStringLiteral("0000000000000");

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

QWidget* panel(QWidget* parent, int height)
{
    auto* widget = new QWidget(parent);
    if (height > 0)
        widget->setFixedHeight(height);
    return widget;
}

} // namespace

TmScaneazaWMS::TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, TmProc& mProc, ScanQueue& scans, QString title,
                             ScanningRules rules)
    : errors_(errors), mProc_(mProc), session_(scans, dmCon, std::move(title), rules)
{
    setObjectName(QStringLiteral("mScaneazaWMS"));
    setWindowTitle(QStringLiteral("mScaneazaWMS"));
    resize(415, 615);
    buildPanels();
    Edit1->setSeparatorKey(rules.separator.functionKey);
    mScanariDoc = new DocumentScans(scans, dmCon.conNuv, this);
    errors_.run([this] { FormCreate(); });
    connectSession();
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
    ReconciliationModel& model = session_.reconciliation();
    StringGrid1 = new DataGrid(model.dsViewScanareStoc,
                               {{QStringLiteral("articol"), {}, kArticleWidth},
                                {QStringLiteral("cant"), QStringLiteral("q"), 55},
                                {QStringLiteral("cant_scanata"), QStringLiteral("qScan"), 55},
                                {QStringLiteral("cod_bare"), QStringLiteral("codBare"), 170},
                                {QStringLiteral("locatie"), QStringLiteral("locMag"), 200}},
                               LayoutScanari);
    StringGrid1->dataset().setRowBrush([&model](int row) { return model.tint(row); });
    // Names of one maker share their start and differ at the end (the
    // size, the pack): a name too long for its column keeps both.
    StringGrid1->setTextElideMode(Qt::ElideMiddle);
    lblLocMag = new QLabel(LayoutScanari);
    lblLocMag->setWordWrap(true);
    lblLocMag->setContentsMargins(5, 2, 5, 2);
    lblLocMag->hide();
    auto* gridBox = new QVBoxLayout(LayoutScanari);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gridBox->addWidget(StringGrid1);
    gridBox->addWidget(lblLocMag);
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

void TmScaneazaWMS::connectSession()
{
    connect(&session_, &ScanSession::reported, this, &TmScaneazaWMS::tell);
    connect(&session_, &ScanSession::cue, this, [this](const QString& sound) { mProc_.nuvPlay(sound); });
    connect(&session_, &ScanSession::newsChanged, this, [this] {
        showJournal();
        // Nothing waits any more: the word that something did would mislead.
        if (session_.news().waiting() == 0 && (Label2->text() == tr(kKept) || Label2->text() == tr(kKeptBusy)))
            Label2->clear();
    });
    connect(&session_, &ScanSession::gridFailed, this, &TmScaneazaWMS::sayBelow);
    connect(&session_, &ScanSession::gridLoaded, this, [this] {
        if (session_.reconciliation().isOpen() && Layout1->isVisible())
            LayoutTerminareScanare->setVisible(!session_.stopsByItself());
    });
    connect(&session_, &ScanSession::completed, this, &TmScaneazaWMS::showComplete);
    connect(&session_, &ScanSession::incomplete, this, [this](const QString& why) {
        showScanning();
        say(why);
    });
    // Others' scans read in keep the operator's scroll position.
    ReconciliationModel& model = session_.reconciliation();
    connect(&model, &ReconciliationModel::aboutToLoad, this,
            [this] { scrolled_ = StringGrid1->verticalScrollBar()->value(); });
    connect(&model, &ReconciliationModel::loaded, this, [this](bool live) {
        if (!live)
            return;
        StringGrid1->doItemsLayout(); // the scroll range of the new rows
        StringGrid1->verticalScrollBar()->setValue(scrolled_);
    });
    // A key pressed after a scan: a late refusal of it is listed, not heard as its answer.
    connect(Edit1, &QLineEdit::textEdited, &session_, &ScanSession::keyPressed);
    NumberBox1->installEventFilter(this);

    // The current line's locations follow it, and its figures as they change.
    const QAbstractItemModel* rows = StringGrid1->model();
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TmScaneazaWMS::showLocations);
    connect(rows, &QAbstractItemModel::modelReset, this, &TmScaneazaWMS::showLocations);
    connect(rows, &QAbstractItemModel::dataChanged, this, &TmScaneazaWMS::showLocations);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &TmScaneazaWMS::showLocations);
    StringGrid1->viewport()->installEventFilter(this);
}

bool TmScaneazaWMS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumberBox1 && event->type() == QEvent::KeyPress)
        session_.keyPressed();
    if (watched == StringGrid1->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

int TmScaneazaWMS::barcodeGlimpseWidth() const
{
    // The item view's text margin, on either side of a cell's text.
    const int margin = StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, StringGrid1) + 1;
    return std::min(StringGrid1->fontMetrics().horizontalAdvance(kBarcodeGlimpse) + 2 * margin,
                    StringGrid1->columnWidth(kCodBare));
}

void TmScaneazaWMS::fitColumns()
{
    // Where the window is narrower than the columns, the article gives way:
    // what the operator compares, q beside qScan, and the barcode are in
    // sight, and the sideways scroll is left to the locations, which then
    // show under the grid too.
    const int room = StringGrid1->viewport()->width();
    int beside = barcodeGlimpseWidth();
    for (const int quantity : {kCant, kCantScanata}) {
        if (!StringGrid1->isColumnHidden(quantity))
            beside += StringGrid1->columnWidth(quantity);
    }
    StringGrid1->setColumnWidth(kArticol, std::clamp(room - beside, kArticleMinimumWidth, kArticleWidth));
    const QHeaderView& header = *StringGrid1->horizontalHeader();
    lblLocMag->setVisible(header.sectionPosition(kLocatie) + header.sectionSize(kLocatie) > room);
}

void TmScaneazaWMS::showLocations()
{
    const QModelIndex current = StringGrid1->currentIndex();
    if (!current.isValid()) {
        lblLocMag->clear();
        return;
    }
    const auto cell = [&](int column) { return current.siblingAtColumn(column).data().toString(); };
    const QString name = cell(kArticol).isEmpty() ? cell(kCodBare) : cell(kArticol);
    const QString locations = cell(kLocatie);
    if (name.isEmpty() && locations.isEmpty())
        lblLocMag->clear();
    else if (locations.isEmpty())
        lblLocMag->setText(tr("%1: no location in this warehouse.").arg(name));
    else
        lblLocMag->setText(tr("Locations of %1: %2").arg(name, locations));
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
    session_.close();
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
        session_.setActive(isActiveWindow());
}

void TmScaneazaWMS::FormShow()
{
    pRezolvat = false;
    const DocumentKey& document = session_.document();
    // On these documents the operator counts without seeing what is expected.
    StringGrid1->setColumnHidden(kCant, session_.blind());
    fitColumns();
    Label1->setText(document.type + QLatin1Char(' ') + document.number + QStringLiteral(" din ") +
                    QLocale().toString(document.date, QLocale::ShortFormat));
    Label2->clear();
    Label3->clear();
    // Until this document's reconciliation is read, nothing on show may close
    // a document: when the read fails, the previous visit's buttons would
    // stamp this one.
    Layout1->show();
    LayoutMarcheazaListat->hide();
    LayoutTerminareScanare->hide();
    session_.setActive(isActiveWindow());
    try {
        session_.start();
    } catch (const db::DbError& e) {
        // Said on the screen, not in a box: the scanner may already be typing.
        mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
        say(joinedLines({tr("The document's list could not be read; scanning goes on, and the list comes with "
                            "the next scan."),
                         e.message()}));
        session_.tellEarlierOutcomes();
        showJournal();
        Edit1->setFocus();
        return;
    }
    session_.tellEarlierOutcomes();
    showJournal();
    if (session_.complete())
        showComplete();
    else
        showScanning();
}

void TmScaneazaWMS::showScanning()
{
    Layout1->show();
    LayoutMarcheazaListat->hide();
    LayoutTerminareScanare->setVisible(!session_.stopsByItself());
    Edit1->setFocus();
}

void TmScaneazaWMS::showComplete()
{
    // Hiding the box takes its focus, which would confirm a code half typed.
    Edit1->clearConfirmed();
    Layout1->hide();
    Label3->setText(QStringLiteral("nelistat"));
    LayoutMarcheazaListat->show();
    LayoutTerminareScanare->hide();
}

void TmScaneazaWMS::Edit1Validate(const QString& text)
{
    // Emptied whatever happens, or the scanner's next code would be typed
    // after this one; an emptied box stays unconfirmed, to be refused again.
    const auto emptied = qScopeGuard([this, &text] {
        if (text.isEmpty())
            Edit1->keepUnconfirmed();
        else
            Edit1->clearConfirmed();
    });
    NumberBox1->interpretText(); // a quantity typed but not yet confirmed counts
    session_.scan(text, NumberBox1->value());
}

void TmScaneazaWMS::say(const QString& words)
{
    Label2->setText(words);
}

void TmScaneazaWMS::sayBelow(const QString& words)
{
    Label2->setText(joinedLines({Label2->text(), words}));
}

QString TmScaneazaWMS::keptWords() const
{
    return session_.holdup() == Holdup::Busy ? tr(kKeptBusy) : tr(kKept);
}

void TmScaneazaWMS::tell(const ScanReport& report)
{
    using Kind = ScanReport::Kind;
    switch (report.kind) {
    case Kind::Taken:
        // Taken: the next scan is counted one by one again, whatever the server says.
        say(report.words);
        NumberBox1->setValue(1);
        break;
    case Kind::Kept:
        say(joinedLines({keptWords(), report.words}));
        break;
    case Kind::Stored:
    case Kind::RefusedLater:
    case Kind::BeingChecked: // said under the box, with the other scans held back
        break;
    case Kind::StoredAfterDrop:
        say(tr("The connection dropped, but the scan was stored."));
        break;
    case Kind::Refused:
        say(report.words);
        // The box comes back to what the operator had typed for this scan,
        // unless a quantity was typed since for the next one.
        if (NumberBox1->value() == 1)
            NumberBox1->setValue(report.typed);
        break;
    case Kind::UndoRefused:
    case Kind::NotTaken:
    case Kind::StoredAsTyped: // in place of what the label said when it was taken
        say(report.words);
        break;
    case Kind::Notice:
    case Kind::StoredNoArticle: // under what the label said when it was taken
        sayBelow(report.words);
        break;
    case Kind::Undoing:
        say(tr("Undoing the scan of %1.").arg(report.barcode));
        break;
    case Kind::Undone:
        say(tr("The scan of %1 is undone: a row of %2 is stored.")
                .arg(report.barcode, QLocale().toString(report.quantity, 'g', 15)));
        break;
    case Kind::Earlier: {
        const QString which =
            report.document == session_.document()
                ? report.barcode
                : QStringLiteral("%1 (%2 %3)").arg(report.barcode, report.document.type, report.document.number);
        sayBelow(tr("Earlier scan of %1: stored.").arg(which));
        break;
    }
    case Kind::Empty:
        say(QStringLiteral("completati codBare !"));
        break;
    }
}

void TmScaneazaWMS::showJournal()
{
    const ScanNews& news = session_.news();
    const QStringList refused = news.refusalLines(session_.document());
    lblAsteapta->setText(news.error.isEmpty()
                             ? news.holdupLine(session_.holdup(), session_.holdupWhy().section(QLatin1Char('\n'), 0, 0))
                             : news.error);
    lblAsteapta->setVisible(!lblAsteapta->text().isEmpty());
    lblRefuzuri->setText(refused.join(QLatin1Char('\n')));
    lblRefuzuri->setVisible(!refused.isEmpty());
    ButtonVazut->setVisible(!refused.isEmpty());
    LayoutJurnal->setVisible(lblAsteapta->isVisibleTo(LayoutJurnal) || !refused.isEmpty());
    // The waiting tint, while it comes or goes; a scan's own rows redraw
    // themselves.
    const bool tinted = session_.reconciliation().tintsWaiting();
    if (tinted || tinted_)
        StringGrid1->viewport()->update();
    tinted_ = tinted;
}

void TmScaneazaWMS::ButtonVazutClick()
{
    session_.acknowledgeRefusals();
    Edit1->setFocus();
}

void TmScaneazaWMS::ButtonScanariClick()
{
    mScanariDoc->load(session_);
    showModal(*mScanariDoc, [this](int) { Edit1->setFocus(); });
}

void TmScaneazaWMS::Button1Click()
{
    Edit1->setFocus();
}

void TmScaneazaWMS::NumberBox1Change()
{
    Edit1->setFocus();
}

void TmScaneazaWMS::Button2Click()
{
    try {
        session_.markPrinted();
        Label3->setText(QStringLiteral("listat"));
        pRezolvat = true;
        accept();
    } catch (const std::exception& e) {
        Label3->setText(messageOf(e));
    }
}

void TmScaneazaWMS::ButtonTerminareScanareClick()
{
    try {
        session_.endScanning();
        pRezolvat = true;
        accept();
    } catch (const std::exception& e) {
        say(messageOf(e));
    }
}
