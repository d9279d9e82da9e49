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
    // The cues of a scan kept but not yet stored, and of one stored that
    // the operator must look at, come with the client, not from the site's
    // web folder; they are played like the others.
    for (const char* name : {"beepAsteapta.wav", "beepAtentie.wav"}) {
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
