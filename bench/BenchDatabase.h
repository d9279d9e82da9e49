#pragma once

#include "devtools/CommandLine.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

// The bench server from the command line (serverArguments), named mwmskt-bench.
db::ConnectionSettings benchSettings(const QStringList& arguments);

// The large company of the scanning benchmarks: `articles` articles,
// `locations` locations in 20 warehouses, 2,000 other documents with
// 200,000 lines and 300,000 scans, and document AVZ B1 of 2024-03-05 (work
// point PL1, warehouse M1) with `lines` lines and `scans` scans. Article i
// has barcode BC<i, six digits>; the document's lines are the articles
// (661 j) mod `articles`.
void fillLargeCompany(const db::ConnectionSettings& settings, int articles, int locations, int lines, int scans);
// The barcode of the n-th line (from 0, wrapping round) of that document.
inline QString benchLineBarcode(int n, int lines, int articles)
{
    return QStringLiteral("BC%1").arg((qint64(n % lines) * 661) % articles, 6, 10, QLatin1Char('0'));
}
// Replaces the location links with `rows` distinct ones, spread over all
// articles and locations.
void fillLocationLinks(const db::ConnectionSettings& settings, int rows, int articles, int locations);

struct Timing {
    double medianMs = 0;
    double p95Ms = 0;
    double p99Ms = 0;
};

// The median, p95 and p99 of these times.
inline Timing timingOf(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95), at(0.99)};
}

// Times run() `runs` times; before() and after() each run are not timed.
inline Timing timeRuns(int runs, const std::function<void()>& run, const std::function<void()>& before = {},
                       const std::function<void()>& after = {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (after)
            after();
    }
    return timingOf(std::move(ms));
}
