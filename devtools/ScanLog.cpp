/*
 * Turns a ScanLine into one tab-separated log line and back. formatLine writes the barcode, the
 * outcome name, the three times and the message. parseLine reads the same six fields in the same
 * order. Both go through kOutcomeNames, so an outcome's name is the same in either direction.
 */
#include "devtools/ScanLog.h"

#include <QStringList>

#include <array>
#include <stdexcept>
#include <utility>

namespace devtools {

namespace {

// The one table of outcome names: an outcome added to ScanOutcome but not here makes outcomeName
// throw and parseLine refuse its lines.
constexpr std::array<std::pair<ScanOutcome, const char*>, 4> kOutcomeNames{{
    {ScanOutcome::Stored, "stored"},
    {ScanOutcome::Refused, "refused"},
    {ScanOutcome::InDoubtStored, "in-doubt-stored"},
    {ScanOutcome::NotKnown, "not-known"},
}};

// A message on one line of the log.
QString oneLine(QString text)
{
    // A tab would split the field and a newline the line, so each becomes a space or " / ": "a\nb"
    // is written as "a / b", and parseLine does not undo it.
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
    // A time below 0 is written as "-", any other with two decimals: -1 gives "-", 12.5 gives
    // "12.50".
    const auto ms = [](double value) { return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', 2); };
    return QStringList{line.barcode,     outcomeName(line.outcome), ms(line.ms),
                       ms(line.readyMs), ms(line.soundMs),          oneLine(line.message)}
        .join(QLatin1Char('\t'));
}

std::optional<ScanLine> parseLine(const QString& text)
{
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QStringList fields = text.split(QLatin1Char('\t'));
    // A line is taken only with exactly six fields, a known outcome name and every time a number
    // or "-"; anything else falls through to the throw.
    if (fields.size() == 6) {
        bool numbers = true;
        const auto ms = [&](const QString& field) {
            bool number = true;
            // "-" reads back as -1, so a time written as "-" parses to below 0 again.
            const double value = field == QLatin1String("-") ? -1 : field.toDouble(&number);
            numbers = numbers && number;
            return value;
        };
        for (const auto& [value, name] : kOutcomeNames) {
            if (fields[1] == QLatin1String(name)) {
                // Fields follow the log order, but ScanLine's members go barcode, outcome, ms,
                // message, readyMs, soundMs, so field 5 comes fourth.
                const ScanLine line{fields[0], value, ms(fields[2]), fields[5], ms(fields[3]), ms(fields[4])};
                if (numbers)
                    return line;
            }
        }
    }
    throw std::runtime_error("not a scan line: " + text.toStdString());
}

} // namespace devtools
