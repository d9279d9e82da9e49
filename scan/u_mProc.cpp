#include "scan/u_mProc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TmProc::TmProc(QString homeFolder)
    : MediaPlayer1(std::make_unique<MediaSoundPlayer>()), homeFolder_(std::move(homeFolder))
{
    setObjectName(QStringLiteral("mProc"));
    installShippedSounds();
}

void TmProc::installShippedSounds() const
{
    // The cue of a scan kept but not yet stored comes with the client, not
    // from the site's web folder; it is played like the others.
    for (const char* name : {"beepAsteapta.wav"}) {
        const QString path = QDir(homeFolder_).filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            QFile::copy(QStringLiteral(":/scan/sounds/") + QString::fromLatin1(name), path);
    }
}

void TmProc::nuvPlay(const QString& pNumeFisier)
{
    const QString path = QDir(homeFolder_).filePath(pNumeFisier);
    if (QFileInfo(path).isFile())
        MediaPlayer1->play(path);
}
