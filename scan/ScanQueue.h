#pragma once

#include "scan/ScanJournal.h"
#include "scan/ScanNews.h"
#include "scan/ScanSender.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <optional>
#include <utility>

// The scanning screen's side of the journal: a scan is taken once it is on
// the terminal's disk, and sent by the sender on its own thread, so taking
// one never waits for the network. What became of each comes back as
// signals, on this (the user interface's) thread.
class ScanQueue : public QObject {
    Q_OBJECT
public:
    ScanQueue(QString journalPath, const ScanSender::Options& sending);
    ~ScanQueue() override;
    ScanQueue(const ScanQueue&) = delete;
    ScanQueue& operator=(const ScanQueue&) = delete;

    // Writes the scan to the journal, on disk before it returns, and has it
    // sent. Throws JournalError: a scan that is not written down is not
    // taken. Its id is 0 when it undoes a scan that cannot be undone.
    JournalScan take(JournalScan scan);
    // The journal's news: of the document given, or of all. Never throws:
    // a journal that cannot be read says why in the news.
    ScanNews news(const ScanServer* server = nullptr, const DocumentKey* document = nullptr);
    // Every scan of the document the journal still holds, newest first.
    // Throws JournalError.
    std::vector<JournalScan> scansOfDocument(const ScanServer& server, const DocumentKey& document);
    // An outcome told on a screen (false: another told it already); a
    // refusal seen by the operator. A journal that cannot be written keeps
    // them untold, to be told again.
    bool tell(qint64 id);
    void acknowledge(qint64 id);

    // The document on screen, whose reconciliation the sender reads after
    // its scans are stored, and on refresh().
    void watch(const ScanServer& server, const DocumentKey& document, const db::Statement& read);
    void unwatch();
    void refresh();
    // Others' scans of the watched document are looked for only while its
    // screen is the active window.
    void setLive(bool inUse);
    // Reads from the server of the scans, on the sender's thread; the
    // answer comes as answered() with the request returned.
    int ask(const ScanServer& server, const db::Statement& read);
    void setConnectionSettings(const db::ConnectionSettings& base);
    // Called at each step of every scan, on whichever thread takes it.
    void setStepHook(const std::function<void(ScanStep)>& hook);

    // Every scan taken and every refresh asked for so far has been dealt
    // with, and what became of it told.
    bool quiet() const { return handled_ == ticket_; }
    // Scans wait: no server answers, the server cannot store them now, or
    // the journal cannot be written.
    bool offline() const
    {
        return holdup_ == Holdup::Unreachable || holdup_ == Holdup::Busy || holdup_ == Holdup::Journal;
    }
    Holdup holdup() const { return holdup_; }
    // The words of a damaged journal set aside since last asked, once.
    QString takeJournalNotice() { return std::exchange(journalNotice_, QString()); }
    const QString& offlineReason() const { return holdupWhy_; }

signals:
    void settled(const JournalScan& scan);
    void checking(const JournalScan& scan);
    void gridRead(const GridRead& read);
    void linkChanged(Holdup holdup, const QString& why);
    // The journal was damaged, set aside whole, and a new one started.
    void journalSetAside(const QString& words);
    void idle();
    void probed(bool changed);
    void answered(const ServerAnswer& answer);

private:
    // This thread's handle on the journal, opened again when it could not be
    // before (a damaged one is set aside); throws JournalError when it
    // cannot be opened now.
    ScanJournal& journal();
    void tellSetAside(const QString& words);
    // Runs call on the sender's thread; a ticketed call is one quiet() waits for.
    template <typename Call> void onSenderThread(Call call, bool ticketed);

    const QString journalPath_;
    std::unique_ptr<ScanJournal> journal_;
    QString journalNotice_;
    QString lastSetAside_;
    QThread thread_;
    std::unique_ptr<ScanSender> sender_; // lives on thread_, and is deleted there
    Holdup holdup_ = Holdup::None;
    QString holdupWhy_;
    int ticket_ = 0;
    int handled_ = 0;
    int requests_ = 0;
    std::function<void(ScanStep)> stepHook_ = [](ScanStep) {};
};
