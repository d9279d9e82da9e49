select *
from aplicatie_mob_emitent
where lower(aplicatie_mob) = lower(:pAplicatieMob)
  and emitent              = :pEmitent
;