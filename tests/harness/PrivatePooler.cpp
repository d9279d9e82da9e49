#include "tests/harness/PrivatePooler.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

constexpr int kScriptMs = 60'000; // three tries of a start, each waiting up to 10 s for the daemon

// Runs the helper script with args; its standard output's lines. Throws
// when it fails, with what it said.
QStringList runScript(const QStringList& args)
{
    QProcess script;
    script.setProgram(QStringLiteral("bash"));
    script.setArguments(QStringList{QStringLiteral(MWMSKT_SOURCE_DIR "/tests/harness/private-pooler")} + args);
    script.start();
    if (!script.waitForFinished(kScriptMs) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        script.kill();
        script.waitForFinished();
        throw std::runtime_error("tests/harness/private-pooler " + args.join(QLatin1Char(' ')).toStdString() +
                                 " failed: " + script.readAllStandardError().toStdString());
    }
    return QString::fromLocal8Bit(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

PrivatePooler::PrivatePooler(int serverPort) : server_(TestServer::main())
{
    const QStringList started =
        runScript({QStringLiteral("start"), QStringLiteral(MWMSKT_TEST_SERVERS_FILE), QString::number(serverPort)});
    if (started.size() != 2 || started[1].toInt() <= 0)
        throw std::runtime_error("tests/harness/private-pooler said where it runs in an unexpected way: " +
                                 started.join(QLatin1Char('|')).toStdString());
    folder_ = started[0];
    server_.host = QStringLiteral("127.0.0.1"); // where it listens
    server_.port = started[1].toInt();
}

PrivatePooler::~PrivatePooler()
{
    try {
        runScript({QStringLiteral("stop"), folder_});
    } catch (const std::exception& e) {
        // Said, since a pooler left running outlives the test servers.
        qWarning("%s", e.what());
    }
}

QString PrivatePooler::log() const
{
    QFile file(QDir(folder_).filePath(QStringLiteral("pgbouncer.log")));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}
