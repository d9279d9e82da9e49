#include "platform/db/Connection.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Tests never open real windows. Screens need a QApplication; database tests need its event loop for timers.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // libpq fills whatever a connection leaves unset from PG* variables: a
    // developer's PGSSLMODE or PGOPTIONS must not change what a test sees.
    // PGTEST_* only say where the test servers are.
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (name.startsWith(QLatin1String("PG")) && !name.startsWith(QLatin1String("PGTEST_")))
            qunsetenv(name.toLocal8Bit().constData());
    }
    // The tests read the client's English, whatever the developer's locale;
    // those about the language say which one they expect, and keep theirs.
    if (qEnvironmentVariableIsEmpty("MWMSKT_EXPECTED_LANGUAGE"))
        qputenv("LANGUAGE", "en");
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
