#include "scan/ScanSender.h"

#include "platform/db/SqlResource.h"
#include "scan/Gs1.h"
#include "scan/Quantity.h"

#include <QHostAddress>
#include <QHostInfo>

#include <algorithm>

namespace {

// The first pause after a failed try; each further failure doubles it, up
// to the longest pause set. A scan whose outcome the server cannot yet tell
// is asked about with the same growing pauses.
constexpr int kFirstPauseMs = 250;
// Another copy of the client sends this journal's scans; whether it still
// does is looked at this often, and what became of its scans read; and as
// often, the one that sends looks for the other's new scans.
constexpr int kLockRetryMs = 2000;
// Stored and seen scans are kept this long, for whoever asks what became of
// one; the journal is pruned this often while the client runs.
constexpr int kKeepDays = 3;
constexpr auto kPruneEvery = std::chrono::hours(1);

QString keyOf(const ScanServer& server)
{
    return QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
}

} // namespace

ScanSender::ScanSender(Options options)
    : options_(std::move(options)), base_(options_.base), lock_(options_.journalPath + QStringLiteral(".lock"))
{
    // A lock is stale only when its process is gone, however long it is held.
    lock_.setStaleLockTime(0);
    retry_.setSingleShot(true);
    retry_.callOnTimeout(this, [this] { sendDue(); });
    probe_.callOnTimeout(this, [this] { probeWatched(); });
}

ScanSender::~ScanSender() = default;

void ScanSender::start()
{
    sendDue();
}

bool ScanSender::openJournal()
{
    if (journal_ && journal_->hasMoved())
        journal_.reset(); // set aside as damaged by the screens' side
    if (journal_)
        return true;
    try {
        QString setAside;
        journal_ = ScanJournal::openMending(options_.journalPath, setAside);
        // Its ids start afresh.
        checking_.clear();
        heardFromOtherCopy_.clear();
        if (!setAside.isEmpty())
            emit journalSetAside(setAside);
        if (holdup_ == Holdup::Journal)
            setHoldup(Holdup::None, QString());
        return true;
    } catch (const JournalError& e) {
        setHoldup(Holdup::Journal, e.message());
        return false;
    }
}

void ScanSender::wake()
{
    for (auto& [key, link] : links_)
        link.retryAt = {};
    sendDue();
}

void ScanSender::watch(ScanServer server, DocumentKey document, db::Statement read)
{
    watched_ = Watched{std::move(server), std::move(document), std::move(read)};
    // The screen read the grid itself: the first look reads it again, or a
    // scan stored between that read and this look would be missed.
    seen_.reset();
    lines_.reset();
    shown_.reset();
    gridReadAt_ = {};
    startProbing();
}

void ScanSender::unwatch()
{
    watched_.reset();
    refreshWanted_ = false;
    probe_.stop();
}

void ScanSender::setLive(bool inUse)
{
    live_ = inUse;
    startProbing();
}

void ScanSender::startProbing()
{
    if (watched_ && live_ && options_.liveIntervalMs > 0)
        probe_.start(options_.liveIntervalMs);
    else
        probe_.stop();
}

void ScanSender::refresh()
{
    // The screen could not place what was read: until the whole document is
    // read again, each scan's read is of the whole document.
    shown_.reset();
    refreshWanted_ = watched_.has_value();
    sendDue();
}

void ScanSender::setBase(db::ConnectionSettings base)
{
    if (base == base_)
        return;
    base_ = std::move(base);
    links_.clear(); // reconnect with the new settings
}

bool ScanSender::holdsTheJournal()
{
    if (lock_.isLocked() || lock_.tryLock(0)) {
        heardFromOtherCopy_.clear();
        if (holdup_ == Holdup::OtherCopy)
            setHoldup(Holdup::None, QString());
        return true;
    }
    setHoldup(Holdup::OtherCopy, tr("Another copy of the program on this terminal sends its scans, these included."));
    return false;
}

void ScanSender::followOtherCopy()
{
    // The other copy's sender settles our scans in the journal we share;
    // its screens tell only their own.
    for (const JournalScan& scan : journal_->untold()) {
        if (heardFromOtherCopy_.insert(scan.id).second)
            emit settled(scan);
    }
    if (journal_->unsettledCount() == 0)
        emit idle(ticket_);
}

void ScanSender::sendDue()
{
    if (busy_) {
        again_ = true;
        return;
    }
    busy_ = true;
    retry_.stop();
    if (!openJournal()) {
        busy_ = false;
        retry_.start(options_.retryMaxMs);
        return;
    }
    bool advanced = false;
    std::vector<JournalScan> heads;
    try {
        if (!holdsTheJournal()) {
            if (refreshWanted_ && watchedUnsettled() == 0)
                readWatched();
            followOtherCopy();
            busy_ = false;
            retry_.start(kLockRetryMs);
            return;
        }
        heads = journal_->pendingHeads();
        const Pass pass(*this);
        for (const JournalScan& head : heads) {
            Link& link = linkFor(head.server);
            if (!due(link, head))
                continue;
            const Step step = advance(link, head);
            if (step != Step::Later)
                checking_.erase(head.id);
            if (step == Step::Advanced) {
                advanced = true;
                link.pauseMs = 0;
            } else if (step == Step::Later && head.state == ScanState::Committing) {
                pauseChecking(head);
            } else {
                pauseAfterFailure(link, step);
            }
        }
        if (refreshWanted_ && watchedUnsettled() == 0)
            readWatched();
        if (heads.empty())
            pruneNowAndThen();
    } catch (const JournalError& e) {
        // The disk failed us: the scans stay as the journal last had them.
        links_.clear();
        if (e.damaged())
            journal_.reset(); // opened again, and set aside, at the next try
        setHoldup(Holdup::Journal, e.message());
        busy_ = false;
        retry_.start(options_.retryMaxMs);
        return;
    }
    busy_ = false;
    if (advanced || again_) {
        // The next scans, with the events queued meanwhile handled first.
        again_ = false;
        QTimer::singleShot(0, this, [this] { sendDue(); });
        return;
    }
    // Nothing advanced: the scans left are those just tried.
    scheduleNext(heads);
}

bool ScanSender::due(const Link& link, const JournalScan& scan) const
{
    const Clock::time_point now = Clock::now();
    if (now < link.retryAt)
        return false;
    const auto checking = checking_.find(scan.id);
    return checking == checking_.end() || now >= checking->second.askAt;
}

void ScanSender::pruneNowAndThen()
{
    const Clock::time_point now = Clock::now();
    if (prunedAt_ != Clock::time_point{} && now - prunedAt_ < kPruneEvery)
        return;
    prunedAt_ = now;
    journal_->prune(QDateTime::currentDateTimeUtc().addDays(-kKeepDays));
}

void ScanSender::scheduleNext(const std::vector<JournalScan>& pending)
{
    if (pending.empty()) {
        emit idle(ticket_);
        // Another copy of the client may add scans for us to send.
        retry_.start(kLockRetryMs);
        return;
    }
    Clock::time_point next = Clock::time_point::max();
    for (const JournalScan& head : pending) {
        Clock::time_point at = linkFor(head.server).retryAt;
        if (const auto checking = checking_.find(head.id); checking != checking_.end())
            at = std::max(at, checking->second.askAt);
        next = std::min(next, at);
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    retry_.start(int(std::clamp<qint64>(wait, 0, options_.retryMaxMs)));
}

void ScanSender::pauseAfterFailure(Link& link, Step step)
{
    if (step == Step::Later) {
        link.retryAt = Clock::now() + std::chrono::milliseconds(kFirstPauseMs);
        return;
    }
    link.pauseMs = std::min(options_.retryMaxMs, link.pauseMs == 0 ? kFirstPauseMs : link.pauseMs * 2);
    link.retryAt = Clock::now() + std::chrono::milliseconds(link.pauseMs);
}

void ScanSender::pauseChecking(const JournalScan& scan)
{
    Checking& checking = checking_[scan.id];
    checking.pauseMs = std::min(options_.retryMaxMs, checking.pauseMs == 0 ? kFirstPauseMs : checking.pauseMs * 2);
    checking.askAt = Clock::now() + std::chrono::milliseconds(checking.pauseMs);
}

ScanSender::Link& ScanSender::linkFor(const ScanServer& server)
{
    Link& link = links_[keyOf(server)];
    if (!link.connection) {
        db::ConnectionSettings settings = base_;
        settings.host = server.host;
        settings.port = server.port;
        settings.database = server.database;
        // Its own connect time-out, no longer than a statement's: a dead link
        // is then found out soon, and so is its return.
        settings.connectTimeoutSeconds =
            std::min(settings.connectTimeoutSeconds, std::max(2, settings.responseTimeoutMs / 1000));
        openLink(link, settings);
    }
    return link;
}

void ScanSender::openLink(Link& link, const db::ConnectionSettings& settings)
{
    link.connection = std::make_unique<db::Connection>(QStringLiteral("scans"), settings);
    link.insert = std::make_unique<db::SqlStatement>(QStringLiteral("doc_poz_marfa_tm"), *link.connection);
    link.insert->setSql(db::sqlResource(QStringLiteral("scan/ScanSender.insert.sql")));
    link.insert->setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    link.insert->setParamType(QStringLiteral("pCant"), db::ParamType::Float);
    link.insert->setParamType(QStringLiteral("pCantTastata"), db::ParamType::Float);
    link.probe = std::make_unique<db::SqlStatement>(QStringLiteral("probe"), *link.connection);
    link.probe->setSql(db::sqlResource(QStringLiteral("scan/ScanSender.probe.sql")));
    link.probe->setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    link.barcodeRead = std::make_unique<db::SqlStatement>(QStringLiteral("dsViewScanareStoc"), *link.connection);
    link.barcodeRead->setSql(db::sqlResource(QStringLiteral("scan/reconciliation.barcode.sql")));
    link.barcodeRead->setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    link.stored = std::make_unique<db::SqlStatement>(QStringLiteral("stored"), *link.connection);
    link.stored->setSql(db::sqlResource(QStringLiteral("scan/ScanSender.stored.sql")));
    link.stored->setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    link.stored->setParamType(QStringLiteral("pCant"), db::ParamType::Float);
    link.stored->setParamType(QStringLiteral("pTxid"), db::ParamType::Int);
}

bool ScanSender::resolve(Link& link, const ScanServer& server)
{
    // libpq would look the name up itself, blocking, and nothing bounds
    // that wait; Qt looks it up beside us, and we wait no longer than for a
    // connection.
    if (!link.connection->settings().hostAddress.isEmpty() || server.host.isEmpty() ||
        server.host.startsWith(QLatin1Char('/')) || !QHostAddress(server.host).isNull())
        return true;
    if (link.lookup >= 0)
        return false;
    const QString key = keyOf(server);
    link.lookup = QHostInfo::lookupHost(server.host, this, [this, key](const QHostInfo& info) {
        const auto asked = links_.find(key);
        if (asked == links_.end() || !asked->second.connection)
            return; // new settings came meanwhile: a new look-up follows
        Link& found = asked->second;
        found.lookup = -1;
        if (info.addresses().isEmpty()) {
            setOffline(true, tr("The name %1 could not be looked up: %2").arg(info.hostName(), info.errorString()));
            return;
        }
        db::ConnectionSettings settings = found.connection->settings();
        settings.hostAddress = info.addresses().first().toString();
        openLink(found, settings);
        found.retryAt = {};
        sendDue();
    });
    QTimer::singleShot(link.connection->settings().connectTimeoutSeconds * 1000, this, [this, key, id = link.lookup] {
        const auto asked = links_.find(key);
        if (asked == links_.end() || asked->second.lookup != id)
            return;
        Link& pending = asked->second;
        QHostInfo::abortHostLookup(id);
        pending.lookup = -1;
        setOffline(true, tr("The name %1 could not be looked up in time.").arg(pending.connection->settings().host));
    });
    return false;
}

ScanSender::Step ScanSender::advance(Link& link, JournalScan scan)
{
    if (!resolve(link, scan.server))
        return Step::Later;
    if (scan.state == ScanState::Committing)
        return settle(link, scan);
    return send(link, scan);
}

void ScanSender::bindScan(db::SqlStatement& statement, const JournalScan& scan)
{
    bindDocument(statement, scan.document);
    statement.param(QStringLiteral("pEmitent")).setValue(scan.operatorCode);
    statement.param(QStringLiteral("pCodBare")).setValue(scan.barcode);
    statement.param(QStringLiteral("pCant")).setValue(scan.quantity);
    statement.param(QStringLiteral("pIdTerminal")).setValue(scan.terminal);
}

void ScanSender::bindGtinForms(db::SqlStatement& insert, const QString& gtin)
{
    gs1::Label label;
    label.gtin14 = gtin;
    const std::vector<QString> forms = gtin.isEmpty() ? std::vector<QString>{} : label.gtinForms();
    for (const int digits : {13, 14, 12, 8}) {
        const auto form =
            std::find_if(forms.begin(), forms.end(), [&](const QString& f) { return f.size() == digits; });
        insert.param(QStringLiteral("pGtin%1").arg(digits)).setValue(form == forms.end() ? QVariant() : *form);
    }
}

void ScanSender::bindTyped(db::SqlStatement& insert, const JournalScan& scan)
{
    // A code longer than the column no article's barcode can be stored as.
    const bool tried = !scan.typed.isEmpty() && scan.typed.size() <= kBarcodeLength;
    insert.param(QStringLiteral("pCodTastat")).setValue(tried ? QVariant(scan.typed) : QVariant());
    insert.param(QStringLiteral("pCantTastata")).setValue(scan.typedQuantity != 0 ? scan.typedQuantity : scan.quantity);
}

bool ScanSender::isWatched(const JournalScan& scan) const
{
    return watched_ && watched_->server == scan.server && watched_->document == scan.document;
}

int ScanSender::watchedUnsettled()
{
    int count = 0;
    if (watched_) {
        for (const UnsettledBarcode& b : journal_->unsettled(watched_->server, watched_->document))
            count += b.scans;
    }
    return count;
}

void ScanSender::countOwn(const JournalScan& scan)
{
    if (!seen_ || !isWatched(scan))
        return;
    seen_->rows += 1;
    seen_->quantity += scan.quantity;
}

db::Statement ScanSender::gridReadAfterScan(Link& link, bool& changedOnly) const
{
    changedOnly = shown_.has_value();
    if (!changedOnly) {
        // The figures first, then the whole document: what changes between
        // the two is read again with the next scan, and none is missed.
        bindDocument(*link.probe, watched_->document);
        return link.probe->statement();
    }
    QStringList barcodes, quantities;
    for (const auto& [barcode, quantity] : *shown_) {
        barcodes << barcode;
        quantities << QString::number(quantity, 'g', 17);
    }
    db::SqlStatement& read = *link.barcodeRead;
    bindDocument(read, watched_->document);
    read.param(QStringLiteral("pKnownBarcodes")).setValue(db::textArray(barcodes));
    read.param(QStringLiteral("pKnownQuantities")).setValue(db::textArray(quantities));
    return read.statement();
}

bool ScanSender::linesChanged(const db::Result& changed) const
{
    // None known yet: this read is the first after the whole document.
    return lines_ && !lines_->sameLines(figuresOf(changed));
}

void ScanSender::remember(const GridRead& read)
{
    if (!read.rows) {
        shown_.reset(); // the grid shows what it did, and the next read is whole
        return;
    }
    const db::Result& rows = *read.rows;
    const int barcode = rows.columnIndex("cod_bare"), quantity = rows.columnIndex("cant_scanata");
    if (!read.changedOnly) {
        // No row, no totals: the next read is whole again.
        shown_.reset();
        if (rows.rows() == 0)
            return;
        shown_.emplace();
    } else {
        seen_ = lines_ = figuresOf(rows); // it saw every scan and line, as a look would
    }
    for (int r = 0; r < rows.rows(); ++r) {
        if (rows.isNull(r, barcode))
            continue;
        const QString code = QString::fromUtf8(rows.value(r, barcode));
        if (rows.isNull(r, quantity))
            shown_->erase(code); // its scans are gone
        else
            (*shown_)[code] = QByteArray(rows.value(r, quantity)).toDouble();
    }
}

void bindDocument(db::SqlStatement& statement, const DocumentKey& document)
{
    statement.param(QStringLiteral("pDataDoc")).setValue(document.date);
    statement.param(QStringLiteral("pTipDoc")).setValue(document.type);
    statement.param(QStringLiteral("pNrDoc")).setValue(document.number);
}

bool ScanSender::Figures::matches(const Figures& other) const
{
    // The server adds up in its own order: the sums may differ in the last digits.
    return rows == other.rows && sameQuantity(quantity, other.quantity) && sameLines(other);
}

bool ScanSender::Figures::sameLines(const Figures& other) const
{
    return lines == other.lines && sameQuantity(linesSum, other.linesSum);
}

ScanSender::Figures ScanSender::figuresOf(const db::Result& read)
{
    const auto number = [&](const char* column) { return QByteArray(read.value(0, read.columnIndex(column))); };
    return {number("scans").toLongLong(), number("quantity").toDouble(), number("lines").toLongLong(),
            number("lines_sum").toDouble()};
}

ScanSender::Step ScanSender::send(Link& link, JournalScan& scan)
{
    db::SqlStatement& insert = *link.insert;
    bindScan(insert, scan);
    bindGtinForms(insert, scan.gtin);
    bindTyped(insert, scan);
    // The grid is read with the last scan of its document, not after each
    // of a backlog; scans the server is being asked about are read once
    // they are settled.
    int waiting = 0;
    if (isWatched(scan)) {
        for (const UnsettledBarcode& b : journal_->unsettled(scan.server, scan.document))
            waiting += b.scans - b.checking;
    }
    const bool withRead = isWatched(scan) && waiting == 1;
    db::CommitSteps steps;
    steps.beforeCommit = [&](const db::TransactionId& transaction, const db::Result& written) {
        stepHook_(ScanStep::Written);
        // A GS1 label's barcode and quantity are what the server chose: the
        // form of its GTIN, or the code as typed; the row's key finds it
        // again, whatever is done to it later.
        if (written.rows() == 1) {
            scan.barcode = QString::fromUtf8(written.value(0, 0));
            scan.rowKey = QString::fromUtf8(written.value(0, 1));
            scan.quantity = QByteArray(written.value(0, 2)).toDouble();
            scan.noArticle = QByteArray(written.value(0, 3)) == "f";
        }
        journal_->setCommitting(scan.id, transaction.number, transaction.server, scan.barcode, scan.rowKey,
                                scan.quantity, scan.noArticle);
        scan.transactionId = transaction.number;
        scan.transactionServer = transaction.server;
    };
    steps.commitSent = [&] { stepHook_(ScanStep::CommitSent); };
    steps.committed = [&] {
        stepHook_(ScanStep::Committed);
        store(scan, QString());
    };
    bool changedOnly = false;
    if (withRead)
        steps.read = [&] { return std::optional(gridReadAfterScan(link, changedOnly)); };
    try {
        db::CommitAnswer written = link.connection->commitWithId(insert.statement(), steps);
        if (written.refusal)
            return refused(*written.refusal, scan);
        setHoldup(Holdup::None, QString());
        if (withRead) {
            gridReadAt_ = Clock::now();
            GridRead read{scan.server, scan.document,
                          written.readError ? nullptr : std::make_shared<const db::Result>(std::move(written.read)),
                          written.readError ? written.readError->message() : QString()};
            read.changedOnly = changedOnly;
            if (read.rows && (!changedOnly || linesChanged(*read.rows))) {
                // Figures only, or the office changed the lines: the whole
                // document, read after the lines it is compared with.
                lines_ = figuresOf(*read.rows);
                readGrid(link, false);
            } else {
                remember(read);
                emit gridRead(read);
            }
        }
        return Step::Advanced;
    } catch (const db::InDoubtError& e) {
        // Kept with the scan, so that a later run knows why it asks.
        journal_->setChecking(scan.id, e.message());
        scan.message = e.message();
        return settle(link, scan);
    } catch (const JournalError&) {
        // The journal keeps what it last knew: an id not kept means no
        // COMMIT was sent, and the transaction goes with the connection; a
        // COMMIT answered but not noted is settled later by its id.
        link.connection->disconnect();
        throw;
    } catch (const db::DbError& e) {
        // Nothing was committed: it waits, and is sent again.
        journal_->setWaiting(scan.id, e.message());
        setOffline(true, e.message());
        return Step::Unreachable;
    }
}

ScanSender::Step ScanSender::refused(const db::DbError& error, JournalScan& scan)
{
    if (error.kind() == db::DbError::Kind::Passing) {
        // The server's own trouble, not a verdict on the scan: rolled back,
        // it waits and is sent again after a pause.
        journal_->setWaiting(scan.id, error.message());
        setHoldup(Holdup::Busy, error.message());
        return Step::Busy;
    }
    setHoldup(Holdup::None, QString());
    journal_->setRefused(scan.id, error.message());
    scan.state = ScanState::Refused;
    scan.message = error.message();
    emit settled(scan);
    refreshWanted_ = refreshWanted_ || isWatched(scan);
    return Step::Advanced;
}

void ScanSender::store(JournalScan& scan, const QString& cause)
{
    journal_->setStored(scan.id);
    scan.state = ScanState::Stored;
    scan.message = cause; // told as a drop the server rode out
    countOwn(scan);
    setHoldup(Holdup::None, QString());
    emit settled(scan);
}

ScanSender::Step ScanSender::settle(Link& link, JournalScan& scan)
{
    db::TransactionStatus status = db::TransactionStatus::Unreachable;
    try {
        status = transactionStatus(link, scan);
    } catch (const db::DbError& e) {
        setHoldup(e.kind() == db::DbError::Kind::LostLink ? Holdup::Unreachable : Holdup::Busy, e.message());
        return e.kind() == db::DbError::Kind::LostLink ? Step::Unreachable : Step::Busy;
    }
    switch (status) {
    case db::TransactionStatus::Committed:
        store(scan, scan.message);
        refreshWanted_ = refreshWanted_ || isWatched(scan);
        return Step::Advanced;
    case db::TransactionStatus::Aborted:
        // Known not stored: sent again, in its turn, after a pause that
        // grows should every try meet the same end.
        journal_->setWaiting(scan.id, scan.message);
        scan.state = ScanState::Waiting;
        return Step::Busy;
    case db::TransactionStatus::InProgress:
        // A session still holds it, and is busy: asked again after a pause,
        // while later scans go.
        if (scan.message.isEmpty()) {
            scan.message = tr("The answer to its storing was lost.");
            journal_->setChecking(scan.id, scan.message);
        }
        setHoldup(Holdup::None, QString());
        emit checking(scan);
        return Step::Later;
    case db::TransactionStatus::Unknown:
    case db::TransactionStatus::Unreachable:
        break;
    }
    setOffline(true, scan.message.isEmpty() ? tr("The database server cannot be reached.") : scan.message);
    return Step::Unreachable;
}

db::TransactionStatus ScanSender::transactionStatus(Link& link, const JournalScan& scan)
{
    db::Connection& connection = *link.connection;
    const db::TransactionId transaction{scan.transactionId, scan.transactionServer};
    db::TransactionStatus status = connection.transactionStatus(transaction);
    // Held open by a session whose client is gone (ours, cut off where the
    // server cannot see it): ended, the transaction's fate is known.
    if (status == db::TransactionStatus::InProgress && connection.endOrphanedTransaction(scan.transactionId))
        status = connection.transactionStatus(transaction);
    // The server cannot tell of the transaction: the row tells of the scan.
    if (status == db::TransactionStatus::Unknown)
        status = rowStored(link, scan) ? db::TransactionStatus::Committed : db::TransactionStatus::Aborted;
    return status;
}

bool ScanSender::rowStored(Link& link, const JournalScan& scan)
{
    db::SqlStatement& stored = *link.stored;
    bindScan(stored, scan);
    stored.param(QStringLiteral("pTxid")).setValue(scan.transactionId);
    stored.param(QStringLiteral("pIdTranz")).setValue(scan.rowKey);
    const db::Statement statement = stored.statement();
    return QByteArray(link.connection->read(statement.sql, statement.params).value(0, 0)).toLongLong() > 0;
}

void ScanSender::probeWatched()
{
    if (busy_ || !watched_ || !journal_)
        return;
    Link& link = linkFor(watched_->server);
    // A link that failed is tried again by the scans' own pauses. While the
    // operator scans, each scan's own read brings the others' scans too: a
    // look is for a terminal that waits.
    if (Clock::now() < link.retryAt ||
        Clock::now() - gridReadAt_ < std::chrono::milliseconds(options_.liveIntervalMs) ||
        !resolve(link, watched_->server))
        return;
    busy_ = true;
    try {
        // The document's own scans on their way would read as others'.
        if (watchedUnsettled() == 0) {
            const Figures now = figures(link);
            const bool changed = !seen_ || !seen_->matches(now);
            reached();
            emit probed(changed);
            if (changed) {
                seen_ = lines_ = now;
                readGrid(link, true);
            }
        }
    } catch (const JournalError& e) {
        setHoldup(Holdup::Journal, e.message());
    } catch (const db::DbError& e) {
        if (e.cause() != db::DbError::Cause::Server) {
            pauseAfterFailure(link, Step::Unreachable);
            setOffline(true, e.message());
        }
    }
    leaveBusy();
}

ScanSender::Figures ScanSender::figures(Link& link)
{
    db::SqlStatement& probe = *link.probe;
    bindDocument(probe, watched_->document);
    const db::Statement statement = probe.statement();
    return figuresOf(link.connection->read(statement.sql, statement.params));
}

void ScanSender::readWatched()
{
    refreshWanted_ = false;
    if (!watched_)
        return;
    Link& link = linkFor(watched_->server);
    if (Clock::now() < link.retryAt) {
        refreshWanted_ = true; // once the server answers again
        return;
    }
    try {
        seen_ = lines_ = figures(link);
    } catch (const db::DbError&) {
        seen_.reset(); // the grid's read below tells why
        lines_.reset();
    }
    readGrid(link, false);
}

void ScanSender::readGrid(Link& link, bool live)
{
    GridRead answer{watched_->server, watched_->document, nullptr, QString(), live};
    gridReadAt_ = Clock::now();
    try {
        answer.rows =
            std::make_shared<const db::Result>(link.connection->read(watched_->read.sql, watched_->read.params));
    } catch (const db::DbError& e) {
        answer.error = e.message();
        if (e.cause() != db::DbError::Cause::Server)
            setOffline(true, e.message());
    }
    remember(answer);
    emit gridRead(answer);
}

void ScanSender::ask(int request, const ScanServer& server, const db::Statement& read)
{
    if (busy_) {
        QTimer::singleShot(0, this, [this, request, server, read] { ask(request, server, read); });
        return;
    }
    ServerAnswer answer{request, nullptr, QString()};
    Link& link = linkFor(server);
    if (Clock::now() < link.retryAt || !resolve(link, server)) {
        answer.error = holdupWhy_.isEmpty() ? tr("The database server cannot be reached now.") : holdupWhy_;
        emit answered(answer);
        return;
    }
    busy_ = true;
    try {
        answer.rows = std::make_shared<const db::Result>(link.connection->read(read.sql, read.params));
    } catch (const db::DbError& e) {
        answer.error = e.message();
        if (e.cause() != db::DbError::Cause::Server) {
            pauseAfterFailure(link, Step::Unreachable);
            setOffline(true, e.message());
        }
    }
    leaveBusy();
    emit answered(answer);
}

void ScanSender::leaveBusy()
{
    busy_ = false;
    // Scans taken meanwhile go now.
    if (again_) {
        again_ = false;
        QTimer::singleShot(0, this, [this] { sendDue(); });
    }
}

void ScanSender::setHoldup(Holdup holdup, const QString& why)
{
    const auto rank = [](Holdup h) { return h == Holdup::Unreachable ? 2 : h == Holdup::Busy ? 1 : 0; };
    if (pass_) {
        if (!pass_->said || rank(holdup) >= rank(pass_->holdup))
            *pass_ = {true, holdup, why};
        return;
    }
    if (holdup == holdup_ && why == holdupWhy_)
        return;
    holdup_ = holdup;
    holdupWhy_ = why;
    emit linkChanged(holdup, why);
}

// The worst a pass of sendDue() met, told once at its end: a scan stored
// beside one that waits must not make the screen hear the waiting cue again.
ScanSender::Pass::Pass(ScanSender& sender) : sender_(sender)
{
    sender_.pass_ = Told{};
}

ScanSender::Pass::~Pass()
{
    const std::optional<Told> told = std::exchange(sender_.pass_, std::nullopt);
    if (told && told->said)
        sender_.setHoldup(told->holdup, told->why);
}

void ScanSender::reached()
{
    // The server answers: it was not the link. Whatever else holds the scans
    // back is said until it ends.
    if (holdup_ == Holdup::Unreachable)
        setHoldup(Holdup::None, QString());
}
