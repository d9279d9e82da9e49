#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The language the client speaks: every text it writes itself and Qt's own
// (the buttons of a message box, the menu of a text box). The site's setting
// when it names a language we ship, otherwise the first of the system's
// languages we ship, otherwise English, the language the texts are written
// in. Dates and numbers on the screens are written as in the system's
// territory, whichever language is spoken.
//
// Installs its catalogues into the application while it lives and takes
// them out again when it ends; one at a time.
class Language {
public:
    // The languages we ship a catalogue for, English first.
    static const QStringList& shipped();
    // setting: ui/language, empty when not set; system: the languages the
    // user reads, most wanted first (QLocale::uiLanguages()).
    static QString choose(const QString& setting, const QStringList& system);

    explicit Language(const QString& setting, const QLocale& system = QLocale::system());
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    const QString& code() const { return code_; }

private:
    const QString code_;
    const QLocale previous_;
    QTranslator own_;
    QTranslator qt_;
};
