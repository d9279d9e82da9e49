select *
from config_nuv
;