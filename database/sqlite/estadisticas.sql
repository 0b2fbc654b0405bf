-- Statistics database of the suite (DV_ESTADISTICAS), embedded SQLite form. Start-up reads the
-- command time-out from it (key "TimeOut") and writes that key back when it reads as 0.
-- Same configuration table as the main database; see schema.sql for the declared types.
CREATE TABLE TA_CONFIGURACION (
    Grupo           varchar(50)  NULL COLLATE BRK_CI_AS,
    Clave           varchar(100) NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    Valor           varchar(255) NULL COLLATE BRK_CI_AS,
    ValorAux        varchar(255) NULL COLLATE BRK_CI_AS,
    PoliticaNegocio bit          NULL DEFAULT 0
);
