select *
from eu
;