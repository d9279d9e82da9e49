#pragma once

#include <QString>
#include <QStringList>

class AppFixture;
class QAbstractItemModel;
class TmScaneazaWMS;

// What the scanning screen shows and sounds, as the tests read it.

// articol | q | qScan of each grid row, as shown.
QStringList gridRows(const TmScaneazaWMS& screen);
// The same of any grid's model: its first three columns, as shown.
QStringList gridRows(const QAbstractItemModel& model);
// The file names of the sounds played, in order.
QStringList soundNames(const QStringList& playedPaths);
// Fixture SQL: a trigger on doc_poz_marfa_tm that refuses, in the server's
// words "Codul <barcode> nu este pe documentul <number>", every row whose
// cod_bare matches the SQL condition on new.cod_bare (e.g. "= 'REFUZ'").
QString refusingTrigger(const QString& condition);

// The scanning screen of document `number` of work point PL1, opened from
// the document list as an operator opens it, and made the active window.
TmScaneazaWMS& openScanningScreen(AppFixture& f, const QString& number);
