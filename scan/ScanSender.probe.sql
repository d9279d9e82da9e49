-- What changes with every scan of one document, whoever makes it, and what
-- changes when the office edits its lines: counts and sums that the
-- documents' indexes answer alone. No scan is ever deleted by a terminal.
select scans.scans,
       scans.quantity,
       lines.lines,
       lines.lines_sum
from (select count(*) as scans,
             coalesce(sum(cant), 0) as quantity
      from doc_poz_marfa_tm
      where data_doc = :pDataDoc
        and tip_doc  = :pTipDoc
        and nr_doc   = :pNrDoc) as scans
cross join (select count(*) as lines,
                   -- each line's article weighs its quantity, so that moving
                   -- a quantity from one article to another shows too
                   coalesce(sum(abs(cant) * hashtext(coalesce(articol, ''))), 0) as lines_sum
            from doc_poz
            where data_doc = :pDataDoc
              and tip_doc  = :pTipDoc
              and nr_doc   = :pNrDoc) as lines
;
