-- Main database of the suite, as the vehicle-types program uses it (SQL Server, T-SQL).
-- Run it in the suite's database (sqlcmd -d DATABASE -i schema.sql). By the suite's convention
-- the program logs in with a login whose name and password are both the database name.
-- Text comparisons rely on the database's default case-insensitive collation.
-- The statistics database (DV_ESTADISTICAS) is created by estadisticas.sql.
-- It creates no application user: the passwords are enciphered by the program's library, so the
-- first one is added with "brelkato-admin usuario --server SERVER DATABASE NAME PASSWORD --admin",
-- which connects as the program does.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

-- Vehicle types, the table the program maintains. Codes are stored right-justified in their
-- four characters ("   1"), as the window writes every text column of up to 29 characters.
CREATE TABLE dbo.BRELKATO (
    codigo      char(4)     NOT NULL CONSTRAINT PK_BRELKATO PRIMARY KEY,
    descripcion varchar(50) NULL
);

-- Application users. Password holds the text enciphered by the common-services library.
-- A name may have one row per system code (SISTEMA): the sign-in accepts rows of "qm731xa" and
-- "QUIR". Administrador = 1 marks an administrator (the connection reads its numeric value).
CREATE TABLE dbo.TA_USUARIOS (
    Nombre        varchar(50)  NOT NULL,
    SISTEMA       varchar(10)  NOT NULL CONSTRAINT DF_TA_USUARIOS_SISTEMA DEFAULT ('QUIR'),
    Password      varchar(255) NULL,
    Administrador int          NOT NULL CONSTRAINT DF_TA_USUARIOS_Administrador DEFAULT (0),
    UNegocio      char(4)      NULL,
    verproforma   bit          NOT NULL CONSTRAINT DF_TA_USUARIOS_verproforma DEFAULT (0),
    clasepusa     varchar(255) NULL,
    CONSTRAINT PK_TA_USUARIOS PRIMARY KEY (Nombre, SISTEMA)
);

-- Key/value configuration (Cfg reads it; GrabaCfgDV writes the statistics database's twin).
CREATE TABLE dbo.TA_CONFIGURACION (
    Grupo           varchar(50)  NULL,
    Clave           varchar(100) NOT NULL CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY,
    Valor           varchar(255) NULL,
    ValorAux        varchar(255) NULL,
    PoliticaNegocio bit          NULL CONSTRAINT DF_TA_CONFIGURACION_PoliticaNegocio DEFAULT (0)
);

-- Failed script statements (GrabaErrorAux). FECHA is the text "dd/mm/yy hh:mm".
CREATE TABLE dbo.AUX_ERR (
    Id          int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_AUX_ERR PRIMARY KEY,
    Proceso     varchar(50)  NULL,
    FECHA       varchar(20)  NULL,
    Error       int          NULL,
    Descripcion varchar(250) NULL,
    sql         varchar(max) NULL,
    PC          varchar(50)  NULL,
    Usuario     varchar(50)  NULL
);

-- One row per program run on a workstation. Id is assigned by the database; EGRESO stays null
-- while the program runs. Times are the texts "dd/mm/yy hh:mm".
CREATE TABLE dbo.Control_Acceso (
    Id            int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_Control_Acceso PRIMARY KEY,
    Maquina       varchar(50)  NULL,
    Usuario       varchar(50)  NULL,
    Formulario    varchar(50)  NULL,
    Tarea         varchar(100) NULL,
    Ingreso       varchar(20)  NULL,
    EGRESO        varchar(20)  NULL,
    NombreUsuario varchar(50)  NULL
);

-- The suite's menu and the tasks each user may run.
CREATE TABLE dbo.TA_MENU (
    Clave   int          NOT NULL CONSTRAINT PK_TA_MENU PRIMARY KEY,
    Proceso varchar(255) NULL,
    Nombre  varchar(100) NULL
);

CREATE TABLE dbo.TA_TAREAS (
    USUARIO varchar(50) NOT NULL,
    TAREA   int         NOT NULL CONSTRAINT FK_TA_TAREAS_TA_MENU REFERENCES dbo.TA_MENU (Clave),
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, TAREA)
);

-- Audited actions on business documents. The program inserts into it by this name; it is a
-- table (not a view) so the insert needs nothing behind it. FECHAHORA arrives as text in the
-- workstation's regional format, which the login's language (Spanish: day first) converts.
CREATE TABLE dbo.V_MV_CPTEACCIONES (
    Id            int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_V_MV_CPTEACCIONES PRIMARY KEY,
    TC            char(4)      NULL,
    IdComprobante varchar(50)  NULL,
    IdComplemento int          NULL,
    Tipo_accion   varchar(2)   NULL,
    FECHAHORA     datetime     NULL,
    Usuario       varchar(50)  NULL,
    PC            varchar(50)  NULL,
    SYSTEMUSER    varchar(255) NULL,
    Proceso       varchar(255) NULL,
    ProcesoLote   varchar(50)  NULL,
    Cuenta        varchar(15)  NULL
);

-- Stock shortages reported from the article lists (F12). Inserted into by this name: a table.
CREATE TABLE dbo.V_MV_FALTANTES (
    Id          int IDENTITY(1, 1) NOT NULL CONSTRAINT PK_V_MV_FALTANTES PRIMARY KEY,
    FechaHora   datetime     NULL,
    IdArticulo  varchar(25)  NULL,
    Descripcion varchar(100) NULL,
    Usuario     varchar(255) NULL
);

-- Business units; read through the view v_ta_unidadNegocio.
CREATE TABLE dbo.TA_UNIDADNEGOCIO (
    codigo       char(4)      NOT NULL CONSTRAINT PK_TA_UNIDADNEGOCIO PRIMARY KEY,
    Descripcion  varchar(50)  NULL,
    razon_social varchar(100) NULL,
    Cuit         varchar(13)  NULL,
    PDV          varchar(5)   NULL
);

CREATE TABLE dbo.TA_FAMILIAS (
    IdFamilia   varchar(20) NOT NULL CONSTRAINT PK_TA_FAMILIAS PRIMARY KEY,
    Descripcion varchar(50) NULL
);

-- Confidencial = 1 hides an account from users who are not administrators (SS_MA_CUENTAS).
CREATE TABLE dbo.MA_CUENTAS (
    CODIGO       varchar(20)  NOT NULL CONSTRAINT PK_MA_CUENTAS PRIMARY KEY,
    DESCRIPCION  varchar(100) NULL,
    Confidencial bit          NOT NULL CONSTRAINT DF_MA_CUENTAS_Confidencial DEFAULT (0)
);

CREATE TABLE dbo.TA_CCOSTO (
    CODIGO      varchar(20)  NOT NULL CONSTRAINT PK_TA_CCOSTO PRIMARY KEY,
    DESCRIPCION varchar(100) NULL
);

CREATE TABLE dbo.MA_POSICIONES (
    IDPOSICION  varchar(20)  NOT NULL CONSTRAINT PK_MA_POSICIONES PRIMARY KEY,
    DESCRIPCION varchar(100) NULL
);
GO

CREATE VIEW dbo.v_ta_unidadNegocio AS
    SELECT codigo, Descripcion, razon_social, Cuit, PDV FROM dbo.TA_UNIDADNEGOCIO;
GO

CREATE VIEW dbo.V_TA_FAMILIAS AS
    SELECT IdFamilia, Descripcion FROM dbo.TA_FAMILIAS;
GO

-- Restricted objects that statements of users who are not administrators are redirected to.
CREATE VIEW dbo.SS_MA_CUENTAS AS
    SELECT CODIGO, DESCRIPCION, Confidencial FROM dbo.MA_CUENTAS WHERE Confidencial = 0;
GO

CREATE VIEW dbo.SS_V_TA_FAMILIAS AS
    SELECT IdFamilia, Descripcion FROM dbo.TA_FAMILIAS;
GO
