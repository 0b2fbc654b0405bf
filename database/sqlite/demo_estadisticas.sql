-- Demo data for the statistics database (load after estadisticas.sql): the command time-out of
-- the main connection, in seconds.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('BaseDeDatos', 'TIMEOUT', '90', '', 0);
