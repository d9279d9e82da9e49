#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>

#include <memory>

// Never shown: holds the media player that plays the sound cues.
class TmProc : public QObject {
    Q_OBJECT
public:
    // homeFolder: where the sound files are.
    explicit TmProc(QString homeFolder);

    // Plays the sound file of that name from the home data folder; a missing
    // file plays nothing and raises nothing.
    void nuvPlay(const QString& pNumeFisier);

    std::unique_ptr<SoundPlayer> MediaPlayer1;

private:
    void installShippedSounds() const;

    const QString homeFolder_;
};
