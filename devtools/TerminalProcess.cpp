/*
 * Wraps one terminal process and the text it writes. The constructor starts it waiting for the
 * word to go, read() appends what it has written so far, and the queries parse that text.
 * runTogether polls a set of them every kReadEveryMs and sends go once all print "# ready". It
 * times the scanning until all print "# done" and stops each one at the end.
 */
#include "devtools/TerminalProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace devtools {

namespace {

// Short enough to time a run of a few seconds closely.
constexpr int kReadEveryMs = 5;

// Runs the event loop for ms, so the processes' output can come in while the caller waits.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TerminalProcess::TerminalProcess(const QString& program, QStringList arguments)
{
    // Always appended, so the process waits for go() before its first scan.
    arguments << QStringLiteral("--wait-for-go");
    process_.start(program, arguments);
}

TerminalProcess::~TerminalProcess()
{
    stop();
}

void TerminalProcess::stop()
{
    // Killed and waited for, so the read() after it takes in everything written before the end.
    if (running()) {
        process_.kill();
        process_.waitForFinished();
    }
    read();
}

void TerminalProcess::read()
{
    output_ += process_.readAllStandardOutput();
    errors_ += process_.readAllStandardError();
}

void TerminalProcess::go()
{
    // Any line on its standard input is the word to go.
    process_.write("go\n");
}

bool TerminalProcess::succeeded() const
{
    return !running() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

int TerminalProcess::scansReported() const
{
    int scans = 0;
    for (const QByteArray& line : output_.split('\n'))
        scans += !line.isEmpty() && !line.startsWith('#');
    return scans;
}

std::vector<ScanLine> TerminalProcess::lines() const
{
    std::vector<ScanLine> lines;
    for (const QString& text : QString::fromUtf8(output_).split(QLatin1Char('\n'))) {
        // parseLine throws on a malformed line, and so this does too.
        if (const std::optional<ScanLine> line = parseLine(text))
            lines.push_back(*line);
    }
    return lines;
}

QStringList TerminalProcess::notes(const QString& key) const
{
    // The key must be followed by a space: for key "said", "# said hello" gives "hello".
    const QString prefix = QStringLiteral("# %1 ").arg(key);
    QStringList found;
    for (const QString& text : QString::fromUtf8(output_).split(QLatin1Char('\n'))) {
        if (text.startsWith(prefix))
            found << text.mid(prefix.size());
    }
    return found;
}

QString TerminalProcess::errors() const
{
    QString ended;
    // FailedToStart is checked first, since such a process never ran and has no exit status to
    // tell.
    if (process_.error() == QProcess::FailedToStart)
        ended = QStringLiteral("could not start: ") + process_.errorString();
    else if (!running())
        ended = process_.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                             : QStringLiteral("exit code %1").arg(process_.exitCode());
    return ended + QLatin1Char('\n') + QString::fromUtf8(errors_);
}

TogetherRun runTogether(Terminals& terminals, qint64 boundMs, const std::function<void()>& during)
{
    const auto all = [&](bool (TerminalProcess::*what)() const) {
        return std::all_of(terminals.begin(), terminals.end(), [&](const auto& t) { return ((*t).*what)(); });
    };
    const auto anyRunning = [&] {
        return std::any_of(terminals.begin(), terminals.end(), [](const auto& t) { return t->running(); });
    };
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer scanning;
    TogetherRun run;
    while (anyRunning() && clock.elapsed() < boundMs) {
        pause(kReadEveryMs);
        for (const auto& terminal : terminals)
            terminal->read();
        // One that died before it was ready fails the run now, not at the bound.
        if (!scanning.isValid() && !all(&TerminalProcess::running))
            break;
        if (!scanning.isValid() && all(&TerminalProcess::ready)) {
            for (const auto& terminal : terminals)
                terminal->go();
            scanning.start();
        }
        // scanningMs 0 means not yet measured; it is set once, on the first pass that finds all
        // done.
        if (scanning.isValid() && run.scanningMs == 0 && all(&TerminalProcess::done))
            run.scanningMs = scanning.elapsed();
        if (during)
            during();
    }
    // Taken before stop(), which kills whatever still runs, so finished tells whether all had
    // ended by themselves.
    run.finished = !anyRunning();
    for (const auto& terminal : terminals)
        terminal->stop();
    return run;
}

} // namespace devtools
