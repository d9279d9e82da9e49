-- Per operator, the document's scans as the server has them: scans and
-- undoings counted apart (an undoing is a row of negated quantity), and
-- their quantity, undoings counted with their sign.
select emitent,
       count(*) filter (where cant >= 0) as scanari,
       count(*) filter (where cant < 0) as anulari,
       sum(cant) as cant
from doc_poz_marfa_tm
where data_doc = :pDataDoc
  and tip_doc  = :pTipDoc
  and nr_doc   = :pNrDoc
group by emitent
order by emitent
;
