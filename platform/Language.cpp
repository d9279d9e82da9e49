#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

const QString kEnglish = QStringLiteral("en");

// "ro_RO", "ro-RO", "ro", "ro_RO.UTF-8@euro": "ro".
QString languageOf(const QString& name)
{
    return name.section(QLatin1Char('_'), 0, 0)
        .section(QLatin1Char('-'), 0, 0)
        .section(QLatin1Char('.'), 0, 0)
        .toLower();
}

// Dates and numbers keep the system's territory: choosing a language
// changes the words, not how the operator's country writes a date or a
// number. The chosen language in that territory where such a locale exists
// (English in Germany), otherwise the system's own locale, whose short dates
// and numbers hold no words (Qt has no English of Romania). A system that
// names no territory (C, POSIX) gets the language's usual forms.
QLocale localeOf(const QString& code, const QLocale& system)
{
    if (languageOf(system.name()) == code)
        return system;
    const QLocale language(code);
    if (system.territory() == QLocale::AnyTerritory)
        return language;
    const QLocale there(language.language(), system.territory());
    return there.territory() == system.territory() ? there : system;
}

// Qt's catalogue from Qt's own translations where the system has one,
// otherwise the one we ship.
bool loadQtCatalogue(QTranslator& translator, const QString& code)
{
    return translator.load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
           translator.load(QStringLiteral(":/i18n/qtbase_") + code);
}

} // namespace

const QStringList& Language::shipped()
{
    static const QStringList languages{kEnglish, QStringLiteral("ro")};
    return languages;
}

QString Language::choose(const QString& setting, const QStringList& system)
{
    if (const QString wanted = languageOf(setting.trimmed()); !wanted.isEmpty())
        return shipped().contains(wanted) ? wanted : kEnglish;
    for (const QString& name : system) {
        if (shipped().contains(languageOf(name)))
            return languageOf(name);
    }
    return kEnglish;
}

Language::Language(const QString& setting, const QLocale& system)
    : code_(choose(setting, system.uiLanguages())), previous_(QLocale())
{
    QLocale::setDefault(localeOf(code_, system));
    // English's own catalogue holds only the plural forms ("1 scan", "2 scans").
    if (own_.load(QStringLiteral(":/i18n/mwmskt_") + code_))
        QCoreApplication::installTranslator(&own_);
    if (code_ == kEnglish)
        return;
    if (loadQtCatalogue(qt_, code_))
        QCoreApplication::installTranslator(&qt_);
}

Language::~Language()
{
    QCoreApplication::removeTranslator(&qt_);
    QCoreApplication::removeTranslator(&own_);
    QLocale::setDefault(previous_);
}
