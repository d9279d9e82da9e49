select locatie.magazie,
       locatie_art.articol,
       locatie_art.locatie,
       articol.cod_bare
from locatie_art left outer join locatie on locatie_art.locatie = locatie.locatie
                 left outer join articol on locatie_art.articol = articol.articol
where locatie_art.locatie = :pLocatie
  and locatie.magazie in (
                          select magazie
                          from magazie
                          where eu_punct_lucru in (select distinct eu_punct_lucru from emitent where emitent = :pEmitent)
                            and not discontinued
                            and tip_mag <> 'rezervare'
                         )
order by locatie.magazie,
         locatie_art.articol
;