#include "platform/db/Connection.h"

#include <QApplication>

#include <gtest/gtest.h>

// Tests never open real windows. Screens need a QApplication; database tests need its event loop for timers.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
