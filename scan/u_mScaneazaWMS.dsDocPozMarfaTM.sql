select *
from doc_poz_marfa_tm
where false
;