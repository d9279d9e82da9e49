/*
 * Drives a whole client offscreen through its scanning screen. The constructor builds the client
 * from a Target, swaps in a player that timestamps each sound, sets user and work point, and opens
 * the document by clicking search and scan in the list. scan() sets the quantity, types the
 * barcode and Enter, listens to the session's reports, waits for the scan queue to go quiet and
 * builds a ScanLine from the first final report, any recorded error boxes, the message label and
 * the sound times. Every time is measured on the one clock_, started in the constructor.
 */
#include "devtools/ScanningTerminal.h"

#include "data/u_dmCon.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace devtools {

namespace {

// Error boxes are recorded, not shown, so a failed step is seen only by checking the recorder
// after it; its messages become the exception's text.
void requireNoErrors(const QStringList& errors, const char* doing)
{
    if (!errors.isEmpty())
        throw std::runtime_error(std::string(doing) + ": " + errors.join(QLatin1Char('\n')).toStdString());
}

// Keeps the name of each sound asked for, and when.
class TimedPlayer : public SoundPlayer {
public:
    TimedPlayer(QStringList& played, std::vector<qint64>& at, const QElapsedTimer& clock)
        : played_(played), at_(at), clock_(clock)
    {
    }
    void play(const QString& path) override
    {
        // Only the file name is kept, so scan() can compare it with beepOK.mp3 and the like
        // wherever the home folder is.
        played_ << QFileInfo(path).fileName();
        // played_ and at_ grow together: entry i of one belongs to entry i of the other.
        at_.push_back(clock_.nsecsElapsed());
    }

private:
    QStringList& played_;
    std::vector<qint64>& at_;
    const QElapsedTimer& clock_;
};

QString settingsOf(const ScanningTerminal::Target& target)
{
    const db::ConnectionSettings& company = target.company;
    // Timeouts go in whole seconds and at least 1: responseTimeoutMs 2500 gives 2, and 500 gives
    // 1, not 0.
    return QStringLiteral("[database]\npassword=%1\ncompanyHost=%2\ncompanyPort=%3\ncompanyDatabase=%4\n"
                          "responseTimeoutSeconds=%5\nretryMaxSeconds=%6\n[scanning]\nliveSeconds=%7\n")
        .arg(company.password, company.host)
        .arg(company.port)
        .arg(company.database)
        .arg(std::max(1, company.responseTimeoutMs / 1000))
        .arg(std::max(1, target.retryMaxMs / 1000))
        .arg(target.liveSeconds);
}

} // namespace

ScanningTerminal::ScanningTerminal(const Target& target)
    : client_({.settings = settingsOf(target), .journalFolder = target.journalFolder})
{
    // Started before the player is installed, since the player reads the clock on each sound.
    clock_.start();
    client_.app().mProc.MediaPlayer1 = std::make_unique<TimedPlayer>(played_, playedAt_, clock_);
    // As a login leaves them.
    client_.app().dmCon.glUser = target.operatorCode;
    client_.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(target.workPoint);
    openDocument(target.document);
}

ScanningTerminal::~ScanningTerminal() = default;

TmScaneazaWMS& ScanningTerminal::screen()
{
    return client_.app().mScaneazaWMS;
}

void ScanningTerminal::openDocument(const QString& number)
{
    TmDocActiveWMS& list = client_.app().mDocActiveWMS;
    list.show();
    // The search must run first: the document is looked for among what it loaded, and scanning is
    // clicked only once it is found.
    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    requireNoErrors(client_.errors(), "searching the documents");
    if (!client_.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), number))
        throw std::runtime_error("document " + number.toStdString() + " is not in the list");
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    requireNoErrors(client_.errors(), "opening the document");
    if (!screen().isVisible())
        throw std::runtime_error("the scanning screen did not open");
    // Keys reach the focused box only in the active window.
    QApplication::setActiveWindow(&screen());
    if (!QTest::qWaitForWindowActive(&screen()))
        throw std::runtime_error("the scanning screen did not become active");
}

double ScanningTerminal::type(const QString& barcode)
{
    TmScaneazaWMS& s = screen();
    QTest::keyClicks(s.Edit1, barcode);
    // The clock starts after the barcode is typed, so the time covers only what Enter sets off.
    const qint64 enter = clock_.nsecsElapsed();
    QTest::keyClick(s.Edit1, Qt::Key_Return);
    // An empty box after Enter is what ready for the next code means here; text left in it throws
    // instead of giving a time.
    if (!s.Edit1->text().isEmpty())
        throw std::runtime_error("the barcode box was not ready after " + barcode.toStdString());
    // Nanoseconds to ms: 2 500 000 ns gives 2.5.
    return double(clock_.nsecsElapsed() - enter) / 1e6;
}

double ScanningTerminal::scannedTotal()
{
    const db::Query& grid = screen().session().reconciliation().dsViewScanareStoc;
    // 0 while the grid is closed or empty, so waitScanned keeps waiting instead of reading a
    // missing row.
    return grid.isOpen() && !grid.isEmpty() ? grid.currentValue(QStringLiteral("sum_cant_scanata")).toDouble() : 0;
}

bool ScanningTerminal::waitScanned(double total, int ms)
{
    return QTest::qWaitFor([&] { return scannedTotal() >= total; }, ms);
}

bool ScanningTerminal::waitQuiet(int ms)
{
    // Woken by the queue itself, not by polling: the times measured are the
    // screen's, not the poll's.
    ScanQueue& scans = client_.app().scans;
    // Already quiet: returns at once, since no idle signal need come.
    if (scans.quiet())
        return true;
    QEventLoop loop;
    // idle alone does not end the wait; quiet() is checked again before leaving.
    QObject::connect(&scans, &ScanQueue::idle, &loop, [&] {
        if (scans.quiet())
            loop.quit();
    });
    // The timer bounds the wait; both paths end in the same quiet() check, so a timeout that meets
    // a quiet queue still returns true.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return scans.quiet();
}

int ScanningTerminal::unsettled()
{
    return client_.app().scans.news().unsettledEverywhere;
}

ScanLine ScanningTerminal::scan(const QString& barcode, double quantity, int settleMs)
{
    TmScaneazaWMS& s = screen();
    // The quantity is typed only when it differs, as an operator leaves it alone between scans of
    // the same count.
    if (s.NumberBox1->value() != quantity) {
        s.NumberBox1->selectAll();
        QTest::keyClicks(s.NumberBox1, QString::number(quantity));
        QTest::keyClick(s.NumberBox1, Qt::Key_Return);
    }
    s.Edit1->setFocus();
    // Cleared before the scan, so the sounds and errors read afterwards belong to this scan alone.
    played_.clear();
    playedAt_.clear();
    client_.errors().clear();

    // What the session reported of the scan, by kind.
    std::optional<ScanReport::Kind> outcome;
    QString words;
    const QMetaObject::Connection listening =
        QObject::connect(&s.session(), &ScanSession::reported, [&](const ScanReport& report) {
            using Kind = ScanReport::Kind;
            // Taken, Kept, BeingChecked, Earlier and Notice are steps on the way; any other kind
            // ends the scan, and only the first such one is kept.
            const bool final = report.kind != Kind::Taken && report.kind != Kind::Kept &&
                               report.kind != Kind::BeingChecked && report.kind != Kind::Earlier &&
                               report.kind != Kind::Notice;
            if (!outcome && final) {
                outcome = report.kind;
                words = report.words;
            }
        });
    // Disconnects on every return, since the lambda captures this call's locals by reference.
    const auto stopListening = qScopeGuard([&] { QObject::disconnect(listening); });

    const qint64 enter = clock_.nsecsElapsed();
    // readyMs is type()'s time; ms stays -1 and the outcome NotKnown unless the queue settles or a
    // report or error says more.
    ScanLine line{barcode, ScanOutcome::NotKnown, -1, QString(), type(barcode), -1};
    const bool settled = waitQuiet(settleMs);
    // ms is set only when the queue went quiet within settleMs.
    if (settled)
        line.ms = double(clock_.nsecsElapsed() - enter) / 1e6;
    line.message = s.Label2->text();
    // A recorded error box makes the scan Refused with the error text, ahead of anything the
    // session reported.
    if (!client_.errors().isEmpty()) {
        line.outcome = ScanOutcome::Refused;
        line.message = client_.errors().join(QLatin1Char('\n'));
        return line;
    }
    if (outcome) {
        using Kind = ScanReport::Kind;
        // The three stored kinds give Stored, StoredAfterDrop gives InDoubtStored, and any other
        // final kind gives Refused.
        line.outcome = *outcome == Kind::Stored || *outcome == Kind::StoredNoArticle || *outcome == Kind::StoredAsTyped
                           ? ScanOutcome::Stored
                       : *outcome == Kind::StoredAfterDrop ? ScanOutcome::InDoubtStored
                                                           : ScanOutcome::Refused;
        // A refusal's own words, whether heard at once or listed.
        if (line.outcome == ScanOutcome::Refused && !words.isEmpty())
            line.message = words;
    }
    // Heard when the stored or refused sound played (or the stored one that
    // asks to look); the cue of a scan kept for later may come before it.
    for (qsizetype i = 0; i < played_.size(); ++i) {
        if (played_[i] == QLatin1String("beepOK.mp3") || played_[i] == QLatin1String("beepERR.mp3") ||
            played_[i] == QLatin1String("beepAtentie.wav")) {
            // Only the first matching sound counts, timed from Enter: played at 1 200 000 000 ns
            // with Enter at 1 000 000 000 gives 200 ms.
            line.soundMs = double(playedAt_[size_t(i)] - enter) / 1e6;
            break;
        }
    }
    return line;
}

} // namespace devtools
