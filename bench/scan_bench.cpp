// Times one scan through the scanning screen, over loopback and over a link
// that delays every packet by 10 ms each way: from the barcode's Enter to the
// box ready for the next code, to the outcome's sound, and to the grid
// refilled. The box is timed too while codes come at a scanner's pace and,
// on the slow link, while the link is dead. Beside them, a bare round trip
// for what the link alone costs, and the journal's own writes on this disk.
// The sound and the grid are timed as the screen's signals arrive; the same
// through ScanningTerminal::scan, whose wait looks every 10 ms, show that
// tool's own delay.
//
//   scan_bench --port P --password X --db bench [--scans 300] [--links 1000000]
//       [--articles 200000] [--locations 100000] [--lines 300] [--stored-scans 3000]
//       [--delay-ms 10] [--pace-ms 50] [--journal-writes 1000]

#include "bench/BenchDatabase.h"
#include "devtools/FaultProxy.h"
#include "devtools/ScanningTerminal.h"
#include "platform/ui/ConfirmEdit.h"
#include "scan/ScanJournal.h"
#include "scan/ScanQueue.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The longest wait for one scan's outcome.
constexpr int kSettleMs = 60'000;
// Long enough for a backlog sent after the link returns: the dead
// connection's time-out, the pause before the next try, then the scans.
constexpr int kCatchUpBaseMs = 120'000;
constexpr int kCatchUpPerScanMs = 500;
// The longest pause between the sender's tries: short, so the backlog
// starts soon after the link returns.
constexpr int kRetryMaxMs = 1000;
// One WAL frame: a page and its header.
constexpr qsizetype kFrameBytes = 4096 + 24;

struct Shape {
    int articles, locations, lines, storedScans, links;
};

// Hands out the document's lines in turn, across all the runs.
class Barcodes {
public:
    explicit Barcodes(const Shape& shape) : shape_(shape) {}
    QString next() { return benchLineBarcode(n_++, shape_.lines, shape_.articles); }

private:
    const Shape& shape_;
    int n_ = 0;
};

// Keeps when each sound was asked for, and passes it on to the player it
// stands in front of (the terminal's own, which tells scan() the outcome).
class ClockedPlayer : public SoundPlayer {
public:
    explicit ClockedPlayer(std::unique_ptr<SoundPlayer> next) : next_(std::move(next)) { clock_.start(); }
    void play(const QString& path) override
    {
        played_.push_back({QFileInfo(path).fileName(), clock_.nsecsElapsed()});
        if (next_)
            next_->play(path);
    }
    qint64 now() const { return clock_.nsecsElapsed(); }
    void clear() { played_.clear(); }
    // When the stored or refused sound came, and which; {} when none did.
    std::pair<QString, qint64> outcome() const
    {
        for (const auto& [name, at] : played_) {
            if (name == QLatin1String("beepOK.mp3") || name == QLatin1String("beepERR.mp3"))
                return {name, at};
        }
        return {};
    }

private:
    std::unique_ptr<SoundPlayer> next_;
    QElapsedTimer clock_;
    std::vector<std::pair<QString, qint64>> played_;
};

ClockedPlayer& clockSounds(devtools::ScanningTerminal& terminal)
{
    std::unique_ptr<SoundPlayer>& player = terminal.app().mProc.MediaPlayer1;
    auto clocked = std::make_unique<ClockedPlayer>(std::move(player));
    ClockedPlayer& kept = *clocked;
    player = std::move(clocked);
    return kept;
}

// Until every scan taken was sent and told, woken by the queue's own signal
// rather than by looking now and then.
bool waitQuiet(ScanQueue& scans, int ms)
{
    if (scans.quiet())
        return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&scans, &ScanQueue::idle, &loop, [&] {
        if (scans.quiet())
            loop.quit();
    });
    bound.start(ms);
    loop.exec();
    return scans.quiet();
}

struct ScreenTimes {
    Timing ready, sound, grid;
};

struct ScanTimes {
    double readyMs, soundMs, gridMs;
};

// What the operator does: the barcode typed, Enter, and nothing more until
// the screen has told what became of it. The grid counts once the screen has
// loaded the read (its own slot runs before ours).
ScanTimes scanAndWait(devtools::ScanningTerminal& terminal, ClockedPlayer& sounds, const QString& barcode)
{
    ScanQueue& scans = terminal.app().scans;
    qint64 gridAt = -1;
    const QObject listening; // the connection goes with it
    QObject::connect(&scans, &ScanQueue::gridRead, &listening, [&] {
        if (gridAt < 0)
            gridAt = sounds.now();
    });
    terminal.screen().Edit1->setFocus();
    sounds.clear();
    const double readyMs = terminal.type(barcode);
    const double enterMs = double(sounds.now()) / 1e6 - readyMs;
    const bool told = waitQuiet(scans, kSettleMs);
    const auto [sound, at] = sounds.outcome();
    if (!told || gridAt < 0)
        throw std::runtime_error("scan of " + barcode.toStdString() + " not told in time");
    if (sound != QLatin1String("beepOK.mp3"))
        throw std::runtime_error("scan of " + barcode.toStdString() +
                                 " not stored: " + terminal.screen().Label2->text().toStdString());
    return {readyMs, double(at) / 1e6 - enterMs, double(gridAt) / 1e6 - enterMs};
}

ScreenTimes scanOneAtATime(devtools::ScanningTerminal& terminal, ClockedPlayer& sounds, Barcodes& barcodes, int scans)
{
    std::vector<double> ready, sound, grid;
    for (int n = 0; n < scans; ++n) {
        const ScanTimes times = scanAndWait(terminal, sounds, barcodes.next());
        ready.push_back(times.readyMs);
        sound.push_back(times.soundMs);
        grid.push_back(times.gridMs);
    }
    return {timingOf(std::move(ready)), timingOf(std::move(sound)), timingOf(std::move(grid))};
}

// The same through ScanningTerminal::scan, as the tests and the terminals
// benchmark see it.
ScreenTimes scanThroughTool(devtools::ScanningTerminal& terminal, Barcodes& barcodes, int scans)
{
    std::vector<double> ready, sound, grid;
    for (int n = 0; n < scans; ++n) {
        const QString barcode = barcodes.next();
        const devtools::ScanLine line = terminal.scan(barcode, 1, kSettleMs);
        if (line.outcome != devtools::ScanOutcome::Stored || line.ms < 0)
            throw std::runtime_error("scan of " + barcode.toStdString() + " not stored: " + line.message.toStdString());
        ready.push_back(line.readyMs);
        sound.push_back(line.soundMs);
        grid.push_back(line.ms);
    }
    return {timingOf(std::move(ready)), timingOf(std::move(sound)), timingOf(std::move(grid))};
}

// A scanner that does not wait for the outcome: a code every paceMs, the
// sender meanwhile writing the same journal.
Timing typeAtPace(devtools::ScanningTerminal& terminal, Barcodes& barcodes, int scans, int paceMs)
{
    std::vector<double> ready;
    for (int n = 0; n < scans; ++n) {
        ready.push_back(terminal.type(barcodes.next()));
        QTest::qWait(paceMs);
    }
    return timingOf(std::move(ready));
}

void waitAllSent(devtools::ScanningTerminal& terminal, int scans)
{
    if (!waitQuiet(terminal.app().scans, kCatchUpBaseMs + scans * kCatchUpPerScanMs))
        throw std::runtime_error("the typed scans were not all sent in time");
    if (terminal.unsettled() != 0)
        throw std::runtime_error("typed scans left unsettled");
}

struct DeadLink {
    Timing ready;
    // From the link's return until the first scan was stored, and until all were.
    double firstSeconds = 0, allSeconds = 0;
};

// The same scanner while the link is silent; then the link returns and the
// backlog goes out.
DeadLink typeWhileDead(devtools::ScanningTerminal& terminal, devtools::FaultProxy& link, Barcodes& barcodes, int scans,
                       int paceMs)
{
    link.blackHole();
    DeadLink dead{typeAtPace(terminal, barcodes, scans, paceMs)};
    link.restore();
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    const QObject listening; // the connection goes with it
    QObject::connect(&terminal.app().scans, &ScanQueue::settled, &listening, [&] {
        if (dead.firstSeconds == 0)
            dead.firstSeconds = double(sinceReturn.elapsed()) / 1000;
    });
    waitAllSent(terminal, scans);
    dead.allSeconds = double(sinceReturn.elapsed()) / 1000;
    return dead;
}

// One round trip with nothing for the server to do: what the link costs.
Timing bareRoundTrip(const db::ConnectionSettings& settings, int runs)
{
    db::Connection ping(QStringLiteral("ping"), settings);
    const QString sql = QStringLiteral("select 1");
    ping.read(sql, {}); // connected before the timing
    return timeRuns(runs, [&] { ping.read(sql, {}); });
}

struct JournalCost {
    Timing add, settle, frameAppended, frameInPlace;
};

JournalScan sampleScan()
{
    JournalScan scan;
    scan.server = {QStringLiteral("127.0.0.1"), 5432, QStringLiteral("bench")};
    scan.document = {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("B1")};
    scan.barcode = QStringLiteral("BC000661");
    scan.operatorCode = QStringLiteral("bench");
    scan.terminal = QStringLiteral("mwmskt");
    scan.scannedAt = QDateTime::currentDateTime();
    return scan;
}

// The journal's writes of a scan, alone, on a journal in the temporary
// folder (the terminal's own is there too): add() on the screen's side, the
// id kept and the scan marked stored on the sender's; and a bare WAL-frame
// write with fdatasync, for what the disk alone costs: appended, the file
// grows and the file system's own journal is written too; in place, not.
JournalCost journalWrites(int writes)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for the journal");
    ScanJournal journal(dir.filePath(QStringLiteral("scans.journal")));
    const JournalScan scan = sampleScan();
    std::vector<qint64> ids;
    JournalCost cost;
    cost.add = timeRuns(writes, [&] { ids.push_back(journal.add(scan)); });
    size_t next = 0;
    cost.settle = timeRuns(writes, [&] {
        const qint64 id = ids[next++];
        journal.setCommitting(id, id, QStringLiteral("1/00000001"), QString(), QStringLiteral("T1"));
        journal.setStored(id);
    });

    QFile file(dir.filePath(QStringLiteral("frames")));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    const QByteArray frame(kFrameBytes, 'x');
    const auto writeFrame = [&](bool inPlace) {
        if ((inPlace && !file.seek(0)) || file.write(frame) != frame.size() || !file.flush() ||
            ::fdatasync(file.handle()) != 0)
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    };
    cost.frameAppended = timeRuns(writes, [&] { writeFrame(false); });
    cost.frameInPlace = timeRuns(writes, [&] { writeFrame(true); });
    return cost;
}

void printHeader()
{
    std::printf("%-18s %-42s %10s %10s %10s\n", "link", "measure", "median ms", "p95 ms", "p99 ms");
}

void printRow(const char* link, const QString& measure, const Timing& timing)
{
    std::printf("%-18s %-42s %10.2f %10.2f %10.2f\n", link, qPrintable(measure), timing.medianMs, timing.p95Ms,
                timing.p99Ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        const db::ConnectionSettings settings = benchSettings(args);
        const auto number = [&](const char* name, int fallback) { return numberArgument(args, name, fallback); };
        const Shape shape{number("--articles", 200000), number("--locations", 100000), number("--lines", 300),
                          number("--stored-scans", 3000), number("--links", 1000000)};
        const int scans = number("--scans", 300);
        const int delayMs = number("--delay-ms", 10);
        const int paceMs = number("--pace-ms", 50);
        const int journalWriteCount = number("--journal-writes", 1000);

        fillLargeCompany(settings, shape.articles, shape.locations, shape.lines, shape.storedScans);
        fillLocationLinks(settings, shape.links, shape.articles, shape.locations);
        std::printf("company: %d articles, %d locations, %d location links; document: %d lines, %d scans before; "
                    "%d scans per row; paced: a code every %d ms\n",
                    shape.articles, shape.locations, shape.links, shape.lines, shape.storedScans, scans, paceMs);

        devtools::FaultProxy wifi(settings.host.toStdString(), settings.port);
        wifi.setDelay(std::chrono::milliseconds(delayMs));
        const QByteArray wifiName = QStringLiteral("%1 ms each way").arg(delayMs).toUtf8();
        const QString paced = QStringLiteral("Enter to box ready, a code every %1 ms").arg(paceMs);
        Barcodes barcodes(shape);
        printHeader();
        for (const auto& [name, port] :
             {std::pair{QByteArray("loopback"), settings.port}, std::pair{wifiName, wifi.port()}}) {
            db::ConnectionSettings company = settings;
            company.port = port;
            devtools::ScanningTerminal terminal(
                {.company = company, .document = QStringLiteral("B1"), .retryMaxMs = kRetryMaxMs});
            ClockedPlayer& sounds = clockSounds(terminal);
            // One warm-up scan each, so the first connection is not counted.
            scanAndWait(terminal, sounds, barcodes.next());
            const ScreenTimes screen = scanOneAtATime(terminal, sounds, barcodes, scans);
            printRow(name.constData(), QStringLiteral("Enter to box ready, one scan at a time"), screen.ready);
            printRow(name.constData(), QStringLiteral("Enter to the outcome's sound"), screen.sound);
            printRow(name.constData(), QStringLiteral("Enter to grid refilled"), screen.grid);
            const ScreenTimes tool = scanThroughTool(terminal, barcodes, scans);
            printRow(name.constData(), QStringLiteral("ScanningTerminal::scan: soundMs"), tool.sound);
            printRow(name.constData(), QStringLiteral("ScanningTerminal::scan: ms (grid)"), tool.grid);
            printRow(name.constData(), paced, typeAtPace(terminal, barcodes, scans, paceMs));
            waitAllSent(terminal, scans);
            printRow(name.constData(), QStringLiteral("bare round trip: select 1"), bareRoundTrip(company, scans));
            if (port != wifi.port())
                continue;
            const DeadLink dead = typeWhileDead(terminal, wifi, barcodes, scans, paceMs);
            printRow("dead (black hole)", paced, dead.ready);
            std::printf("%-18s after the link returned: the first scan stored in %.1f s, all %d in %.1f s\n",
                        "dead (black hole)", dead.firstSeconds, scans, dead.allSeconds);
        }
        const JournalCost journal = journalWrites(journalWriteCount);
        printRow("journal", QStringLiteral("add: the scan on disk"), journal.add);
        printRow("journal", QStringLiteral("id kept, then marked stored"), journal.settle);
        printRow("journal", QStringLiteral("bare 4 KiB appended + fdatasync"), journal.frameAppended);
        printRow("journal", QStringLiteral("bare 4 KiB in place + fdatasync"), journal.frameInPlace);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scan_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
