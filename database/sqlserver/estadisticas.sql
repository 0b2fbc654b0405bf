-- Statistics database of the suite (SQL Server, T-SQL). Start-up connects to the database
-- DV_ESTADISTICAS on the same server, with a login whose name and password are both
-- "DV_ESTADISTICAS", and reads the command time-out from its configuration (key "TimeOut").
-- Run it in that database (sqlcmd -d DV_ESTADISTICAS -i estadisticas.sql).
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE dbo.TA_CONFIGURACION (
    Grupo           varchar(50)  NULL,
    Clave           varchar(100) NOT NULL CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY,
    Valor           varchar(255) NULL,
    ValorAux        varchar(255) NULL,
    PoliticaNegocio bit          NULL CONSTRAINT DF_TA_CONFIGURACION_PoliticaNegocio DEFAULT (0)
);
GO

INSERT INTO dbo.TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio)
    VALUES ('BaseDeDatos', 'TIMEOUT', '90', '', 0);
GO
