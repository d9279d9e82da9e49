#include "scan/ScanSession.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"
#include "platform/Error.h"
#include "scan/Gs1.h"
#include "scan/Quantity.h"
#include "scan/ScanQueue.h"
#include "scan/ScanSender.h"

#include <QLocale>
#include <QStringList>

namespace {

const QString kOk = QStringLiteral("beepOK.mp3");
const QString kError = QStringLiteral("beepERR.mp3");
const QString kComplete = QStringLiteral("beepGata.mp3");
const QString kWaiting = QStringLiteral("beepAsteapta.wav");
// Stored, but the operator must read why: an expired carton, or one whose
// GTIN no article has.
const QString kLook = QStringLiteral("beepAtentie.wav");

// The document key into a statement's parameters.
// The value of a named column in the first row; 0 when there is none.
double firstRowNumber(const db::Result& rows, const char* column)
{
    const int c = rows.columnIndex(column);
    return c >= 0 && rows.rows() > 0 ? QByteArray(rows.value(0, c)).toDouble() : 0;
}

// A date written out, month in words: what the operator reads of a carton
// that is past it.
QString inWords(const QDate& date)
{
    return QLocale().toString(date, QStringLiteral("d MMMM yyyy"));
}

bool expiredOn(const ScanLabel& label, const QDate& day)
{
    return label.expiry.isValid() && label.expiry < day;
}

bool pastBestBeforeOn(const ScanLabel& label, const QDate& day)
{
    return label.bestBefore.isValid() && label.bestBefore < day;
}

// A carton's GTIN (its first digit 1 to 8) that no article has: the
// articles hold their items' GTINs, and the carton counts as one of nothing.
bool isUnknownCarton(const JournalScan& scan)
{
    const QString& gtin = scan.gtin;
    return scan.readAsLabel() && scan.noArticle && gtin.size() == 14 && gtin.front() >= u'1' && gtin.front() <= u'8';
}

ScanLabel detailsOf(const gs1::Label& label)
{
    return {label.lot, label.expiry.value_or(QDate()), label.bestBefore.value_or(QDate()), label.serial, label.sscc};
}

QString weightWords(const gs1::Weight& weight)
{
    return QLocale().toString(weight.value, 'f', weight.decimals) + QLatin1Char(' ') + weight.unit;
}

// What a GS1 label says beside its article, for the operator to read.
QString gs1Words(const gs1::Label& label, double quantity, const QDate& today)
{
    const QLocale locale;
    QStringList details;
    if (const QString said = ScanSession::labelWords(detailsOf(label)); !said.isEmpty())
        details << said;
    // A variable-measure item is counted by the piece; its weight is read, not counted.
    if (label.netWeight)
        details << ScanSession::tr("net weight %1").arg(weightWords(*label.netWeight));
    if (label.grossWeight)
        details << ScanSession::tr("gross weight %1").arg(weightWords(*label.grossWeight));
    // A carton's contents (02) rather than the carton itself (01).
    const QString what = label.contents ? ScanSession::tr("GS1 label: %1 of GTIN %2 (contents).")
                                        : ScanSession::tr("GS1 label: %1 of GTIN %2.");
    QStringList lines{what.arg(locale.toString(quantity, 'g', 15), label.gtin14)};
    if (!details.isEmpty())
        lines << details.join(QLatin1String(", ")) + QLatin1Char('.');
    const ScanLabel dates = detailsOf(label);
    if (expiredOn(dates, today))
        lines << ScanSession::tr("Expired: the expiry date, %1, has passed.").arg(inWords(dates.expiry));
    if (pastBestBeforeOn(dates, today))
        lines << ScanSession::tr("Best-before date passed: %1.").arg(inWords(dates.bestBefore));
    return lines.join(QLatin1Char('\n'));
}

// Why a site that takes no expired cartons does not take this one; empty
// when it is not past its dates.
QString pastDateRefusal(const ScanLabel& label, const QDate& today)
{
    if (expiredOn(label, today))
        return ScanSession::tr("Not taken: this carton expired on %1, and this terminal takes no expired cartons.")
            .arg(inWords(label.expiry));
    if (pastBestBeforeOn(label, today))
        return ScanSession::tr("Not taken: this carton's best-before date, %1, has passed, and this terminal takes "
                               "no such cartons.")
            .arg(inWords(label.bestBefore));
    return QString();
}

} // namespace

ScanSession::ScanSession(ScanQueue& scans, TdmCon& dmCon, QString title, ScanningRules rules)
    : scans_(scans), dmCon_(dmCon), title_(std::move(title)), rules_(rules), reconciliation_(dmCon.conNuv),
      PgSQL1(QStringLiteral("PgSQL1"), dmCon.conNuv), PgSQL2(QStringLiteral("PgSQL2"), dmCon.conNuv)
{
    PgSQL1.setSql(db::sqlResource(QStringLiteral("scan/ScanSession.PgSQL1.sql")));
    PgSQL1.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    PgSQL2.setSql(db::sqlResource(QStringLiteral("scan/ScanSession.PgSQL2.sql")));
    PgSQL2.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    connect(&scans_, &ScanQueue::settled, this, &ScanSession::settled);
    connect(&scans_, &ScanQueue::gridRead, this, &ScanSession::gridRead);
    connect(&scans_, &ScanQueue::checking, this, [this](const JournalScan& scan) {
        if (!isOurs(scan))
            return;
        readNews();
        emit reported({.kind = ScanReport::Kind::BeingChecked, .barcode = scan.barcode, .words = scan.message});
        emit newsChanged();
    });
    connect(&scans_, &ScanQueue::linkChanged, this, [this] { linkChanged(); });
    connect(&scans_, &ScanQueue::journalSetAside, this, [this] {
        // The new journal numbers its scans afresh: none of them is earlier.
        firstScan_ = 0;
        lastScan_ = 0;
        typed_.clear();
        if (open_)
            tellJournalSetAside();
    });
}

ScanServer ScanSession::server() const
{
    const db::ConnectionSettings& s = dmCon_.conNuv.settings();
    return {s.host, s.port, s.database};
}

const QString& ScanSession::operatorCode() const
{
    return dmCon_.glUser;
}

bool ScanSession::blind() const
{
    return document_.type == QLatin1String("NIR") || document_.type == QLatin1String("Inv");
}

Holdup ScanSession::holdup() const
{
    return scans_.holdup();
}

QString ScanSession::holdupWhy() const
{
    return scans_.offlineReason();
}

void ScanSession::open(const DocumentKey& document, bool stopsByItself)
{
    document_ = document;
    stopsByItself_ = stopsByItself;
}

void ScanSession::start()
{
    open_ = true;
    complete_ = false;
    firstScan_ = 0;
    lastScan_ = 0;
    lastScanFresh_ = false;
    typed_.clear();
    lastStoredBarcode_.clear();
    wholeWanted_ = false;
    heldBack_ = scans_.offline();
    scans_.setConnectionSettings(dmCon_.conNuv.settings());
    readNews();
    // Until this document's rows are read, none of another may stand for them.
    reconciliation_.close();
    reconciliation_.setDocument(document_);
    reconciliation_.setBlind(blind());
    // Watched first: when this read fails, the one after the next scan
    // brings the grid.
    scans_.watch(server(), document_, reconciliation_.dsViewScanareStoc.selectStatement());
    reconciliation_.open();
    complete_ = stopsByItself_ && reconciliation_.totalsEqual();
}

void ScanSession::close()
{
    open_ = false;
    scans_.unwatch();
}

void ScanSession::setActive(bool active)
{
    scans_.setLive(active);
}

void ScanSession::readNews()
{
    const ScanServer where = server();
    news_ = scans_.news(&where, &document_);
    reconciliation_.setWaiting(news_, scans_.offline());
}

JournalScan ScanSession::scanOf(const QString& barcode, double quantity) const
{
    JournalScan scan;
    scan.server = server();
    scan.document = document_;
    scan.barcode = barcode;
    scan.quantity = quantity;
    scan.operatorCode = dmCon_.glUser;
    scan.terminal = title_;
    scan.scannedAt = QDateTime::currentDateTime();
    return scan;
}

void ScanSession::scan(const QString& barcode, double quantity)
{
    const auto notTaken = [&](const QString& words) {
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::NotTaken, .barcode = barcode, .words = words});
    };
    if (barcode.isEmpty()) {
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::Empty});
        return;
    }
    const QDate today = QDate::currentDate();
    // A symbology identifier is the scanner's word on the code, not part of it.
    const gs1::Reading reading = rules_.gs1 ? gs1::read(barcode, today, rules_.separator.text)
                                            : gs1::Reading{.code = gs1::withoutSymbology(barcode)};
    if (reading.code.isEmpty()) {
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::Empty});
        return;
    }
    if (reading.kind == gs1::Kind::Refused) {
        notTaken(reading.why);
        return;
    }
    if (reading.kind == gs1::Kind::Plain && reading.code.size() > kBarcodeLength) {
        notTaken(tr("The barcode %1… has %Ln characters, more than the %2 a scan can hold: it was not taken.", nullptr,
                    int(reading.code.size()))
                     .arg(reading.code.left(16), QLocale().toString(kBarcodeLength)));
        return;
    }
    JournalScan scan = scanOf(reading.code, quantity);
    scan.typed = reading.code;
    scan.typedQuantity = quantity;
    QString words;
    if (reading.kind == gs1::Kind::Label) {
        const gs1::Label& label = reading.label;
        scan.label = detailsOf(label);
        if (const QString refusal = pastDateRefusal(scan.label, today); rules_.refuseExpired && !refusal.isEmpty()) {
            notTaken(refusal);
            return;
        }
        // The server stores the form of the GTIN its articles use, unless
        // an article holds the code as typed.
        scan.barcode = label.defaultForm();
        scan.gtin = label.gtin14;
        // The count, never a weight: a variable-measure item is counted by the piece.
        scan.quantity *= double(label.count.value_or(1));
        words = gs1Words(label, scan.quantity, today);
    }
    take(scan, quantity, words);
}

QString ScanSession::labelWords(const ScanLabel& label)
{
    const QLocale locale;
    QStringList details;
    if (!label.lot.isEmpty())
        details << tr("lot %1").arg(label.lot);
    if (label.expiry.isValid())
        details << tr("expiry %1").arg(locale.toString(label.expiry, QLocale::ShortFormat));
    if (label.bestBefore.isValid())
        details << tr("best before %1").arg(locale.toString(label.bestBefore, QLocale::ShortFormat));
    if (!label.serial.isEmpty())
        details << tr("serial %1").arg(label.serial);
    if (!label.sscc.isEmpty())
        details << tr("pallet %1").arg(label.sscc);
    return details.join(QLatin1String(", "));
}

QString ScanSession::storedCue(const JournalScan& scan) const
{
    // A code an article holds as typed is no label's: no label's warnings.
    if (!scan.readAsLabel())
        return kOk;
    const QDate day = scan.scannedAt.date();
    const bool pastDate = expiredOn(scan.label, day) || pastBestBeforeOn(scan.label, day);
    return pastDate || isUnknownCarton(scan) ? kLook : kOk;
}

QString ScanSession::undo(const JournalScan& scan)
{
    JournalScan undoing = scanOf(scan.barcode, -scan.quantity);
    undoing.server = scan.server;
    undoing.document = scan.document;
    undoing.reverses = scan.id;
    // An undoing's quantity is never offered back for the next scan.
    QString why;
    const std::optional<qint64> id = take(undoing, 0, QString(), &why);
    if (!id)
        return why;
    if (*id == 0) {
        const QString refusal = tr("The scan of %1 at %2 is undone already, or not stored: it is not undone again.")
                                    .arg(scan.barcode, scan.scannedAt.time().toString(QStringLiteral("HH:mm:ss")));
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::NotTaken, .barcode = scan.barcode, .words = refusal});
        return refusal;
    }
    return QString();
}

std::optional<qint64> ScanSession::take(JournalScan scan, double typed, const QString& words, QString* why)
{
    const QString typedBarcode = scan.barcode;
    try {
        scan = scans_.take(scan);
    } catch (const JournalError& e) {
        const QString notKept =
            scan.reverses != 0
                ? tr("The undoing of %1 could not be kept on this terminal.").arg(typedBarcode)
                : tr("The scan of %1 could not be kept on this terminal, so it was not taken: scan it again once the "
                     "journal can be written.")
                      .arg(typedBarcode);
        const QString said = QStringList{notKept, e.message()}.join(QLatin1Char('\n'));
        if (why)
            *why = said;
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::NotTaken, .barcode = typedBarcode, .words = said});
        return std::nullopt;
    }
    if (scan.id == 0)
        return 0; // an undoing the journal would not take
    lastScan_ = scan.id;
    if (firstScan_ == 0)
        firstScan_ = scan.id;
    typed_[scan.id] = typed;
    lastScanFresh_ = !scans_.offline();
    emit reported({.kind = scan.reverses != 0 ? ScanReport::Kind::Undoing : ScanReport::Kind::Taken,
                   .barcode = scan.barcode,
                   .quantity = scan.quantity,
                   .words = words});
    if (scans_.offline()) {
        emit cue(kWaiting);
        emit reported({.kind = ScanReport::Kind::Kept, .barcode = scan.barcode, .words = words});
    }
    readNews();
    emit newsChanged();
    return scan.id;
}

void ScanSession::linkChanged()
{
    const bool holding = scans_.offline();
    // The scans just tried are kept, not lost: the operator hears so once,
    // not at every try that meets the same trouble.
    const bool news = holding && !heldBack_;
    heldBack_ = holding;
    if (!open_)
        return;
    readNews();
    if (news && news_.waiting() > 0) {
        lastScanFresh_ = false;
        emit cue(kWaiting);
        emit reported({.kind = ScanReport::Kind::Kept});
    }
    emit newsChanged();
}

bool ScanSession::isOurs(const JournalScan& scan) const
{
    return open_ && scan.server == server() && scan.document == document_;
}

void ScanSession::settled(const JournalScan& scan)
{
    if (!isOurs(scan))
        return; // told later, by the menu or the screen of its document
    const auto typed = typed_.find(scan.id);
    ScanReport report{.kind = ScanReport::Kind::Stored,
                      .barcode = scan.barcode,
                      .quantity = scan.quantity,
                      .words = scan.message,
                      .typed = typed == typed_.end() ? 0 : typed->second,
                      .document = scan.document};
    if (scan.state == ScanState::Stored) {
        // Told already with the earlier outcomes when the document opened.
        if (!scans_.tell(scan.id))
            return;
        emit cue(storedCue(scan));
        lastStoredBarcode_ = scan.barcode;
        if (firstScan_ == 0 || scan.id < firstScan_)
            report.kind = ScanReport::Kind::Earlier;
        else if (!scan.message.isEmpty())
            report.kind = ScanReport::Kind::StoredAfterDrop;
        else if (scan.reverses != 0)
            report.kind = ScanReport::Kind::Undone;
        else if (!scan.gtin.isEmpty() && !scan.readAsLabel()) {
            // What was said when it was taken was the label's count.
            report.kind = ScanReport::Kind::StoredAsTyped;
            report.words = tr("Stored as typed: an article has the code %1 itself; quantity %2.")
                               .arg(scan.barcode, QLocale().toString(scan.quantity, 'g', 15));
        } else if (isUnknownCarton(scan)) {
            report.kind = ScanReport::Kind::StoredNoArticle;
            report.words = tr("No article has this carton's GTIN, %1: it is stored as an unknown code. Have the GTIN "
                              "added to its article.")
                               .arg(scan.gtin);
        }
    } else if (scan.state == ScanState::Refused) {
        emit cue(kError);
        // Heard and read at once only as the answer to the scan just made,
        // while it was sent and before the operator moved on; otherwise it
        // stays listed until seen.
        if (scan.id == lastScan_ && lastScanFresh_) {
            report.kind = scan.reverses != 0 ? ScanReport::Kind::UndoRefused : ScanReport::Kind::Refused;
            scans_.acknowledge(scan.id);
        } else {
            report.kind = ScanReport::Kind::RefusedLater;
            scans_.tell(scan.id);
        }
    } else {
        return;
    }
    readNews();
    emit reported(report);
    emit newsChanged();
}

void ScanSession::gridRead(const GridRead& read)
{
    if (!open_ || read.server != server() || read.document != document_)
        return;
    if (!read.rows) {
        emit gridFailed(
            tr("The list could not be refreshed; it shows what the server had before.\n%1").arg(read.error));
        return;
    }
    try {
        if (!read.changedOnly) {
            reconciliation_.load(*read.rows, read.live);
            wholeWanted_ = false;
        } else if (wholeWanted_ || !reconciliation_.merge(*read.rows)) {
            // Rows the grid could not place: what was read after them is
            // relative to them, and waits for the whole document, which
            // says where each row goes.
            if (!wholeWanted_)
                scans_.refresh();
            wholeWanted_ = true;
            return;
        }
        checkCompletion();
        if (!read.live)
            reconciliation_.showBarcode(lastStoredBarcode_);
    } catch (const db::DbError& e) {
        emit gridFailed(e.message());
    }
    emit gridLoaded(read.live);
}

void ScanSession::checkCompletion()
{
    if (!stopsByItself_)
        return;
    // Completion counts what the server holds, and waits for the rest.
    if (!complete_ && news_.waiting() == 0 && reconciliation_.totalsEqual()) {
        complete_ = true;
        emit cue(kComplete);
        emit completed();
    } else if (complete_ && !reconciliation_.totalsEqual()) {
        // An undoing, or another terminal's correction: scanning is open again.
        complete_ = false;
        emit cue(kError);
        emit incomplete(tr("The document is no longer complete: %1 expected, %2 scanned.")
                            .arg(QLocale().toString(reconciliation_.expectedTotal(), 'g', 15),
                                 QLocale().toString(reconciliation_.scannedTotal(), 'g', 15)));
    }
}

void ScanSession::tellEarlierOutcomes()
{
    // Outcomes that came while no screen of their document was open, or in
    // a run before this one: one line each; refusals stay listed until seen.
    const ScanNews all = scans_.news();
    for (const JournalScan& scan : all.untold) {
        if (scan.state == ScanState::Stored)
            emit reported({.kind = ScanReport::Kind::Earlier, .barcode = scan.barcode, .document = scan.document});
        scans_.tell(scan.id);
    }
    if (!all.error.isEmpty())
        emit reported({.kind = ScanReport::Kind::Notice, .words = all.error});
    tellJournalSetAside();
    readNews();
}

void ScanSession::tellJournalSetAside()
{
    if (const QString words = scans_.takeJournalNotice(); !words.isEmpty()) {
        emit cue(kError);
        emit reported({.kind = ScanReport::Kind::Notice, .words = words});
    }
}

void ScanSession::acknowledgeRefusals()
{
    for (const JournalScan& scan : news_.refusals)
        scans_.acknowledge(scan.id);
    readNews();
    emit newsChanged();
}

QString ScanSession::unsettledRefusal() const
{
    const int waiting = news_.waiting();
    if (waiting == 0)
        return QString();
    return tr("%Ln scans of this document are not stored yet: it can be closed once the server has them.", nullptr,
              waiting);
}

void ScanSession::markPrinted()
{
    if (const QString refusal = unsettledRefusal(); !refusal.isEmpty())
        throw Error(refusal);
    bindDocument(PgSQL1, document_);
    // Stamped only while the server, in the same transaction, finds the
    // document complete: another terminal's undoing may have made it short.
    QString objection;
    try {
        dmCon_.conNuv.writeChecked(
            PgSQL1.statement(), reconciliation_.dsViewScanareStoc.selectStatement(), [&](const db::Result& rows) {
                const double expected = firstRowNumber(rows, "sum_cant");
                const double scanned = firstRowNumber(rows, "sum_cant_scanata");
                if (!sameQuantity(expected, scanned))
                    objection = tr("The document is not complete on the server: %1 expected, %2 scanned. It was not "
                                   "marked printed.")
                                    .arg(QLocale().toString(expected, 'g', 15), QLocale().toString(scanned, 'g', 15));
                return objection;
            });
    } catch (const db::DbError&) {
        if (!objection.isEmpty()) {
            // Scanning is open again, on the rows the server has now.
            complete_ = false;
            emit cue(kError);
            emit incomplete(objection);
            scans_.refresh();
        }
        throw;
    }
    close();
}

void ScanSession::endScanning()
{
    if (const QString refusal = unsettledRefusal(); !refusal.isEmpty())
        throw Error(refusal);
    bindDocument(PgSQL2, document_);
    PgSQL2.execute();
    close();
}
