#pragma once

#include "platform/SoundPlayer.h"
#include "platform/ui/ErrorBox.h"

#include <QStringList>

// Stands in for the error box: keeps what it would have shown.
class ErrorRecorder : public ErrorReporter {
public:
    void showError(const QString& text) override { messages << text; }
    QStringList messages;
};

// Stands in for the media player: keeps the paths it was asked to play.
class RecordingPlayer : public SoundPlayer {
public:
    explicit RecordingPlayer(QStringList& played) : played_(played) {}
    void play(const QString& path) override { played_ << path; }

private:
    QStringList& played_;
};
