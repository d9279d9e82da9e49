/*
 * Helpers the scanning-screen tests use to read the grid and the sounds played, to build a
 * refusing trigger, and to open the screen the way an operator does. gridRows of a screen hands
 * its grid's model to the model overload, which joins the first three shown columns of each row
 * with '|'. openScanningScreen sets the work-point parameter before pressing the list's search
 * button, so the search runs with it, then locates the document and presses the scan button. The
 * screen must then be visible and active before keys are sent to it.
 */
#include "tests/harness/ScanningScreen.h"

#include "platform/ui/DataGrid.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

QStringList gridRows(const TmScaneazaWMS& screen)
{
    // Reads through the grid's model, so the tests compare the text each cell displays.
    return gridRows(*screen.StringGrid1->model());
}

QStringList gridRows(const QAbstractItemModel& model)
{
    QStringList rows;
    // Each row becomes text such as "A1|5|3"; a model with fewer than three columns gives empty
    // text for the missing cells, because an invalid index's data is an invalid QVariant.
    for (int r = 0; r < model.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(model.index(r, 0).data().toString(), model.index(r, 1).data().toString(),
                         model.index(r, 2).data().toString());
    return rows;
}

QStringList soundNames(const QStringList& playedPaths)
{
    QStringList names;
    // Keeps only the last path component, e.g. "/sounds/ok.wav" gives "ok.wav", so the tests do
    // not depend on where the sounds are installed.
    for (const QString& path : playedPaths)
        names << QFileInfo(path).fileName();
    return names;
}

QString refusingTrigger(const QString& condition)
{
    // The condition is pasted unquoted after new.cod_bare, so it must be SQL text itself; %1 is
    // the only Qt placeholder, while the bare % signs in the raise message are PL/pgSQL's, filled
    // with the barcode and the document number.
    return QStringLiteral("create function refuse_scan() returns trigger language plpgsql as $$\n"
                          "begin\n"
                          "  if new.cod_bare %1 then\n"
                          "    raise exception 'Codul % nu este pe documentul %', new.cod_bare, new.nr_doc;\n"
                          "  end if;\n"
                          "  return new;\n"
                          "end $$;\n"
                          "create trigger refuse_scan before insert on doc_poz_marfa_tm for each row "
                          "execute function refuse_scan();\n")
        .arg(condition);
}

TmScaneazaWMS& openScanningScreen(AppFixture& f, const QString& number)
{
    // Set before the search, so the document list is searched for work point PL1.
    f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
    TmDocActiveWMS& list = f.app().mDocActiveWMS;
    list.show();
    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    // EXPECT rather than ASSERT: a missing document is reported, the clicks still run, and the
    // visibility check then prints the application's collected errors.
    EXPECT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), number));
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    TmScaneazaWMS& screen = f.app().mScaneazaWMS;
    EXPECT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
    QApplication::setActiveWindow(&screen); // focus moves only inside the active window
    EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
    return screen;
}
