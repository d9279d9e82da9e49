#include "devtools/ScanLog.h"

#include <QStringList>

#include <array>
#include <stdexcept>
#include <utility>

namespace devtools {

namespace {

constexpr std::array<std::pair<ScanOutcome, const char*>, 7> kOutcomeNames{{
    {ScanOutcome::Stored, "stored"},
    {ScanOutcome::Refused, "refused"},
    {ScanOutcome::InDoubtStored, "in-doubt-stored"},
    {ScanOutcome::InDoubtNotStored, "in-doubt-not-stored"},
    {ScanOutcome::NotKnown, "not-known"},
    {ScanOutcome::LaterStored, "later-stored"},
    {ScanOutcome::LaterNotStored, "later-not-stored"},
}};

// A message on one line of the log.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QStringLiteral(" / "));
}

} // namespace

QString outcomeName(ScanOutcome outcome)
{
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome)
            return QString::fromLatin1(name);
    }
    throw std::logic_error("an outcome without a name");
}

QString formatLine(const ScanLine& line)
{
    const QString ms = line.ms < 0 ? QStringLiteral("-") : QString::number(line.ms, 'f', 2);
    return QStringList{line.barcode, outcomeName(line.outcome), ms, oneLine(line.message)}.join(QLatin1Char('\t'));
}

std::optional<ScanLine> parseLine(const QString& text)
{
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() == 4) {
        for (const auto& [value, name] : kOutcomeNames) {
            if (fields[1] == QLatin1String(name)) {
                bool number = true;
                const double ms = fields[2] == QLatin1String("-") ? -1 : fields[2].toDouble(&number);
                if (number)
                    return ScanLine{fields[0], value, ms, fields[3]};
            }
        }
    }
    throw std::runtime_error("not a scan line: " + text.toStdString());
}

} // namespace devtools
