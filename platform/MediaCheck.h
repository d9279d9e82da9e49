#pragma once

#include <QString>

// Why this machine cannot play the MP3 sound cues, in words a site
// administrator can act on (what is missing and which packages bring it);
// empty when it can. Asks without creating a media player: on Linux the
// player of Qt's GStreamer back-end links elements it never checks for,
// and one that is missing crashes the process inside its constructor.
QString mp3PlaybackProblem();
