-- The rows of one document's reconciliation that changed since the
-- terminal read them, as the whole document's statement shows them: those
-- of every barcode whose scanned quantity is not the one the terminal shows
-- (:pKnownBarcodes beside :pKnownQuantities), whoever scanned it, or whose
-- scans are gone. A barcode of several articles counts for each of them;
-- an unknown one keeps an empty article. Rows the grid does not show (an
-- article neither expected nor scanned any more, or on NIR and NP, not
-- scanned) come with shown false, so that the terminal drops them. Beside
-- them, on every row and on the one row there is when
-- nothing changed, the document's scans as a count and a sum, the figures
-- the live view asks for, and whether the server orders text byte by byte,
-- so that a new row can be put in its place without reading the rest.
-- The document's scans are read from its index alone.
with scanned as (
    select cod_bare,
           count(*) as scans,
           sum(cant) as cant_scanata
    from doc_poz_marfa_tm
    where data_doc = :pDataDoc
      and tip_doc  = :pTipDoc
      and nr_doc   = :pNrDoc
    group by cod_bare
),
changed as (
    select coalesce(scanned.cod_bare, known.cod_bare) as cod_bare,
           scanned.cant_scanata
    from scanned
    full join unnest(:pKnownBarcodes::text[], :pKnownQuantities::float8[])
              as known (cod_bare, cant_scanata)
           on known.cod_bare = scanned.cod_bare
    where known.cod_bare is null
       or scanned.cod_bare is null
       or abs(known.cant_scanata - scanned.cant_scanata) > 1e-9 * greatest(1, abs(scanned.cant_scanata))
),
rows as (
    select articol.articol,
           expected.cant,
           changed.cant_scanata,
           changed.cod_bare,
           (select string_agg(locatie_art.locatie, ', ' order by locatie_art.locatie)
            from locatie_art
            join locatie on locatie.locatie = locatie_art.locatie
            where locatie_art.articol = articol.articol
              and locatie.magazie = (select magazie_sursa
                                     from doc
                                     where data_doc = :pDataDoc
                                       and tip_doc  = :pTipDoc
                                       and nr_doc   = :pNrDoc)) as locatie
    from changed
    left join articol on articol.cod_bare = changed.cod_bare
    -- stock-keeping lines only; the sign of a line's quantity is ignored
    left join lateral (select sum(abs(doc_poz.cant)) as cant
                       from doc_poz
                       where doc_poz.data_doc = :pDataDoc
                         and doc_poz.tip_doc  = :pTipDoc
                         and doc_poz.nr_doc   = :pNrDoc
                         and doc_poz.articol  = articol.articol
                         and articol.da_nu_stocabil) as expected on true
),
lines as (
    select count(*) as lines,
           coalesce(sum(abs(cant) * hashtext(coalesce(articol, ''))), 0) as lines_sum
    from doc_poz
    where data_doc = :pDataDoc
      and tip_doc  = :pTipDoc
      and nr_doc   = :pNrDoc
),
figures as (
    select coalesce(sum(scans), 0) as scans,
           coalesce(sum(cant_scanata), 0) as quantity
    from scanned
)
select :pDataDoc as data_doc,
       :pTipDoc  as tip_doc,
       :pNrDoc   as nr_doc,
       rows.articol,
       rows.cant,
       rows.cant_scanata,
       rows.cod_bare,
       rows.locatie,
       rows.cant_scanata is not null
           or (rows.cant is not null and :pTipDoc not in ('NIR', 'NP')) as shown,
       figures.scans,
       figures.quantity,
       lines.lines,
       lines.lines_sum,
       -- the provider is named from PostgreSQL 15 on; before, it was libc
       (select coalesce(to_jsonb(d) ->> 'datlocprovider', 'c') = 'c'
               and d.datcollate in ('C', 'POSIX', 'C.UTF-8', 'C.utf8')
               and pg_encoding_to_char(d.encoding) = 'UTF8'
        from pg_database as d
        where d.datname = current_database()) as byte_order
from figures
cross join lines
left join rows on true
order by rows.articol,
         rows.cod_bare
;
