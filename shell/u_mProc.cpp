/*
 * Plays a named sound file from the home folder through its own MediaSoundPlayer, and does nothing
 * when that file is absent.
 */
#include "shell/u_mProc.h"

#include <QDir>
#include <QFileInfo>

TmProc::TmProc(QString homeFolder)
    : MediaPlayer1(std::make_unique<MediaSoundPlayer>()), homeFolder_(std::move(homeFolder))
{
    setObjectName(QStringLiteral("mProc"));
}

void TmProc::nuvPlay(const QString& pNumeFisier)
{
    const QString path = QDir(homeFolder_).filePath(pNumeFisier);
    if (QFileInfo(path).isFile())
        MediaPlayer1->play(path);
}
