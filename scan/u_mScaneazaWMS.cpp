#include "scan/u_mScaneazaWMS.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"
#include "platform/Error.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/NumberBox.h"
#include "platform/ui/WaitCursor.h"
#include "scan/Reconciliation.h"
#include "scan/u_dmWMS.h"
#include "shell/u_mProc.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The single-precision value nearest 10^15.
constexpr double kMaxQuantity = 999999986991104.0;

// Calm tints for the reconciliation rows, readable on a small screen.
const QColor kDone{0xD9, 0xF2, 0xD9};       // scanned as expected
const QColor kOver{0xFF, 0xE0, 0xB3};       // more than expected
const QColor kUnexpected{0xF8, 0xD0, 0xD0}; // not on the document, or unknown

// The document key into a query's or a statement's parameters.
template <typename Statement> void setKey(Statement& s, const TmScaneazaWMS& screen)
{
    s.param(QStringLiteral("pDataDoc")).setValue(screen.pDataDoc);
    s.param(QStringLiteral("pTipDoc")).setValue(screen.pTipDoc);
    s.param(QStringLiteral("pNrDoc")).setValue(screen.pNrDoc);
}

// How often, and how far apart, the server is asked about a scan whose
// connection broke before its commit was answered.
constexpr int kSettleTries = 20;
constexpr unsigned long kSettlePauseMs = 50;

// Whether a failed call is worth another at once: not when the server was
// silent or could not be reached, which would only keep the operator waiting
// for the time-outs again.
bool worthAskingAgain(const db::DbError& e)
{
    return e.cause() == db::DbError::Cause::Server || e.cause() == db::DbError::Cause::ConnectionLost;
}

// Where a connection's transaction ids belong.
QString serverOf(const db::Connection& connection)
{
    const db::ConnectionSettings& s = connection.settings();
    return QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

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

TmScaneazaWMS::TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, const TdmWMS& dmWMS, TmProc& mProc,
                             QString title)
    : dsViewScanareStoc(QStringLiteral("dsViewScanareStoc"), dmCon.conNuv),
      dsDocPozMarfaTM(QStringLiteral("dsDocPozMarfaTM"), dmCon.conNuv), PgSQL1(QStringLiteral("PgSQL1"), dmCon.conNuv),
      PgSQL2(QStringLiteral("PgSQL2"), dmCon.conNuv), errors_(errors), dmCon_(dmCon), dmWMS_(dmWMS), mProc_(mProc),
      title_(std::move(title))
{
    setObjectName(QStringLiteral("mScaneazaWMS"));
    setWindowTitle(QStringLiteral("mScaneazaWMS"));
    resize(415, 615);
    declareQueries();
    buildPanels();
    errors_.run([this] { FormCreate(); });
}

void TmScaneazaWMS::declareQueries()
{
    using db::FieldDef;
    using db::FieldType;
    declareReconciliation(dsViewScanareStoc);

    dsDocPozMarfaTM.setSql(db::sqlResource(QStringLiteral("scan/u_mScaneazaWMS.dsDocPozMarfaTM.sql")));
    dsDocPozMarfaTM.declare({FieldDef::text(QStringLiteral("id_tranz"), 30),
                             FieldDef::of(QStringLiteral("data_doc"), FieldType::Date, db::Required),
                             FieldDef::text(QStringLiteral("tip_doc"), 7, db::Required),
                             FieldDef::text(QStringLiteral("nr_doc"), 15, db::Required),
                             FieldDef::text(QStringLiteral("cod_bare"), 48, db::Required),
                             FieldDef::of(QStringLiteral("cant"), FieldType::Float, db::Required),
                             FieldDef::text(QStringLiteral("emitent"), 100, db::Required),
                             FieldDef::text(QStringLiteral("id_terminal"), 50)});
    dsDocPozMarfaTM.setUpdateTable(QStringLiteral("doc_poz_marfa_tm"));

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
    auto* titleRow = new QVBoxLayout(Layout0);
    titleRow->setContentsMargins(5, 0, 0, 0);
    titleRow->addWidget(Label1);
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
}

void TmScaneazaWMS::FormCreate()
{
    LayoutMarcheazaListat->hide();
    LayoutTerminareScanare->hide();
}

void TmScaneazaWMS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    errors_.run([this] { FormShow(); });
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

    setKey(dsViewScanareStoc, *this);
    dsViewScanareStoc.open();
    reportSettledScans();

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
    if (text.isEmpty())
        throw Error(QStringLiteral("completati codBare !"));
    recordScan(text);
}

void TmScaneazaWMS::recordScan(const QString& barcode)
{
    const TdmCon& dm = dmCon_;
    NumberBox1->interpretText(); // a quantity typed but not yet confirmed counts
    dsDocPozMarfaTM.open();
    dsDocPozMarfaTM.append();
    try {
        dsDocPozMarfaTM.setValue(QStringLiteral("data_doc"), pDataDoc);
        dsDocPozMarfaTM.setValue(QStringLiteral("tip_doc"), pTipDoc);
        dsDocPozMarfaTM.setValue(QStringLiteral("nr_doc"), pNrDoc);
        dsDocPozMarfaTM.setValue(QStringLiteral("emitent"), dm.glUser);
        dsDocPozMarfaTM.setValue(QStringLiteral("cod_bare"), barcode);
        dsDocPozMarfaTM.setValue(QStringLiteral("cant"), NumberBox1->value());
        dsDocPozMarfaTM.setValue(QStringLiteral("id_terminal"), title_);
    } catch (...) {
        // A row that could not be filled is never sent. The box is emptied, or
        // the scanner's next code would be typed after this one and fail too;
        // the operator, eyes on the goods, must hear that this one failed.
        dsDocPozMarfaTM.cancel();
        mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
        Edit1->clearConfirmed();
        throw;
    }

    // The row and the refreshed reconciliation travel together; nothing is
    // ever sent again by itself, since the first try may have been stored.
    const bool gridWasClosed = !dsViewScanareStoc.isOpen(); // the show could not read it
    std::optional<db::PostAndRefresh> sent;
    bool answered = false; // the server answered, so it can tell about earlier scans too
    try {
        dsViewScanareStoc.open();
        sent = db::postThenRefresh(dsDocPozMarfaTM, dsViewScanareStoc);
        answered = true;
    } catch (const db::InDoubtError& e) {
        answered = settleScan(barcode, e);
    } catch (const db::DbError& e) {
        // Nothing was sent.
        showFailedScan(e.message(), worthAskingAgain(e) ? refreshScans() : std::nullopt);
    }
    if (sent && sent->refusal)
        showFailedScan(sent->refusal->message(), sent->refreshError);
    else if (sent)
        showStoredScan(barcode, QString(), sent->refreshError);
    if (gridWasClosed && dsViewScanareStoc.isOpen() && Layout1->isVisible())
        LayoutTerminareScanare->setVisible(!vSeOpresteScanarea);
    if (answered)
        reportSettledScans();
    Edit1->clearConfirmed();
}

std::optional<db::DbError> TmScaneazaWMS::refreshScans()
{
    try {
        dsViewScanareStoc.openOrRefresh();
    } catch (const db::DbError& e) {
        return e;
    }
    return std::nullopt;
}

void TmScaneazaWMS::showStoredScan(const QString& barcode, const QString& note,
                                   const std::optional<db::DbError>& refreshError)
{
    mProc_.nuvPlay(QStringLiteral("beepOK.mp3"));
    Label2->setText(note);
    NumberBox1->setValue(1);
    // The row is stored whatever follows: no error sound, which would have
    // the operator scan it again.
    if (refreshError) {
        Label2->setText(joinedLines({note, QStringLiteral("The scan was stored, but the list could not be "
                                                          "refreshed: %1")
                                               .arg(refreshError->message())}));
        return;
    }
    try {
        if (vSeOpresteScanarea && totalsEqual()) {
            Layout1->hide();
            Label3->setText(QStringLiteral("nelistat"));
            LayoutMarcheazaListat->show();
            mProc_.nuvPlay(QStringLiteral("beepGata.mp3"));
        }
        if (dsViewScanareStoc.currentValue(QStringLiteral("cod_bare")).toString() != barcode)
            dsViewScanareStoc.locate(QStringLiteral("cod_bare"), barcode);
    } catch (const db::DbError& e) {
        Label2->setText(joinedLines({note, QStringLiteral("The scan was stored, but: %1").arg(e.message())}));
    }
}

void TmScaneazaWMS::showFailedScan(const QString& message, const std::optional<db::DbError>& refreshError)
{
    mProc_.nuvPlay(QStringLiteral("beepERR.mp3"));
    dsDocPozMarfaTM.cancel();
    Label2->setText(joinedLines({message, refreshError ? refreshError->message() : QString()}));
}

bool TmScaneazaWMS::settleScan(const QString& barcode, const db::InDoubtError& failure)
{
    // What became of the scan comes first, on a label of four lines; the
    // cause, in libpq's first line, after it.
    const QString cause = failure.message().section(QLatin1Char('\n'), 0, 0);
    // A server that stopped answering is not asked again at once: that
    // would only keep the operator waiting for the connect time-out.
    const bool silent = failure.cause() == db::DbError::Cause::NoAnswer;
    switch (silent ? db::TransactionStatus::Unreachable : transactionOutcome(failure.transactionId(), kSettleTries)) {
    case db::TransactionStatus::Committed:
        dsDocPozMarfaTM.acceptPosted();
        showStoredScan(barcode, QStringLiteral("The connection dropped, but the scan was stored."), refreshScans());
        return true;
    case db::TransactionStatus::Aborted:
        showFailedScan(
            joinedLines({QStringLiteral("The connection dropped and the scan was not stored: scan it again."), cause}),
            refreshScans());
        return true;
    case db::TransactionStatus::InProgress:
    case db::TransactionStatus::Unreachable:
        break;
    }
    if (failure.transactionId() == 0) {
        // Not even the transaction's id arrived: the server cannot be asked.
        showFailedScan(joinedLines({QStringLiteral("Whether the scan of %1 was stored is not known: look at the grid "
                                                   "before scanning it again.")
                                        .arg(barcode),
                                    cause}),
                       silent ? std::nullopt : refreshScans());
        return false;
    }
    unsettled_.push_back({failure.transactionId(), barcode, Label1->text(), serverOf(dsDocPozMarfaTM.connection())});
    showFailedScan(joinedLines({QStringLiteral("Whether the scan of %1 was stored is not known yet; you will be told "
                                               "here once the server can tell.")
                                    .arg(barcode),
                                cause}),
                   std::nullopt);
    return false;
}

db::TransactionStatus TmScaneazaWMS::transactionOutcome(qint64 transactionId, int tries)
{
    if (transactionId == 0)
        return db::TransactionStatus::Unreachable;
    db::Connection& connection = dsDocPozMarfaTM.connection();
    const WaitCursor waiting; // through the pauses too
    db::TransactionStatus status = connection.transactionStatus(transactionId);
    // The server ends a transaction whose connection broke as soon as it
    // notices, which may take a moment after we did.
    for (int i = 1; i < tries && status == db::TransactionStatus::InProgress; ++i) {
        QThread::msleep(kSettlePauseMs);
        status = connection.transactionStatus(transactionId);
    }
    return status;
}

void TmScaneazaWMS::reportSettledScans()
{
    QStringList news;
    const QString server = serverOf(dsDocPozMarfaTM.connection());
    for (auto scan = unsettled_.begin(); scan != unsettled_.end();) {
        // Transaction ids mean something only on their own server: a scan
        // made before a login into another company waits for a login back.
        if (scan->server != server) {
            ++scan;
            continue;
        }
        const db::TransactionStatus status = transactionOutcome(scan->transactionId, 1);
        if (status == db::TransactionStatus::Unreachable)
            break; // each further try would wait for the connect time-out again
        if (status == db::TransactionStatus::InProgress) {
            ++scan;
            continue;
        }
        // One line each on a small label: the document only when it is not
        // the one on screen.
        const QString which = scan->document == Label1->text()
                                  ? scan->barcode
                                  : QStringLiteral("%1 (%2)").arg(scan->barcode, scan->document);
        news << (status == db::TransactionStatus::Committed
                     ? QStringLiteral("Earlier scan of %1: stored.")
                     : QStringLiteral("Earlier scan of %1: not stored, scan it again."))
                    .arg(which);
        scan = unsettled_.erase(scan);
    }
    if (!news.isEmpty())
        Label2->setText(joinedLines({Label2->text(), news.join(QLatin1Char('\n'))}));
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
