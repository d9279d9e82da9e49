insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, cant, id_terminal)
values (:pDataDoc, :pTipDoc, :pNrDoc, :pEmitent, :pCodBare, :pCant, :pIdTerminal)
;
