-- The barcode as typed; for a GS1 label, the first form of its GTIN that an
-- article has (13 digits, 14, 12, then 8), chosen here, in the same round
-- trip, or the form the terminal gave when no article has any. The row's
-- barcode and key come back, for the terminal's journal.
insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, cant, id_terminal)
values (:pDataDoc, :pTipDoc, :pNrDoc, :pEmitent,
        coalesce((select f.cod_bare
                  from (values (1, :pGtin13::text), (2, :pGtin14::text), (3, :pGtin12::text), (4, :pGtin8::text))
                       as f (n, cod_bare)
                  where f.cod_bare is not null
                    and exists (select 1 from articol where articol.cod_bare = f.cod_bare)
                  order by f.n
                  limit 1),
                 :pCodBare),
        :pCant, :pIdTerminal)
returning cod_bare, id_tranz
;
