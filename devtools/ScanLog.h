#pragma once

#include <QString>

#include <optional>

namespace devtools {

// What the scanning screen told the operator about a scan, read from its
// message line and the sound it asked for.
enum class ScanOutcome {
    Stored,           // the OK sound
    Refused,          // the error sound and why: nothing was stored
    InDoubtStored,    // the link dropped at the commit; the server, asked, had stored it
    NotKnown,         // the screen told no outcome in the time waited
};

// One line of a terminal's log: barcode, outcome, Enter-to-grid time, Enter
// to the box ready for the next code, Enter to the outcome's sound (each in
// ms, "-" for none) and the message line as shown, separated by tabs.
struct ScanLine {
    QString barcode;
    ScanOutcome outcome = ScanOutcome::Stored;
    double ms = -1; // below 0 when it was not told in the time waited
    QString message;
    double readyMs = -1;
    double soundMs = -1; // the stored or refused sound; below 0 when none came
};

QString outcomeName(ScanOutcome outcome);
QString formatLine(const ScanLine& line);
// Nothing for a comment ("# ...") or an empty line; throws
// std::runtime_error on anything else that is not a scan line.
std::optional<ScanLine> parseLine(const QString& text);

} // namespace devtools
