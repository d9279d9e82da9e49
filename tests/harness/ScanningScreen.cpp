#include "tests/harness/ScanningScreen.h"

#include "platform/ui/DataGrid.h"
#include "scan/u_mScaneazaWMS.h"

#include <QFileInfo>

QStringList gridRows(const TmScaneazaWMS& screen)
{
    QStringList rows;
    const QAbstractItemModel& model = *screen.StringGrid1->model();
    for (int r = 0; r < model.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(model.index(r, 0).data().toString(), model.index(r, 1).data().toString(),
                         model.index(r, 2).data().toString());
    return rows;
}

QStringList soundNames(const QStringList& playedPaths)
{
    QStringList names;
    for (const QString& path : playedPaths)
        names << QFileInfo(path).fileName();
    return names;
}

QString refusingTrigger(const QString& condition)
{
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
