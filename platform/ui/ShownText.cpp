/*
 * Writes a value for display in the default locale's forms, by the value's type. Dates and
 * date-times use the short format; other types fall back to QVariant's own text.
 */
#include "platform/ui/ShownText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

QString shownText(const QVariant& value)
{
    const QLocale locale;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::Double:
        // Up to 15 significant digits in 'g' form, so 1200.5 shows without trailing zeros.
        return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return locale.toString(value.toLongLong());
    default:
        return value.toString();
    }
}
