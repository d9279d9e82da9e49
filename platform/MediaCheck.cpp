/*
 * mp3PlaybackProblem() returns an empty string when MP3 sounds can play, or otherwise a message
 * saying why not and what to install. In a GStreamer build whose QT_MEDIA_BACKEND is unset or
 * gstreamer, it starts GStreamer and looks up the elements Qt's player uses, an MP3 decoder and an
 * audio sink, gathering what is missing and its packages into one message. In every other case it
 * asks QMediaFormat whether MP3 can be decoded.
 */
#include "platform/MediaCheck.h"

#include <QCoreApplication>
#include <QMediaFormat>
#include <QStringList>

#ifdef MWMSKT_GSTREAMER
#include <gst/gst.h>

#include <memory>
#endif

namespace {

#ifdef MWMSKT_GSTREAMER

// Pairs a GStreamer element factory name with the Debian package the install hint names for it.
struct Piece {
    const char* element;
    const char* package;
};

// What Qt's GStreamer player and audio output build their pipelines from.
constexpr Piece kPlayerPieces[] = {
    {"queue", "libgstreamer1.0-0"},
    {"input-selector", "libgstreamer1.0-0"},
    {"decodebin", "gstreamer1.0-plugins-base"},
    {"uridecodebin", "gstreamer1.0-plugins-base"},
    {"audioconvert", "gstreamer1.0-plugins-base"},
    {"audioresample", "gstreamer1.0-plugins-base"},
    {"volume", "gstreamer1.0-plugins-base"},
    {"videoconvert", "gstreamer1.0-plugins-base"},
    {"videoscale", "gstreamer1.0-plugins-base"},
    {"autoaudiosink", "gstreamer1.0-plugins-good"},
};
constexpr const char* kDecoderPackage = "gstreamer1.0-plugins-good";
// Either gives an audio output.
constexpr const char* kSinkPackage = "gstreamer1.0-alsa";
constexpr const char* kOtherSinkPackage = "gstreamer1.0-pulseaudio";

// Frees the list and drops the reference held on each feature in it.
struct FeatureListFree {
    void operator()(GList* list) const { gst_plugin_feature_list_free(list); }
};
using FeatureList = std::unique_ptr<GList, FeatureListFree>;

bool hasElement(const char* name)
{
    // gst_element_factory_find returns a new reference, which is released when factory goes out of
    // scope; only whether one was found matters.
    const std::unique_ptr<GstElementFactory, decltype(&gst_object_unref)> factory(gst_element_factory_find(name),
                                                                                  &gst_object_unref);
    return factory != nullptr;
}

// Factories of one kind that decodebin or autoaudiosink would pick.
FeatureList factories(GstElementFactoryListType type)
{
    // GST_RANK_MARGINAL leaves out factories of rank NONE, which autoplugging never chooses; an
    // empty result is a null GList.
    return FeatureList(gst_element_factory_list_get_elements(type, GST_RANK_MARGINAL));
}

bool hasMp3Decoder()
{
    const FeatureList decoders = factories(GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO);
    const std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> mp3(
        gst_caps_from_string("audio/mpeg, mpegversion=(int)1, layer=(int)3"), &gst_caps_unref);
    // Keeps the decoders whose sink pad accepts MPEG-1 layer 3 audio; FALSE means the caps need
    // only intersect rather than be a subset.
    const FeatureList usable(gst_element_factory_list_filter(decoders.get(), mp3.get(), GST_PAD_SINK, FALSE));
    return usable != nullptr;
}

bool hasAudioSink()
{
    return factories(GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO) != nullptr;
}

// A site may pick another of Qt's back-ends; GStreamer is the default here.
bool qtUsesGStreamer()
{
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    return backend.isEmpty() || backend == "gstreamer";
}

QString gstreamerProblem()
{
    GError* error = nullptr;
    // error may stay null on failure, which leaves the parentheses in the message empty.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        return QCoreApplication::translate("MediaCheck", "Sounds are off: GStreamer could not start (%1).").arg(why);
    }
    QStringList missing;
    QStringList packages;
    // Each missing element is named, but each package only once: if decodebin and uridecodebin are
    // both missing, gstreamer1.0-plugins-base is listed a single time.
    const auto need = [&](const QString& what, const QString& package) {
        missing << what;
        if (!packages.contains(package))
            packages << package;
    };
    for (const Piece& piece : kPlayerPieces) {
        if (!hasElement(piece.element))
            need(QString::fromLatin1(piece.element), QString::fromLatin1(piece.package));
    }
    if (!hasMp3Decoder())
        need(QCoreApplication::translate("MediaCheck", "an MP3 decoder"), QString::fromLatin1(kDecoderPackage));
    if (!hasAudioSink())
        need(QCoreApplication::translate("MediaCheck", "an audio output"),
             QCoreApplication::translate("MediaCheck", "%1 or %2")
                 .arg(QLatin1String(kSinkPackage), QLatin1String(kOtherSinkPackage)));
    if (missing.isEmpty())
        return {};
    return QCoreApplication::translate(
               "MediaCheck", "Sounds are off: GStreamer lacks %1. Install the Debian packages %2, then start the "
                             "client again.")
        .arg(missing.join(QLatin1String(", ")), packages.join(QLatin1String(", ")));
}

#endif

QString qtMediaProblem()
{
    QMediaFormat mp3(QMediaFormat::MP3);
    mp3.setAudioCodec(QMediaFormat::AudioCodec::MP3);
    if (mp3.isSupported(QMediaFormat::Decode))
        return {};
    return QCoreApplication::translate(
        "MediaCheck", "Sounds are off: the system's media framework cannot decode MP3 files. Install its media "
                      "components (on Windows N editions, the Media Feature Pack), then start the client again.");
}

} // namespace

QString mp3PlaybackProblem()
{
#ifdef MWMSKT_GSTREAMER
    // A back-end other than gstreamer named in QT_MEDIA_BACKEND is checked through Qt instead.
    if (qtUsesGStreamer())
        return gstreamerProblem();
#endif
    return qtMediaProblem();
}
