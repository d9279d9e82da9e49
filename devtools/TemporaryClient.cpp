/*
 * Builds a client inside dir_, a temporary folder. It writes the given settings as mwmskt.ini and
 * creates the home folder, with three empty sound files unless told not to. Then it constructs the
 * WmsApp pointed at them and swaps its error reporter for a recorder.
 */
#include "devtools/TemporaryClient.h"

#include "shell/WmsApp.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace devtools {

TemporaryClient::TemporaryClient(const Options& options)
{
    QFile ini(dir_.filePath(QStringLiteral("mwmskt.ini")));
    // A failed open or write throws before the app is built, so it never starts without its
    // settings.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text) || ini.write(options.settings.toUtf8()) < 0)
        throw std::runtime_error("cannot write the settings file");
    ini.close();
    QDir(dir_.path()).mkdir(QStringLiteral("home"));
    if (options.soundFiles) {
        // Opening WriteOnly creates each file empty; the QFile closes it at the end of the loop
        // body.
        for (const char* name : {"beepERR.mp3", "beepOK.mp3", "beepGata.mp3"}) {
            QFile sound(home(QString::fromLatin1(name)));
            if (!sound.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write a sound file");
        }
    }

    AppEnvironment environment;
    environment.executablePath = dir_.filePath(options.executableName);
    environment.windows = options.windows;
    environment.settingsFiles = QStringList{ini.fileName()};
    environment.homeFolder = home();
    environment.journalFolder = options.journalFolder;
    app_ = std::make_unique<WmsApp>(environment);
    auto recorder = std::make_unique<ErrorRecorder>();
    // The raw pointer is taken before the move leaves recorder empty.
    recorder_ = recorder.get();
    app_->errors().setReporter(std::move(recorder));
}

TemporaryClient::~TemporaryClient() = default;

} // namespace devtools
