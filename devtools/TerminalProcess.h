#pragma once

#include "devtools/ScanLog.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace devtools {

// One mwmskt_terminal process (devtools/terminal.cpp), started to wait for
// the word to go, and what it has written so far. Killed if it still runs
// when this ends.
class TerminalProcess {
public:
    TerminalProcess(const QString& program, QStringList arguments);
    ~TerminalProcess();
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Takes in what the process has written since.
    void read();
    bool ready() const { return output_.startsWith("# ready\n"); }
    bool done() const { return output_.endsWith("# done\n"); }
    void go();
    // Kills it if it still runs, and takes in the rest of what it wrote.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    bool succeeded() const;
    int scansReported() const;
    std::vector<ScanLine> lines() const;
    // What it wrote after "# key ", a line each ("said", "unsettled").
    QStringList notes(const QString& key) const;
    // Its standard error, and how it ended when it failed.
    QString errors() const;

private:
    QProcess process_;
    QByteArray output_;
    QByteArray errors_;
};

using Terminals = std::vector<std::unique_ptr<TerminalProcess>>;

struct TogetherRun {
    bool finished = false; // all ended before the bound
    // From the word to go until the last terminal wrote "# done".
    qint64 scanningMs = 0;
};

// Once every terminal is ready, tells all to go, then reads them until all
// have ended, calling during() after each read (every few milliseconds).
// Whatever still runs after boundMs in all is killed.
TogetherRun runTogether(Terminals& terminals, qint64 boundMs, const std::function<void()>& during = {});

} // namespace devtools
