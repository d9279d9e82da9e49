#pragma once

#include <QString>
#include <QVariant>

// A value as the screens write it, in a grid or a label alike: numbers and
// dates in the locale's forms ("1.200,5" and "05.03.2024" in Romania), a
// quantity with every digit it has; any other value as its text.
QString shownText(const QVariant& value);
