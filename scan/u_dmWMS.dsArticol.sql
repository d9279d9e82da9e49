select articol,
       locatie_linie,
       um,
       coef_um_coresp,
       um_coresp,
       cod_bare
from articol
order by articol
;