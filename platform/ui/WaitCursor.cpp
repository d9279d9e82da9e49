#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    showWaitCursor(true);
}

WaitCursor::~WaitCursor()
{
    showWaitCursor(false);
}

void showWaitCursor(bool waiting)
{
    // Tools without a user interface share the code that calls this.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}
