-- Statistics database of the suite (PostgreSQL): the configuration table that start-up reads
-- the command time-out from. Load it into the database DV_ESTADISTICAS (or, on a test server,
-- into a separate database) with psql -v ON_ERROR_STOP=1 -f estadisticas.sql.
CREATE COLLATION IF NOT EXISTS brk_ci_as (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

-- SQL Server's "+" between two texts joins them; PostgreSQL has no "+" for text. The program's
-- statements are rewritten to "||" where a text literal shows a chain is text; between columns
-- alone only their types tell, so the database itself joins texts with "+".
CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = textcat);

CREATE TABLE TA_CONFIGURACION (
    Grupo           varchar(50) COLLATE brk_ci_as NULL,
    Clave           varchar(100) COLLATE brk_ci_as NOT NULL PRIMARY KEY,
    Valor           varchar(255) COLLATE brk_ci_as NULL,
    ValorAux        varchar(255) COLLATE brk_ci_as NULL,
    PoliticaNegocio boolean      NULL DEFAULT false
);

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio)
    VALUES ('BaseDeDatos', 'TIMEOUT', '90', '', false);

-- How the schema spells each column (PostgreSQL keeps them in small letters); the ODBC provider
-- gives these spellings to the columns of "SELECT *" (schema.sql says more).
CREATE TABLE brk_nombres_columnas (
    tabla   varchar(128) COLLATE brk_ci_as NOT NULL,
    columna varchar(128) COLLATE brk_ci_as NOT NULL,
    PRIMARY KEY (tabla, columna)
);

INSERT INTO brk_nombres_columnas (tabla, columna)
SELECT 'TA_CONFIGURACION', unnest(ARRAY['Grupo', 'Clave', 'Valor', 'ValorAux', 'PoliticaNegocio']);
