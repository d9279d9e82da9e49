/*
 * Shows the scans this terminal sent for a session's document, read from the local ScanQueue
 * journal, and the per-operator totals the server reports. It lets the operator undo one of their
 * own stored scans after a confirmation; the undo adds a reversing scan rather than deleting
 * anything. load() must come first, because everything else reads session_. The ScanQueue's
 * settled signal reloads the journal and totals, and answered delivers the totals only when the
 * request id matches the last one asked.
 */
#include "scan/DocumentScans.h"

#include "platform/db/SqlResource.h"
#include "platform/ui/Look.h"
#include "scan/ScanQueue.h"
#include "scan/ScanSession.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The new table is owned by parent and is read-only, selecting one whole row at a time.
QTableWidget* table(const QStringList& headers, QWidget* parent)
{
    auto* made = new QTableWidget(0, int(headers.size()), parent);
    made->setHorizontalHeaderLabels(headers);
    made->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    made->setSelectionMode(QAbstractItemView::SingleSelection);
    made->setAlternatingRowColors(true);
    made->verticalHeader()->hide();
    made->horizontalHeader()->setStretchLastSection(true);
    return made;
}

// Each cell gets a new item that the table takes ownership of; cells beyond the list stay empty.
void setRow(QTableWidget& table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
}

// A scan from today shows only its time with seconds; an older one shows its short date and time.
QString timeOf(const QDateTime& at)
{
    const QLocale locale;
    return at.date() == QDate::currentDate() ? locale.toString(at.time(), QStringLiteral("HH:mm:ss"))
                                             : locale.toString(at, QLocale::ShortFormat);
}

// Up to 15 significant digits, so a quantity of 2.5 keeps its fraction and 3 shows without one.
QString quantityOf(double quantity)
{
    return QLocale().toString(quantity, 'g', 15);
}

// A count as the server writes it, as the operator's locale writes it.
QString countOf(const char* text)
{
    // Text that is not a whole number reads as 0.
    return QLocale().toString(QByteArray(text).toLongLong());
}

} // namespace

DocumentScans::DocumentScans(ScanQueue& scans, db::Connection& connection, QWidget* parent)
    : QDialog(parent), scans_(scans), totals_(QStringLiteral("totals"), connection)
{
    setObjectName(QStringLiteral("mScanariDoc"));
    setWindowTitle(tr("Scans of the document"));
    resize(415, 615);
    // The document date is sent typed as a date; the type and number parameters take their default
    // type.
    totals_.setSql(db::sqlResource(QStringLiteral("scan/DocumentScans.totals.sql")));
    totals_.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    buildPanels();
    connect(&scans_, &ScanQueue::answered, this, [this](const ServerAnswer& answer) {
        // Only the answer to the latest totals request is taken; askTotals() replaces the id, so
        // an answer to an earlier request is dropped.
        if (answer.request == totalsRequest_)
            totalsAnswered(answer);
    });
    connect(&scans_, &ScanQueue::settled, this, [this](const JournalScan& scan) { scanSettled(scan); });
}

void DocumentScans::buildPanels()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);

    lblTitlu = new QLabel(this);
    look::colourText(*lblTitlu, look::kChocolate, true);
    column->addWidget(lblTitlu);

    tabelScanari = table({tr("Time"), tr("Barcode"), tr("Article"), tr("Qty"), tr("Outcome"), tr("Label")}, this);
    // On a handheld's width: the article is cut short, the outcome (a
    // refusal's words) and what a GS1 label said wrap.
    tabelScanari->setWordWrap(true);
    tabelScanari->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = tabelScanari->horizontalHeader();
    // Time, barcode and quantity fit their contents. Article and outcome start 100 pixels wide and
    // can be resized by hand.
    for (int fitted : {0, 1, 3})
        header->setSectionResizeMode(fitted, QHeaderView::ResizeToContents);
    for (int narrow : {2, 4}) {
        header->setSectionResizeMode(narrow, QHeaderView::Interactive);
        tabelScanari->setColumnWidth(narrow, 100);
    }
    // The scans table gets three parts of the spare height to the operators table's one.
    column->addWidget(tabelScanari, 3);

    ButtonAnuleaza = new QPushButton(tr("Undo the scan…"), this);
    column->addWidget(ButtonAnuleaza, 0, Qt::AlignLeft);

    LayoutConfirmare = new QWidget(this);
    lblConfirmare = new QLabel(LayoutConfirmare);
    lblConfirmare->setWordWrap(true);
    ButtonDa = new QPushButton(tr("Undo it"), LayoutConfirmare);
    ButtonNu = new QPushButton(tr("Keep it"), LayoutConfirmare);
    auto* confirm = new QVBoxLayout(LayoutConfirmare);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->addWidget(lblConfirmare);
    auto* answers = new QHBoxLayout;
    answers->addWidget(ButtonDa);
    answers->addWidget(ButtonNu);
    answers->addStretch();
    confirm->addLayout(answers);
    column->addWidget(LayoutConfirmare);

    lblOperatori = new QLabel(tr("By operator, on the server:"), this);
    column->addWidget(lblOperatori);
    tabelOperatori = table({tr("Operator"), tr("Scans"), tr("Undone"), tr("Quantity")}, this);
    column->addWidget(tabelOperatori, 1);

    lblStare = new QLabel(this);
    lblStare->setWordWrap(true);
    look::colourText(*lblStare, look::kChocolate);
    column->addWidget(lblStare);

    ButtonInchide = new QPushButton(tr("Close"), this);
    column->addWidget(ButtonInchide, 0, Qt::AlignRight);

    for (QPushButton* button : {ButtonAnuleaza, ButtonDa, ButtonNu, ButtonInchide})
        look::tomatoWhilePressed(*button);
    connect(tabelScanari, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(ButtonAnuleaza, &QPushButton::clicked, this, [this] { askToUndo(); });
    connect(ButtonDa, &QPushButton::clicked, this, [this] { undoSelected(); });
    // Keeping the scan hides the question and re-enables the undo button for the selected scan.
    connect(ButtonNu, &QPushButton::clicked, this, [this] {
        LayoutConfirmare->hide();
        selectionChanged();
    });
    connect(ButtonInchide, &QPushButton::clicked, this, &QDialog::accept);
}

void DocumentScans::load(ScanSession& session)
{
    // Stored first: showJournal(), askTotals() and the checks on selection all read the session.
    session_ = &session;
    const DocumentKey& document = session.document();
    lblTitlu->setText(tr("%1 %2: the scans of this terminal").arg(document.type, document.number));
    lblStare->clear();
    LayoutConfirmare->hide();
    // A session that allows no undo hides the button; canUndo() also refuses, so nothing else
    // reaches an undo.
    ButtonAnuleaza->setVisible(session.undoAllowed());
    tabelScanari->clearSelection(); // a new visit chooses afresh
    showJournal();
    askTotals();
}

void DocumentScans::showJournal()
{
    // The selected scan is remembered by id, not by row, because the reload below may put it on a
    // different row.
    const qint64 selected = selectedScan() ? selectedScan()->id : 0;
    try {
        // A journal that cannot be read leaves an empty table, with the error's message in the
        // status line.
        journal_ = scans_.scansOfDocument(session_->server(), session_->document());
    } catch (const JournalError& e) {
        journal_.clear();
        lblStare->setText(e.message());
    }
    tabelScanari->clearContents();
    tabelScanari->setRowCount(int(journal_.size()));
    for (int row = 0; row < int(journal_.size()); ++row) {
        const JournalScan& scan = journal_[size_t(row)];
        setRow(*tabelScanari, row,
               {timeOf(scan.scannedAt), scan.barcode, session_->reconciliation().articleOf(scan.barcode),
                quantityOf(scan.quantity), outcomeOf(scan),
                scan.readAsLabel() ? ScanSession::labelWords(scan.label) : QString()});
        if (scan.id == selected)
            tabelScanari->selectRow(row);
    }
    // Rows grow to fit the wrapped outcome and label texts.
    tabelScanari->resizeRowsToContents();
    selectionChanged();
}

QString DocumentScans::outcomeOf(const JournalScan& scan) const
{
    // Waiting and Committing both show as waiting. Refused shows the server's words. A stored scan
    // is described further below.
    switch (scan.state) {
    case ScanState::Waiting:
    case ScanState::Committing:
        return tr("waiting");
    case ScanState::Refused:
        return tr("refused: %1").arg(scan.message);
    case ScanState::Stored:
        break;
    }
    if (scan.reverses != 0)
        return tr("stored, undoes an earlier scan");
    // A scan whose undoing was refused has no undoing found, so it shows as plainly stored.
    const JournalScan* undoing = undoingOf(scan);
    if (!undoing)
        return tr("stored");
    // Undone only once the server has the undoing.
    return undoing->state == ScanState::Stored ? tr("stored, undone") : tr("stored, its undoing waits");
}

const JournalScan* DocumentScans::undoingOf(const JournalScan& scan) const
{
    const auto found = std::find_if(journal_.begin(), journal_.end(), [&](const JournalScan& other) {
        return other.reverses == scan.id && other.state != ScanState::Refused;
    });
    return found == journal_.end() ? nullptr : &*found;
}

bool DocumentScans::canUndo(const JournalScan& scan) const
{
    // Only a stored original scan with a positive quantity, made by this session's operator and
    // not already undone, may be undone. A scan whose undoing was refused may be undone again.
    return session_->undoAllowed() && scan.state == ScanState::Stored && scan.reverses == 0 && scan.quantity > 0 &&
           scan.operatorCode == session_->operatorCode() && !undoingOf(scan);
}

const JournalScan* DocumentScans::selectedScan() const
{
    const QList<QTableWidgetItem*> items = tabelScanari->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = items.first()->row();
    // The row check covers a selection left from before the journal shrank.
    return row < int(journal_.size()) ? &journal_[size_t(row)] : nullptr;
}

void DocumentScans::selectionChanged()
{
    const JournalScan* scan = selectedScan();
    // While the confirmation is showing, the button stays disabled so the question is not asked
    // twice.
    ButtonAnuleaza->setEnabled(scan && canUndo(*scan) && LayoutConfirmare->isHidden());
}

void DocumentScans::askToUndo()
{
    const JournalScan* scan = selectedScan();
    if (!scan || !canUndo(*scan))
        return;
    // For example, a scan of quantity 5 asks to add a row of -5.
    lblConfirmare->setText(
        tr("Undo the scan of %1, quantity %2, at %3? A row of %4 is added to the "
           "document; nothing is deleted.")
            .arg(scan->barcode, quantityOf(scan->quantity), timeOf(scan->scannedAt), quantityOf(-scan->quantity)));
    LayoutConfirmare->show();
    ButtonAnuleaza->setEnabled(false);
    // The focus goes to keeping the scan, so a stray Enter or Space does not undo it.
    ButtonNu->setFocus();
}

void DocumentScans::undoSelected()
{
    LayoutConfirmare->hide();
    if (!selectedScan())
        return;
    // A copy, not a pointer into journal_, which showJournal() replaces.
    const JournalScan chosen = *selectedScan();
    const QString refusal = session_->undo(chosen);
    // An empty refusal means the undo was queued; the result arrives later through scanSettled().
    lblStare->setText(refusal.isEmpty() ? tr("Undoing the scan of %1…").arg(chosen.barcode) : refusal);
    showJournal();
}

void DocumentScans::scanSettled(const JournalScan& scan)
{
    // Scans of another server or document, or arriving while the dialog is hidden, are ignored.
    if (!isVisible() || scan.server != session_->server() || scan.document != session_->document())
        return;
    // Only an undoing's outcome is reported in the status line; any settled scan of this document
    // reloads the journal and totals.
    if (scan.reverses != 0) {
        lblStare->setText(scan.state == ScanState::Stored
                              ? tr("Undone: a row of %1 for %2 is stored.").arg(quantityOf(scan.quantity), scan.barcode)
                              : tr("The server refused the undoing of %1: %2").arg(scan.barcode, scan.message));
    }
    showJournal();
    askTotals();
}

void DocumentScans::askTotals()
{
    const DocumentKey& document = session_->document();
    totals_.param(QStringLiteral("pDataDoc")).setValue(document.date);
    totals_.param(QStringLiteral("pTipDoc")).setValue(document.type);
    totals_.param(QStringLiteral("pNrDoc")).setValue(document.number);
    // Sent through the scan queue rather than run directly; the answer comes back through
    // answered().
    totalsRequest_ = scans_.ask(session_->server(), totals_.statement());
    lblOperatori->setText(tr("By operator, on the server: reading…"));
}

void DocumentScans::totalsAnswered(const ServerAnswer& answer)
{
    // No result: only the error's first line is shown, and the operators table keeps what it
    // showed before.
    if (!answer.rows) {
        lblOperatori->setText(tr("By operator, on the server: could not be read.\n%1")
                                  .arg(answer.error.section(QLatin1Char('\n'), 0, 0)));
        return;
    }
    lblOperatori->setText(tr("By operator, on the server:"));
    const db::Result& rows = *answer.rows;
    tabelOperatori->clearContents();
    tabelOperatori->setRowCount(rows.rows());
    for (int row = 0; row < rows.rows(); ++row) {
        // Columns by position: operator, scan count, undone count and quantity, each as the server
        // wrote it, shown in the locale's forms.
        setRow(*tabelOperatori, row,
               {QString::fromUtf8(rows.value(row, 0)), countOf(rows.value(row, 1)), countOf(rows.value(row, 2)),
                quantityOf(QByteArray(rows.value(row, 3)).toDouble())});
    }
    tabelOperatori->resizeColumnsToContents();
}
