/*
 * Fills the benchmark database through an AdminConnection, every row made by generate_series on
 * the server, after the settings are taken from the command line. fillLargeCompany empties all six
 * tables, locatie_art included, and rebuilds the company in one exec. fillLocationLinks then
 * replaces locatie_art alone and vacuums and analyzes every table. The links must therefore be
 * filled after the company, or the company's truncate empties them again.
 */
#include "bench/BenchDatabase.h"

#include "devtools/AdminConnection.h"
#include "devtools/CommandLine.h"

db::ConnectionSettings benchSettings(const QStringList& arguments)
{
    // Host, port, database and password come from serverArguments; only the application name is
    // set here, over whatever that returned.
    db::ConnectionSettings settings = serverArguments(arguments);
    settings.applicationName = QStringLiteral("mwmskt-bench");
    return settings;
}

void fillLargeCompany(const db::ConnectionSettings& settings, int articles, int locations, int lines, int scans)
{
    AdminConnection(settings).exec(
        QStringLiteral(
            "truncate articol, locatie, locatie_art, doc, doc_poz, doc_poz_marfa_tm;"
            "insert into articol (articol, cod_bare, da_nu_stocabil) "
            "  select 'ART' || lpad(i::text, 6, '0'), 'BC' || lpad(i::text, 6, '0'), i % 50 <> 0 "
            "  from generate_series(0, %1 - 1) as i;"
            "insert into locatie select 'L' || lpad(i::text, 6, '0'), 'M' || (i % 20) "
            "  from generate_series(0, %2 - 1) as i;"
            "insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) "
            "  values ('2024-03-05', 'AVZ', 'B1', 'PL1', 'M1', false);"
            "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) "
            "  select date '2024-01-01' + (i % 60), 'AVZ', 'O' || i, 'M' || (i % 20) from generate_series(1, 2000) i;"
            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) "
            "  select '2024-03-05', 'AVZ', 'B1', 'ART' || lpad(((i::bigint * 661) % %1)::text, 6, '0'), 1 + i % 7 "
            "  from generate_series(0, %3 - 1) as i;"
            // other documents' lines and scans, so the tables are not just this document
            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) "
            "  select date '2024-01-01' + (i % 60), 'AVZ', 'O' || (1 + i % 2000), "
            "         'ART' || lpad(((i::bigint * 7919) % %1)::text, 6, '0'), 2 from generate_series(1, 200000) i;"
            "insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
            "  select '2024-03-05', 'AVZ', 'B1', "
            "         case when i % 97 = 0 then 'UNKNOWN' || i else 'BC' || lpad((((i % %3)::bigint * 661) % "
            "%1)::text, 6, '0') end, "
            "         1, 'op' from generate_series(0, %4 - 1) as i;"
            "insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
            "  select date '2024-01-01' + (i % 60), 'AVZ', 'O' || (1 + i % 2000), "
            "         'BC' || lpad(((i::bigint * 7919) % %1)::text, 6, '0'), 1, 'op' from generate_series(1, 300000) "
            "i;")
            .arg(articles)
            .arg(locations)
            .arg(lines)
            .arg(scans));
}

// rows links: location r = i mod locations, article (7r + q) mod articles with
// q = i div locations, so every pair is distinct.
void fillLocationLinks(const db::ConnectionSettings& settings, int rows, int articles, int locations)
{
    AdminConnection admin(settings);
    // Example: with 100,000 locations and 200,000 articles, row 100,003 has r = 3 and q = 1, so it
    // links L000003 to ART000022.
    admin.exec(QStringLiteral("truncate locatie_art;"
                              "insert into locatie_art (locatie, articol) "
                              "  select 'L' || lpad((i % %2)::text, 6, '0'), "
                              "         'ART' || lpad((((i % %2) * 7 + i / %2) % %3)::text, 6, '0') "
                              "  from generate_series(0, %1 - 1) as i;")
                   .arg(rows)
                   .arg(locations)
                   .arg(articles));
    // As a site's tables stand once autovacuum has been by: index-only
    // scans then read no table pages. A statement of its own, outside any
    // transaction.
    admin.exec(QStringLiteral("vacuum (analyze) articol, locatie, locatie_art, doc, doc_poz, doc_poz_marfa_tm"));
}
