/*
 * Tests how the client fetches its sound files when the login screen is shown, and how it plays
 * them. Most tests point an AppFixture at a local HttpServer whose routes stand for the sound
 * folder, then show the login. They read three things: what landed in the fixture's home folder,
 * what the fixture recorded as errors, and how many requests each route received. A second showing
 * after reject() checks that only files still absent are fetched again. Other tests cover an unset
 * or local-folder sound address, playback through a RecordingPlayer and the media plugin check.
 */
#include "data/RememberedLogin.h"
#include "data/u_mLogin.h"
#include "platform/MediaCheck.h"
#include "scan/u_mProc.h"
#include "shell/u_mMenuWmsKT.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/HttpServer.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// An unreadable or absent file yields "<missing>" rather than an empty array, so an expectation of
// some content fails with a telling value and an absent file is never taken for an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files fetched or written by the login; the scan journal and the
// sounds that come with the client live there too.
QStringList homeFiles(const AppFixture& f)
{
    // Only .mp3 and .json files are listed, sorted by name, so the tests can compare against a
    // fixed, ordered list and other files in the home folder are not seen.
    return QDir(f.home()).entryList({QStringLiteral("*.mp3"), QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// The AppFixture is made in start(), after a test has set its routes, and with soundFiles = false,
// so the home folder holds no sound file until the login fetches one.
class SoundDownloadTest : public ::testing::Test {
protected:
    HttpServer server;
    std::unique_ptr<AppFixture> f;

    // The timeout bounds each fetch; AServerThatNeverAnswersHitsTheTimeOut passes 300 ms, which
    // the error reports as "0.3 s".
    void start(int timeoutMs = 5000)
    {
        f = std::make_unique<AppFixture>(
            AppFixture::Options{.soundsUrl = server.url(QStringLiteral("/nuvSounds/")), .soundFiles = false});
        f->app().mLogin.soundTimeoutMs = timeoutMs;
    }
    void showLogin() { f->openLogin(); }
    // The prefix matches the soundsUrl given in start(); serving a name again replaces its route,
    // which the retry tests rely on between showings.
    void serve(const char* name, HttpServer::Route route)
    {
        server.route(QStringLiteral("/nuvSounds/") + QString::fromLatin1(name), std::move(route));
    }
};

// beepOK.mp3 is written with "mine" before the login shows, so it must keep that content and its
// route must get no request.
TEST_F(SoundDownloadTest, FetchesOnlyTheMissingFiles)
{
    serve("beepERR.mp3", {200, "err-sound"});
    serve("beepOK.mp3", {200, "ok-sound"});
    serve("beepGata.mp3", {200, "gata-sound"});
    start();
    QFile present(f->home(QStringLiteral("beepOK.mp3")));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.write("mine");
    present.close();

    showLogin();
    EXPECT_EQ(f->errors(), QStringList());
    EXPECT_EQ(contents(f->home(QStringLiteral("beepERR.mp3"))), QByteArray("err-sound"));
    EXPECT_EQ(contents(f->home(QStringLiteral("beepOK.mp3"))), QByteArray("mine"));
    EXPECT_EQ(contents(f->home(QStringLiteral("beepGata.mp3"))), QByteArray("gata-sound"));
    EXPECT_EQ(server.requests(QStringLiteral("/nuvSounds/beepOK.mp3")), 0);
    EXPECT_EQ(homeFiles(*f), (QStringList{"beepERR.mp3", "beepGata.mp3", "beepOK.mp3"}));

    // Shown again: nothing more to fetch.
    f->app().mLogin.reject();
    // A second showing finds all three files present; beepERR's route still counts its single
    // first request.
    showLogin();
    EXPECT_EQ(server.requests(QStringLiteral("/nuvSounds/beepERR.mp3")), 1);
}

TEST_F(SoundDownloadTest, FollowsFiveRedirectsButNotSix)
{
    // beepERR: 5 hops to the file; beepOK: 6 hops.
    for (int hop = 1; hop <= 6; ++hop)
        server.route(QStringLiteral("/hop%1").arg(hop), {302, {}, QStringLiteral("/hop%1").arg(hop + 1).toLatin1()});
    // Each /hopN answers 302 to /hop(N+1), and only /hop7 holds content, so where a chain enters
    // the hops sets how many redirects it takes.
    server.route(QStringLiteral("/hop7"), {200, "far"});
    // beepERR's own 302, then /hop3 through /hop6, makes five redirects and reaches the file;
    // beepOK enters at /hop2, one more, making six, so it must fail and leave no file.
    serve("beepERR.mp3", {302, {}, "/hop3"});
    serve("beepOK.mp3", {302, {}, "/hop2"});
    serve("beepGata.mp3", {200, "gata"});
    start();
    showLogin();
    EXPECT_EQ(contents(f->home(QStringLiteral("beepERR.mp3"))), QByteArray("far"));
    EXPECT_FALSE(QFile::exists(f->home(QStringLiteral("beepOK.mp3"))));
    ASSERT_EQ(f->errors().size(), 1);
    EXPECT_TRUE(f->errors()[0].startsWith(QStringLiteral("Could not download beepOK.mp3 from ")))
        << f->errors()[0].toStdString();
}

TEST_F(SoundDownloadTest, AFailedDownloadLeavesNoFileIsReportedOnceAndTheLoginStillLoads)
{
    serve("beepERR.mp3", {404, "<html>not found</html>"});
    serve("beepOK.mp3", {500, "<html>oops</html>"});
    // The body is cut off part way, so a half-received download must not be kept as beepGata.mp3.
    serve("beepGata.mp3", {200, "half of it", {}, HttpServer::Behaviour::DropMidBody});
    start();
    // A remembered login is saved first, so the test can check that failed downloads still let the
    // form fill from it.
    RememberedLogin{QStringLiteral("Firma SRL"), QStringLiteral("Ana")}.save(f->home(QStringLiteral("nuvmob.json")));

    showLogin();
    // All three failures come in one error, one line per file.
    ASSERT_EQ(f->errors().size(), 1);
    const QStringList lines = f->errors()[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << f->errors()[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Could not download beepERR.mp3 from http://127.0.0.1:")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("the server answered 404 Status"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("500"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Could not download beepGata.mp3"))) << lines[2].toStdString();
    EXPECT_EQ(homeFiles(*f), QStringList{QStringLiteral("nuvmob.json")});
    EXPECT_EQ(f->app().mLogin.Edit1->text(), QStringLiteral("Firma SRL"));
    EXPECT_EQ(f->app().mLogin.Edit2->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(f->app().mLogin.isVisible());

    // The next showing tries again.
    serve("beepERR.mp3", {200, "err"});
    serve("beepOK.mp3", {200, "ok"});
    serve("beepGata.mp3", {200, "gata"});
    f->app().mLogin.reject();
    showLogin();
    // The count stays at one: the second showing, whose routes all succeed, adds no error of its
    // own.
    EXPECT_EQ(f->errors().size(), 1);
    EXPECT_EQ(homeFiles(*f), (QStringList{"beepERR.mp3", "beepGata.mp3", "beepOK.mp3", "nuvmob.json"}));
}

TEST_F(SoundDownloadTest, AServerThatNeverAnswersHitsTheTimeOut)
{
    serve("beepERR.mp3", {200, {}, {}, HttpServer::Behaviour::Hang});
    serve("beepOK.mp3", {200, "ok"});
    serve("beepGata.mp3", {200, "gata"});
    // A 300 ms limit keeps the hanging route from slowing the test.
    start(300);
    showLogin();
    ASSERT_EQ(f->errors().size(), 1);
    EXPECT_TRUE(f->errors()[0].endsWith(QStringLiteral("no answer within 0.3 s"))) << f->errors()[0].toStdString();
    // No more waiting for the other files; the next showing fetches them all.
    EXPECT_EQ(server.requests(QStringLiteral("/nuvSounds/beepOK.mp3")), 0);
    EXPECT_EQ(homeFiles(*f), QStringList());
    // Only beepERR's route changes; the other two were fine all along but never requested, so the
    // second showing fetches all three.
    serve("beepERR.mp3", {200, "err"});
    f->app().mLogin.reject();
    showLogin();
    EXPECT_EQ(f->errors().size(), 1);
    EXPECT_EQ(homeFiles(*f), (QStringList{"beepERR.mp3", "beepGata.mp3", "beepOK.mp3"}));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter stays installed for the counter's life; the tests keep the counter on the stack
    // beside the widget.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints while being counted.
        return false;
    }
};

// With a sound server that is slow to answer, the operator must see the
// window at once, and see that it is busy.
TEST_F(SoundDownloadTest, TheLoginIsDrawnFirstThenFetchesUnderTheWaitCursorThenFillsTheForm)
{
    serve("beepERR.mp3", {200, "err"});
    serve("beepOK.mp3", {200, "ok"});
    serve("beepGata.mp3", {200, "gata"});
    start();
    RememberedLogin{QStringLiteral("Firma SRL"), QStringLiteral("Ana")}.save(f->home(QStringLiteral("nuvmob.json")));
    TmLogin& login = f->app().mLogin;
    PaintCounter drawn(login);
    // A snapshot per request, taken while the download runs: paints so far, whether the override
    // cursor is the wait cursor, and what the company box holds.
    struct Seen {
        int paints;
        bool waitCursor;
        QString company;
    };
    std::vector<Seen> seen;
    // The callback runs as each request reaches the server, during showLogin(), so it sees the
    // login's state mid-download.
    server.onRequest([&](const QString&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.push_back({drawn.paints, cursor && cursor->shape() == Qt::WaitCursor, login.Edit1->text()});
    });

    showLogin();
    // One request per sound file, as none is present beforehand.
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& request : seen) {
        EXPECT_GT(request.paints, 0);
        EXPECT_TRUE(request.waitCursor);
        EXPECT_EQ(request.company, QString()); // the remembered login comes after the sounds
    }
    // No override cursor is left once the downloads end.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(login.Edit1->text(), QStringLiteral("Firma SRL"));
    EXPECT_EQ(f->errors(), QStringList());
}

// A site without a sound server: silent scans, no box at every login. Run
// again below to read what it says on standard error.
TEST(SoundsUrlTest, UnsetFetchesNothingAndShowsNoError)
{
    // An empty sound address; with no sound files placed, nothing can be played or fetched.
    AppFixture f({.soundsUrl = QString(), .soundFiles = false});
    RememberedLogin{QStringLiteral("Firma SRL"), QStringLiteral("Ana")}.save(f.home(QStringLiteral("nuvmob.json")));
    // Two showings, so neither the first nor a later one raises an error.
    for (int showing = 0; showing < 2; ++showing) {
        f.openLogin();
        EXPECT_EQ(f.errors(), QStringList());
        EXPECT_EQ(homeFiles(f), QStringList{QStringLiteral("nuvmob.json")});
        EXPECT_EQ(f.app().mLogin.Edit1->text(), QStringLiteral("Firma SRL"));
        f.app().mLogin.reject();
    }
}

// Runs this same test binary as a child filtered to the test above, so its standard error can be
// read as a whole.
TEST(SoundsUrlTest, UnsetIsSaidOnceOnStandardError)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SoundsUrlTest.UnsetFetchesNothingAndShowsNoError")});
    ASSERT_TRUE(child.waitForFinished(90'000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    // Across both showings in the child, the unset address is mentioned exactly once.
    EXPECT_EQ(err.count(QStringLiteral("sounds/url")), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("the sound files are not fetched"))) << err.toStdString();
}

TEST(SoundFolderTest, ALocalFolderServesAsTheSoundFolder)
{
    QTemporaryDir folder;
    for (const char* name : {"beepERR.mp3", "beepOK.mp3"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    AppFixture f({.soundsUrl = QUrl::fromLocalFile(folder.path()).toString() + QLatin1Char('/'), .soundFiles = false});
    f.openLogin();
    EXPECT_EQ(contents(f.home(QStringLiteral("beepOK.mp3"))), QByteArray("beepOK.mp3"));
    ASSERT_EQ(f.errors().size(), 1); // beepGata.mp3 is not in the folder
    EXPECT_TRUE(f.errors()[0].startsWith(QStringLiteral("Could not download beepGata.mp3")))
        << f.errors()[0].toStdString();
    EXPECT_FALSE(QFile::exists(f.home(QStringLiteral("beepGata.mp3"))));
}

TEST(SoundPlaybackTest, PlaysFilesOfTheHomeFolderAndIgnoresMissingOnes)
{
    AppFixture f;
    QStringList played;
    f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    // The RecordingPlayer records full paths in the home folder; nothere.mp3 is absent and so
    // leaves no entry.
    f.app().mProc.nuvPlay(QStringLiteral("beepOK.mp3"));
    f.app().mProc.nuvPlay(QStringLiteral("nothere.mp3"));
    f.app().mProc.nuvPlay(QStringLiteral("beepGata.mp3"));
    EXPECT_EQ(played, (QStringList{f.home(QStringLiteral("beepOK.mp3")), f.home(QStringLiteral("beepGata.mp3"))}));
}

TEST(SoundPlaybackTest, AnUnplayableFileRaisesNothing)
{
    AppFixture f; // its sound files are empty: nothing a media player can play
    EXPECT_NO_THROW(f.app().mProc.nuvPlay(QStringLiteral("beepERR.mp3")));
    EXPECT_NO_THROW(f.app().mProc.nuvPlay(QStringLiteral("beepOK.mp3")));
    // Lets queued events from the player run before the fixture is torn down.
    QTest::qWait(50);
}

// The machine the tests run on has the media plugins: a check that silenced
// every machine would pass the test without them.
TEST(MediaCheckTest, FindsNothingMissingWhereThePluginsAreInstalled)
{
    // Comparing as text rather than with isEmpty() makes a failure print the problem found.
    EXPECT_EQ(mp3PlaybackProblem().toStdString(), "");
}

} // namespace
