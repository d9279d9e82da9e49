select locatie.magazie,
       locatie_art.locatie,
       locatie_art.articol,
       articol.cod_bare
from locatie_art  inner join articol      on locatie_art.articol = articol.articol
                                         and articol.cod_bare    = :pCodBare
             left outer join locatie      on locatie_art.locatie = locatie.locatie
             left outer join emitent      on emitent.emitent     = :pEmitent
where locatie.magazie in (
                          select magazie
                          from magazie
                          where eu_punct_lucru = emitent.eu_punct_lucru
                            and not discontinued
                            and tip_mag <> 'rezervare'
                         )
order by locatie.magazie,
         locatie_art.articol
;