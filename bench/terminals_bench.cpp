// Many terminals scanning one document at once: 1, 10 and 40 terminal
// processes (mwmskt_terminal, the client's own scanning screen) start
// scanning together, each its own share of the document's lines, straight to
// the server and then through the pooler. Per setup: scans per second over
// all terminals, the Enter-to-grid median and p95 over all scans, the most
// server connections serving them at any moment, what the server spent per
// scan stored (every statement's planning and execution, from
// pg_stat_statements) and what the terminals spent (their processes' CPU).
//
// Then the live view: 10 and 40 terminals through the pooler (straight when
// there is none), each setup with the live view on (--live-seconds) and off,
// the two back to back, in rounds that swap which goes first. Ten more
// terminals (--watchers) stay open on the document all through each run and
// scan nothing: a scanning terminal reads the others' scans with its own
// scan's grid and does not probe, so the probes are theirs. Beside each
// run's figures, what the server spent on the live view's probe and on the
// reconciliation (pg_stat_statements, which bench/run loads), and per
// terminal count the ratio of scans per second on to off and what one
// terminal watching the document costs the server in an hour.
//
//   terminals_bench --port P --password X --db bench [--pooler-port Q]
//       [--terminals 1,10,40] [--scans 100] [--live 10,40] [--live-scans 50]
//       [--live-seconds 2] [--live-rounds 2] [--watchers 10] [--links 1000000]
//       [--articles 200000] [--locations 100000] [--lines 300] [--stored-scans 3000]
//       [--statements]   (after each setup's row, where the server's time went)
//
// --terminals 0 or --live 0 leaves that part out.

#include "bench/BenchDatabase.h"
#include "devtools/AdminConnection.h"
#include "devtools/TerminalProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Far above any setup here on the 2-core machine.
constexpr qint64 kBoundMs = 600'000;
// How often the server's sessions are counted during a run.
constexpr qint64 kCountEveryMs = 50;
// The statements as the client sends them (scan/ScanSender.probe.sql,
// scan/reconciliation.sql), by their text as pg_stat_statements keeps it:
// constants stand as $n there, like the parameters.
const QString kProbeLike = QStringLiteral("%coalesce(sum(cant), %)%from doc_poz_marfa_tm%");
const QString kReconciliationLike = QStringLiteral("%with expected as%doc_poz_marfa_tm%");

struct Setup {
    const char* route;
    int port;
    int terminals;
    int liveSeconds;
    int watchers = 0;
};

// What the server spent on one statement during a setup.
struct ServerTime {
    qint64 calls = 0;
    double ms = 0;
    double meanMs() const { return calls > 0 ? ms / double(calls) : 0; }
};

struct Figures {
    double scansPerSecond = 0;
    Timing enterToGrid;
    int serverConnections = 0;
    int notStored = 0; // scans the screen did not report stored
    double serverMsPerScan = 0;
    double serverCpuMsPerScan = 0;
    double terminalMsPerScan = 0;
    ServerTime probes;
    ServerTime reconciliations;
};

// Terminal t scans `scans` lines of the document from line 7 t on.
QStringList barcodesOf(int t, int scans, int lines, int articles)
{
    QStringList barcodes;
    for (int i = 0; i < scans; ++i)
        barcodes << benchLineBarcode(7 * t + i, lines, articles);
    return barcodes;
}

// "1,10,40": the terminal counts, those of 0 left out.
std::vector<int> countsOf(const QString& list)
{
    std::vector<int> counts;
    for (const QString& count : list.split(QLatin1Char(','))) {
        if (count.toInt() > 0)
            counts.push_back(count.toInt());
    }
    return counts;
}

// Every statement the clients sent this database: planning (when the
// server tracks it) and execution.
ServerTime allServerTime(AdminConnection& database)
{
    const db::Result sums = database.run(QStringLiteral(
        "select coalesce(sum(calls), 0), coalesce(sum(total_exec_time + total_plan_time), 0) from pg_stat_statements "
        "where dbid = (select oid from pg_database where datname = current_database()) "
        "and query not like '%pg_stat_statements%'"));
    return {QByteArray(sums.value(0, 0)).toLongLong(), QByteArray(sums.value(0, 1)).toDouble()};
}

// Where the server's time went: the statements that took most of it.
void printTopStatements(AdminConnection& database, int scans)
{
    const db::Result top =
        database.run(QStringLiteral("select calls, total_plan_time, total_exec_time, "
                                    "       regexp_replace(left(query, 70), '\\s+', ' ', 'g') "
                                    "from pg_stat_statements "
                                    "where dbid = (select oid from pg_database where datname = current_database()) "
                                    "and query not like '%pg_stat_statements%' "
                                    "order by total_plan_time + total_exec_time desc limit 6"));
    for (int r = 0; r < top.rows(); ++r) {
        std::printf("    %7s calls %8.3f ms/scan planning %8.3f ms/scan running  %s\n", top.value(r, 0),
                    QByteArray(top.value(r, 1)).toDouble() / scans, QByteArray(top.value(r, 2)).toDouble() / scans,
                    top.value(r, 3));
    }
}

// The CPU time the database server's processes have used so far, in ms:
// the postmaster's own and that of its children, ended (which it waited
// for) and running. The clock of pg_stat_statements runs while a backend
// waits for a core too, which on a machine the terminals share is most of it.
double serverCpuMs(qint64 postmaster)
{
    const auto fields = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        const QString text = QString::fromLatin1(file.readAll());
        // After the command's name, which may hold spaces, in parentheses.
        return text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    };
    // From the state on: ppid is 1, utime 11, stime 12, cutime 13, cstime 14.
    const QStringList own = fields(QStringLiteral("/proc/%1/stat").arg(postmaster));
    double ticks =
        own.value(11).toDouble() + own.value(12).toDouble() + own.value(13).toDouble() + own.value(14).toDouble();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QStringList child =
            pid.toLongLong() > 0 ? fields(QStringLiteral("/proc/%1/stat").arg(pid)) : QStringList();
        if (child.value(1).toLongLong() == postmaster)
            ticks += child.value(11).toDouble() + child.value(12).toDouble();
    }
    return ticks * 1000 / double(sysconf(_SC_CLK_TCK));
}

// The server's postmaster: the parent of a backend of ours.
qint64 postmasterOf(AdminConnection& database)
{
    const qint64 backend = database.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
    QFile status(QStringLiteral("/proc/%1/status").arg(backend));
    if (!status.open(QIODevice::ReadOnly))
        return 0; // not on this machine
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return 0;
}

// The CPU time of the terminal processes ended so far, in ms.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

ServerTime serverTime(AdminConnection& database, const QString& like)
{
    const db::Result sums = database.run(
        QStringLiteral("select coalesce(sum(calls), 0), coalesce(sum(total_exec_time), 0) from pg_stat_statements "
                       "where dbid = (select oid from pg_database where datname = current_database()) "
                       "and query like '%1'")
            .arg(like));
    return {QByteArray(sums.value(0, 0)).toLongLong(), QByteArray(sums.value(0, 1)).toDouble()};
}

// Reads the terminals until every one has its document open.
void untilReady(devtools::Terminals& terminals)
{
    QElapsedTimer waited;
    waited.start();
    const auto ready = [](const auto& terminal) { return terminal->ready(); };
    while (!std::all_of(terminals.begin(), terminals.end(), ready)) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
        for (const auto& terminal : terminals) {
            terminal->read();
            if (!terminal->running() && !terminal->ready())
                throw std::runtime_error("a watching terminal failed: " + terminal->errors().toStdString());
        }
        if (waited.elapsed() > kBoundMs)
            throw std::runtime_error("the watching terminals did not open the document in time");
    }
}

Figures run(const db::ConnectionSettings& settings, const Setup& setup, int scans, int lines, int articles,
            bool showStatements = false)
{
    // Each setup starts from the document as filled, and with the server's
    // statement times of its own.
    AdminConnection document(settings);
    document.exec(QStringLiteral("delete from doc_poz_marfa_tm where nr_doc = 'B1' and emitent = 'terminal'"));
    document.exec(QStringLiteral("vacuum analyze doc_poz_marfa_tm"));
    document.exec(QStringLiteral("select pg_stat_statements_reset()"));
    db::ConnectionSettings postgres = settings;
    postgres.database = QStringLiteral("postgres");
    AdminConnection sessions(postgres);
    const QString countSql =
        QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' "
                       "and backend_type = 'client backend' and application_name <> 'mwmskt-admin'")
            .arg(settings.database);

    const auto terminal = [&](const QStringList& scanning) {
        return std::make_unique<devtools::TerminalProcess>(
            QStringLiteral(MWMSKT_TERMINAL),
            QStringList{QStringLiteral("--host"), settings.host, QStringLiteral("--port"), QString::number(setup.port),
                        QStringLiteral("--password"), settings.password, QStringLiteral("--db"), settings.database,
                        QStringLiteral("--document"), QStringLiteral("B1"), QStringLiteral("--live-seconds"),
                        QString::number(setup.liveSeconds)} +
                scanning);
    };
    // Open on the document all through the scanning, as a handheld whose
    // operator is between two cartons; they scan nothing.
    devtools::Terminals watchers;
    for (int w = 0; w < setup.watchers; ++w)
        watchers.push_back(terminal({QStringLiteral("--count"), QStringLiteral("0")}));
    untilReady(watchers);
    devtools::Terminals terminals;
    for (int t = 0; t < setup.terminals; ++t) {
        terminals.push_back(
            terminal({QStringLiteral("--barcodes"), barcodesOf(t, scans, lines, articles).join(QLatin1Char(','))}));
    }
    Figures figures;
    const qint64 postmaster = postmasterOf(document);
    const double cpuBefore = childrenCpuMs(), serverCpuBefore = serverCpuMs(postmaster);
    QElapsedTimer sinceCount;
    sinceCount.start();
    const devtools::TogetherRun together = devtools::runTogether(terminals, kBoundMs, [&] {
        for (const auto& watcher : watchers)
            watcher->read();
        if (sinceCount.elapsed() < kCountEveryMs)
            return;
        figures.serverConnections = std::max(figures.serverConnections, sessions.scalar(countSql).toInt());
        sinceCount.restart();
    });
    if (!together.finished) {
        // Failed, slow or stuck: which one.
        int done = 0, reported = 0;
        for (const auto& process : terminals) {
            if (!process->done() && !process->running())
                throw std::runtime_error("a terminal failed: " + process->errors().toStdString());
            done += process->done();
            reported += process->scansReported();
        }
        throw std::runtime_error(QStringLiteral("the terminals ran out of time: %1 of %2 done, %3 of %4 scans reported")
                                     .arg(done)
                                     .arg(terminals.size())
                                     .arg(reported)
                                     .arg(setup.terminals * scans)
                                     .toStdString());
    }
    if (!devtools::runTogether(watchers, kBoundMs).finished)
        throw std::runtime_error("the watching terminals did not end in time");
    const double terminalsMs = childrenCpuMs() - cpuBefore, serverMs = serverCpuMs(postmaster) - serverCpuBefore;
    std::vector<double> ms;
    for (const auto& process : terminals) {
        if (!process->succeeded())
            throw std::runtime_error("a terminal failed: " + process->errors().toStdString());
        for (const devtools::ScanLine& line : process->lines()) {
            if (line.ms < 0)
                continue;
            ms.push_back(line.ms);
            if (line.outcome != devtools::ScanOutcome::Stored) {
                ++figures.notStored;
                std::fprintf(stderr, "%s %s: %s\n", qPrintable(line.barcode),
                             qPrintable(devtools::outcomeName(line.outcome)), qPrintable(line.message));
            }
        }
    }
    for (const auto& watcher : watchers) {
        if (!watcher->succeeded())
            throw std::runtime_error("a watching terminal failed: " + watcher->errors().toStdString());
    }
    const double stored = double(std::max<size_t>(1, ms.size() - size_t(figures.notStored)));
    figures.serverMsPerScan = allServerTime(document).ms / stored;
    if (showStatements)
        printTopStatements(document, int(stored));
    figures.terminalMsPerScan = terminalsMs / stored;
    figures.serverCpuMsPerScan = postmaster > 0 ? serverMs / stored : 0;
    figures.scansPerSecond = double(ms.size()) * 1000 / double(std::max<qint64>(1, together.scanningMs));
    figures.enterToGrid = timingOf(std::move(ms));
    figures.probes = serverTime(document, kProbeLike);
    figures.reconciliations = serverTime(document, kReconciliationLike);
    return figures;
}

void printRow(const Setup& setup, const Figures& figures)
{
    std::printf("%-8s %9d %10.1f %10.2f %10.2f %11d %10d %15.2f %15.2f %17.2f\n", setup.route, setup.terminals,
                figures.scansPerSecond, figures.enterToGrid.medianMs, figures.enterToGrid.p95Ms,
                figures.serverConnections, figures.notStored, figures.serverMsPerScan, figures.serverCpuMsPerScan,
                figures.terminalMsPerScan);
    std::fflush(stdout);
}

// One terminal count's live view on and off, run back to back.
struct LivePair {
    Figures on;
    Figures off;
};

void printLiveRow(int round, const Setup& setup, const Figures& figures)
{
    std::printf("%5d %9d %4s %10.1f %10.2f %10.2f %10d %8lld %9.3f %8lld %9.2f\n", round, setup.terminals,
                setup.liveSeconds > 0 ? "on" : "off", figures.scansPerSecond, figures.enterToGrid.medianMs,
                figures.enterToGrid.p95Ms, figures.notStored, figures.probes.calls, figures.probes.meanMs(),
                figures.reconciliations.calls, figures.reconciliations.meanMs());
    std::fflush(stdout);
}

// Per terminal count over all rounds: scans per second on against off,
// and the server's time for what the live view adds. The two runs of a
// pair scan alike, so what the on run's statements outnumber the off run's
// by is the live view's own: its probes, and the grids they read again.
void printLiveSummary(int terminals, int liveSeconds, const std::vector<LivePair>& pairs)
{
    double on = 0, off = 0;
    qint64 probes = 0, rereads = 0, probeCalls = 0, reconciliationCalls = 0, offReconciliations = 0;
    double probeMs = 0, reconciliationMs = 0;
    QStringList ratios;
    for (const LivePair& pair : pairs) {
        on += pair.on.scansPerSecond;
        off += pair.off.scansPerSecond;
        ratios << QString::number(pair.on.scansPerSecond / pair.off.scansPerSecond, 'f', 3);
        probes += pair.on.probes.calls - pair.off.probes.calls;
        rereads += pair.on.reconciliations.calls - pair.off.reconciliations.calls;
        probeCalls += pair.on.probes.calls;
        probeMs += pair.on.probes.ms;
        reconciliationCalls += pair.on.reconciliations.calls;
        reconciliationMs += pair.on.reconciliations.ms;
        offReconciliations += pair.off.reconciliations.calls;
    }
    const double probeMean = probeCalls > 0 ? probeMs / double(probeCalls) : 0;
    const double reconciliationMean = reconciliationCalls > 0 ? reconciliationMs / double(reconciliationCalls) : 0;
    const double rereadsPerProbe = probes > 0 ? double(rereads) / double(probes) : 0;
    const double probesPerHour = 3600.0 / liveSeconds;
    std::printf("%9d %9.3f %-16s %8lld %8lld %10.1f %9.3f %13.0f %13.0f\n", terminals, on / off,
                qPrintable(ratios.join(QLatin1Char(' '))), probes, rereads,
                100.0 * double(rereads) / double(std::max<qint64>(1, offReconciliations)), probeMean,
                probeMean * probesPerHour, (probeMean + rereadsPerProbe * reconciliationMean) * probesPerHour);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    db::useIsoDateStyle();
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        const db::ConnectionSettings settings = benchSettings(args);
        const auto number = [&](const char* name, int fallback) { return numberArgument(args, name, fallback); };
        const int articles = number("--articles", 200000), locations = number("--locations", 100000);
        const int lines = number("--lines", 300), storedScans = number("--stored-scans", 3000);
        const int links = number("--links", 1000000), scans = number("--scans", 100);
        const int poolerPort = number("--pooler-port", 0);
        // As the client ships.
        const int liveSeconds = number("--live-seconds", 2);
        const int liveRounds = number("--live-rounds", 2);
        // Fewer than the table's: two rounds of 40 terminals each way would
        // otherwise take some five minutes.
        const int liveScans = number("--live-scans", 50);
        const int watchers = number("--watchers", 10);
        const std::vector<int> counts =
            countsOf(argument(args, QStringLiteral("--terminals"), QStringLiteral("1,10,40")));
        const std::vector<int> liveCounts = countsOf(argument(args, QStringLiteral("--live"), QStringLiteral("10,40")));
        if (liveSeconds <= 0)
            throw std::runtime_error(
                "--live-seconds must be above 0: 0 is the live view off, which the comparison runs anyway");

        fillLargeCompany(settings, articles, locations, lines, storedScans);
        fillLocationLinks(settings, links, articles, locations);
        std::printf("company: %d articles, %d locations, %d location links; document: %d lines, %d scans before; "
                    "%d scans per terminal\n",
                    articles, locations, links, lines, storedScans, scans);

        // Straight first: the pooler keeps its server connections open
        // afterwards, which would count against a later straight run.
        std::vector<Setup> setups;
        for (const auto& [route, port] : {std::pair{"direct", settings.port}, std::pair{"pooler", poolerPort}}) {
            for (const int count : counts) {
                if (port > 0)
                    setups.push_back({route, port, count, liveSeconds});
            }
        }
        if (!setups.empty())
            std::printf("%-8s %9s %10s %10s %10s %11s %10s %15s %15s %17s\n", "route", "terminals", "scans/s",
                        "median ms", "p95 ms", "server conn", "not stored", "server ms/scan", "server CPU ms",
                        "terminal ms/scan");
        const bool showStatements = args.contains(QStringLiteral("--statements"));
        for (const Setup& setup : setups)
            printRow(setup, run(settings, setup, scans, lines, articles, showStatements));

        if (liveCounts.empty())
            return 0;
        // As sites run many terminals: through the pooler.
        const char* liveRoute = poolerPort > 0 ? "pooler" : "direct";
        const int livePort = poolerPort > 0 ? poolerPort : settings.port;
        std::printf("\nlive view, %s, %d scans per terminal: --live-seconds %d against 0, each pair back to back; "
                    "probes and reconciliations: server calls and mean ms (pg_stat_statements)\n",
                    liveRoute, liveScans, liveSeconds);
        std::printf("%5s %9s %4s %10s %10s %10s %10s %8s %9s %8s %9s\n", "round", "terminals", "live", "scans/s",
                    "median ms", "p95 ms", "not stored", "probes", "probe ms", "recons", "recon ms");
        std::map<int, std::vector<LivePair>> pairs;
        for (int round = 1; round <= liveRounds; ++round) {
            for (const int count : liveCounts) {
                // Every other round the other way round, so that neither
                // side always runs on a server just warmed by the other.
                const std::array order = round % 2 == 1 ? std::array{0, liveSeconds} : std::array{liveSeconds, 0};
                LivePair pair;
                for (const int seconds : order) {
                    const Setup setup{liveRoute, livePort, count, seconds, watchers};
                    Figures& figures = seconds > 0 ? pair.on : pair.off;
                    figures = run(settings, setup, liveScans, lines, articles);
                    printLiveRow(round, setup, figures);
                }
                pairs[count].push_back(pair);
            }
        }
        std::printf("\nper terminal count, over the rounds: scans/s on/off (each round's); the live view's own "
                    "probes and grid re-reads (on less off),\nthe re-reads as a share of the grid reads with it "
                    "off; mean server ms per probe, and server ms per terminal-hour of watching: probes alone, "
                    "and with the re-reads\n");
        std::printf("%9s %9s %-16s %8s %8s %10s %9s %13s %13s\n", "terminals", "on/off", "rounds", "probes", "re-reads",
                    "re-reads %", "probe ms", "probe ms/h", "with re-reads");
        for (const auto& [count, measured] : pairs)
            printLiveSummary(count, liveSeconds, measured);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "terminals_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
