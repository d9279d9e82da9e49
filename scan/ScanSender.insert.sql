-- A code an article holds exactly as typed is stored as typed, with the
-- quantity as typed: a site's own code that happens to read as GS1 stays
-- what it is. Otherwise, for a GS1 label, the first form of its GTIN that
-- an article has (13 digits, 14, 12, then 8), or the form the terminal gave
-- when no article has any. All chosen here, in the same round trip. The
-- row's barcode, key and quantity come back for the terminal's journal, and
-- whether an article has that barcode.
with as_typed as (
  select :pCodTastat::text as cod_bare
  where exists (select 1 from articol where articol.cod_bare = :pCodTastat::text)
)
insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, cant, id_terminal)
select :pDataDoc, :pTipDoc, :pNrDoc, :pEmitent,
       coalesce((select cod_bare from as_typed),
                (select f.cod_bare
                 from (values (1, :pGtin13::text), (2, :pGtin14::text), (3, :pGtin12::text), (4, :pGtin8::text))
                      as f (n, cod_bare)
                 where f.cod_bare is not null
                   and exists (select 1 from articol where articol.cod_bare = f.cod_bare)
                 order by f.n
                 limit 1),
                :pCodBare),
       case when exists (select 1 from as_typed) then :pCantTastata::double precision
            else :pCant::double precision
       end,
       :pIdTerminal
returning cod_bare, id_tranz, cant,
          exists (select 1 from articol where articol.cod_bare = doc_poz_marfa_tm.cod_bare)
;
