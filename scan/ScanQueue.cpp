#include "scan/ScanQueue.h"

ScanQueue::ScanQueue(QString journalPath, const ScanSender::Options& sending) : journalPath_(std::move(journalPath))
{
    qRegisterMetaType<JournalScan>();
    qRegisterMetaType<GridRead>();
    qRegisterMetaType<ServerAnswer>();
    qRegisterMetaType<Holdup>();
    try {
        journal();
    } catch (const JournalError&) {
        // Opened again at the first scan; the sender says why meanwhile.
    }
    ScanSender::Options options = sending;
    options.journalPath = journalPath_;
    sender_ = std::make_unique<ScanSender>(options);
    sender_->moveToThread(&thread_);
    connect(sender_.get(), &ScanSender::settled, this, &ScanQueue::settled);
    connect(sender_.get(), &ScanSender::checking, this, &ScanQueue::checking);
    connect(sender_.get(), &ScanSender::journalSetAside, this, &ScanQueue::tellSetAside);
    connect(sender_.get(), &ScanSender::gridRead, this, &ScanQueue::gridRead);
    connect(sender_.get(), &ScanSender::probed, this, &ScanQueue::probed);
    connect(sender_.get(), &ScanSender::answered, this, &ScanQueue::answered);
    connect(sender_.get(), &ScanSender::idle, this, [this](int ticket) {
        handled_ = ticket;
        emit idle();
    });
    connect(sender_.get(), &ScanSender::linkChanged, this, [this](Holdup holdup, const QString& why) {
        holdup_ = holdup;
        holdupWhy_ = why;
        emit linkChanged(holdup, why);
    });
    thread_.setObjectName(QStringLiteral("scan sender"));
    thread_.start();
    // Ticketed: quiet() waits for what an earlier run left to be sent.
    onSenderThread([](ScanSender& sender) { sender.start(); }, true);
}

ScanQueue::~ScanQueue()
{
    // Deleted on its own thread, with its connections and timers, before
    // that thread ends; a statement under way finishes first.
    QMetaObject::invokeMethod(
        sender_.get(), [this] { sender_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

template <typename Call> void ScanQueue::onSenderThread(Call call, bool ticketed)
{
    ScanSender* sender = sender_.get();
    const int ticket = ticketed ? ++ticket_ : 0;
    QMetaObject::invokeMethod(
        sender,
        [sender, call, ticket] {
            sender->take(ticket);
            call(*sender);
        },
        Qt::QueuedConnection);
}

ScanJournal& ScanQueue::journal()
{
    QString setAside;
    if (journal_ && journal_->hasMoved()) {
        // Set aside as damaged, by our sender or by another copy of the
        // client: the scans this screen counted on went with it.
        journal_.reset();
        if (const QString aside = ScanJournal::newestSetAside(journalPath_); !aside.isEmpty())
            setAside = ScanJournal::setAsideWords(aside);
    }
    if (!journal_)
        journal_ = ScanJournal::openMending(journalPath_, setAside);
    if (!setAside.isEmpty()) {
        // After the scan under way has said its own words.
        QMetaObject::invokeMethod(
            this, [this, setAside] { tellSetAside(setAside); }, Qt::QueuedConnection);
    }
    return *journal_;
}

ScanNews ScanQueue::news(const ScanServer* server, const DocumentKey* document)
{
    ScanNews news;
    try {
        ScanJournal& journal = this->journal();
        if (server && document) {
            news.unsettled = journal.unsettled(*server, *document);
        } else {
            news.unsettledEverywhere = journal.unsettledCount();
            news.untold = journal.untold();
        }
        news.refusals = journal.refusals();
    } catch (const JournalError& e) {
        news = ScanNews{};
        news.error = e.message();
    }
    return news;
}

std::vector<JournalScan> ScanQueue::scansOfDocument(const ScanServer& server, const DocumentKey& document)
{
    return journal().scansOfDocument(server, document);
}

bool ScanQueue::tell(qint64 id)
{
    try {
        return journal().tell(id);
    } catch (const JournalError&) {
        return true; // said now, and again at the next visit
    }
}

void ScanQueue::acknowledge(qint64 id)
{
    try {
        journal().acknowledge(id);
    } catch (const JournalError&) {
        // Listed again until it can be written seen.
    }
}

void ScanQueue::tellSetAside(const QString& words)
{
    // Heard once, whichever holder of the journal found it moved first.
    if (words == lastSetAside_)
        return;
    lastSetAside_ = words;
    journalNotice_ = words;
    emit journalSetAside(words);
}

JournalScan ScanQueue::take(JournalScan scan)
{
    try {
        scan.id = journal().add(scan);
        // Set aside just before it was written there: written again, in
        // the journal that is sent.
        if (scan.id != 0 && journal_->hasMoved())
            scan.id = journal().add(scan);
    } catch (const JournalError& e) {
        if (e.damaged())
            journal_.reset(); // set aside at the next scan
        throw;
    }
    if (scan.id == 0)
        return scan; // an undoing the journal would not take
    stepHook_(ScanStep::Kept);
    onSenderThread([](ScanSender& sender) { sender.wake(); }, true);
    return scan;
}

void ScanQueue::watch(const ScanServer& server, const DocumentKey& document, const db::Statement& read)
{
    onSenderThread([server, document, read](ScanSender& sender) { sender.watch(server, document, read); }, false);
}

void ScanQueue::unwatch()
{
    onSenderThread([](ScanSender& sender) { sender.unwatch(); }, false);
}

void ScanQueue::refresh()
{
    onSenderThread([](ScanSender& sender) { sender.refresh(); }, true);
}

void ScanQueue::setLive(bool inUse)
{
    onSenderThread([inUse](ScanSender& sender) { sender.setLive(inUse); }, false);
}

int ScanQueue::ask(const ScanServer& server, const db::Statement& read)
{
    const int request = ++requests_;
    onSenderThread([request, server, read](ScanSender& sender) { sender.ask(request, server, read); }, false);
    return request;
}

void ScanQueue::setConnectionSettings(const db::ConnectionSettings& base)
{
    onSenderThread([base](ScanSender& sender) { sender.setBase(base); }, false);
}

void ScanQueue::setStepHook(const std::function<void(ScanStep)>& hook)
{
    stepHook_ = hook;
    onSenderThread([hook](ScanSender& sender) { sender.setStepHook(hook); }, false);
}
