-- Main database of the suite, as the vehicle-types program uses it (embedded SQLite form).
--
-- Columns are declared with SQL Server types (char(n), varchar(n), int, bit, datetime ...): the
-- SQLite provider reports each field's ADO type and defined size from the declared type, so
-- codigo char(4) reads back as adChar of size 4 exactly as on SQL Server. Text columns compare
-- as SQL Server's default collation does (COLLATE BRK_CI_AS): without regard to letter case for
-- every letter (Ñ = ñ), with regard to accents, trailing blanks ignored. The collation is the
-- program's own: another SQLite tool that lacks it refuses to compare, index or rebuild these
-- columns ("no such collation sequence") rather than put them in another order; read them, or
-- run PRAGMA integrity_check, through the program (or a tool that registers it).
--
-- The statistics database (DV_ESTADISTICAS) is a separate file: see estadisticas.sql.

-- Vehicle types, the table the program maintains. Codes are stored right-justified in their
-- four characters ("   1"), as the window writes every text column of up to 29 characters.
CREATE TABLE BRELKATO (
    codigo      char(4)     NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    descripcion varchar(50) NULL COLLATE BRK_CI_AS
);
-- The program looks codes up with blanks ignored (LTRIM(RTRIM(codigo)) = '5'): this index lets
-- that lookup seek instead of reading the whole table, so finding, saving and deleting a code
-- cost the same whatever the table's size.
CREATE INDEX BRELKATO_codigo_recortado ON BRELKATO (LTRIM(RTRIM(codigo)) COLLATE BRK_CI_AS);
-- The query list reads the types in description order (ORDER BY descripcion): with this index the
-- first rows come at once, without sorting the whole table first.
CREATE INDEX BRELKATO_descripcion ON BRELKATO (descripcion);

-- Application users. Password holds the text enciphered by the common-services library.
-- A name may have one row per system code (SISTEMA): the sign-in accepts rows of "qm731xa" and
-- "QUIR". Administrador = 1 marks an administrator (the connection reads its numeric value).
-- UNegocio is the business unit (right-justified code), clasepusa a comma-separated list of
-- user classes, verproforma whether the user sees pro-forma invoices.
CREATE TABLE TA_USUARIOS (
    Nombre        varchar(50)  NOT NULL COLLATE BRK_CI_AS,
    SISTEMA       varchar(10)  NOT NULL COLLATE BRK_CI_AS DEFAULT 'QUIR',
    Password      varchar(255) NULL,
    Administrador int          NOT NULL DEFAULT 0,
    UNegocio      char(4)      NULL COLLATE BRK_CI_AS,
    verproforma   bit          NOT NULL DEFAULT 0,
    clasepusa     varchar(255) NULL COLLATE BRK_CI_AS,
    PRIMARY KEY (Nombre, SISTEMA)
);

-- Key/value configuration (Cfg reads it; the same table lives in the statistics database, where
-- GrabaCfgDV writes it). Clave is unique without regard to letter case.
CREATE TABLE TA_CONFIGURACION (
    Grupo           varchar(50)  NULL COLLATE BRK_CI_AS,
    Clave           varchar(100) NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    Valor           varchar(255) NULL COLLATE BRK_CI_AS,
    ValorAux        varchar(255) NULL COLLATE BRK_CI_AS,
    PoliticaNegocio bit          NULL DEFAULT 0
);

-- Failed script statements (GrabaErrorAux). FECHA is the text "dd/mm/yy hh:mm".
CREATE TABLE AUX_ERR (
    Id          INTEGER      PRIMARY KEY AUTOINCREMENT,
    Proceso     varchar(50)  NULL COLLATE BRK_CI_AS,
    FECHA       varchar(20)  NULL,
    Error       int          NULL,
    Descripcion varchar(250) NULL COLLATE BRK_CI_AS,
    sql         text         NULL,
    PC          varchar(50)  NULL COLLATE BRK_CI_AS,
    Usuario     varchar(50)  NULL COLLATE BRK_CI_AS
);

-- One row per program run on a workstation. Id is assigned by the database; EGRESO stays null
-- while the program runs (the exit update looks for "EGRESO IS NULL"). Times are the texts
-- "dd/mm/yy hh:mm".
CREATE TABLE Control_Acceso (
    Id            INTEGER      PRIMARY KEY AUTOINCREMENT,
    Maquina       varchar(50)  NULL COLLATE BRK_CI_AS,
    Usuario       varchar(50)  NULL COLLATE BRK_CI_AS,
    Formulario    varchar(50)  NULL COLLATE BRK_CI_AS,
    Tarea         varchar(100) NULL COLLATE BRK_CI_AS,
    Ingreso       varchar(20)  NULL,
    EGRESO        varchar(20)  NULL,
    NombreUsuario varchar(50)  NULL COLLATE BRK_CI_AS
);

-- The suite's menu and the tasks each user may run (joined on TA_TAREAS.TAREA = TA_MENU.Clave).
CREATE TABLE TA_MENU (
    Clave   int          NOT NULL PRIMARY KEY,
    Proceso varchar(255) NULL COLLATE BRK_CI_AS,
    Nombre  varchar(100) NULL COLLATE BRK_CI_AS
);

CREATE TABLE TA_TAREAS (
    USUARIO varchar(50) NOT NULL COLLATE BRK_CI_AS,
    TAREA   int         NOT NULL REFERENCES TA_MENU (Clave),
    PRIMARY KEY (USUARIO, TAREA)
);

-- Audited actions on business documents. The program inserts into it by this name, so it is a
-- table here despite its V_ prefix (a SQLite view takes no INSERT).
CREATE TABLE V_MV_CPTEACCIONES (
    Id            INTEGER      PRIMARY KEY AUTOINCREMENT,
    TC            char(4)      NULL COLLATE BRK_CI_AS,
    IdComprobante varchar(50)  NULL COLLATE BRK_CI_AS,
    IdComplemento int          NULL,
    Tipo_accion   varchar(2)   NULL COLLATE BRK_CI_AS,
    FECHAHORA     datetime     NULL,
    Usuario       varchar(50)  NULL COLLATE BRK_CI_AS,
    PC            varchar(50)  NULL COLLATE BRK_CI_AS,
    SYSTEMUSER    varchar(255) NULL COLLATE BRK_CI_AS,
    Proceso       varchar(255) NULL COLLATE BRK_CI_AS,
    ProcesoLote   varchar(50)  NULL COLLATE BRK_CI_AS,
    Cuenta        varchar(15)  NULL COLLATE BRK_CI_AS
);

-- Stock shortages reported from the article lists (F12). Inserted into by this name: a table.
-- IdArticulo is the article code right-justified in 25 characters.
CREATE TABLE V_MV_FALTANTES (
    Id          INTEGER      PRIMARY KEY AUTOINCREMENT,
    FechaHora   datetime     NULL,
    IdArticulo  varchar(25)  NULL COLLATE BRK_CI_AS,
    Descripcion varchar(100) NULL COLLATE BRK_CI_AS,
    Usuario     varchar(255) NULL COLLATE BRK_CI_AS
);

-- Business units; read only through the view v_ta_unidadNegocio (codigo right-justified in four
-- characters, like the user's UNegocio).
CREATE TABLE TA_UNIDADNEGOCIO (
    codigo       char(4)      NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    Descripcion  varchar(50)  NULL COLLATE BRK_CI_AS,
    razon_social varchar(100) NULL COLLATE BRK_CI_AS,
    Cuit         varchar(13)  NULL COLLATE BRK_CI_AS,
    PDV          varchar(5)   NULL COLLATE BRK_CI_AS
);

CREATE VIEW v_ta_unidadNegocio AS
    SELECT codigo, Descripcion, razon_social, Cuit, PDV FROM TA_UNIDADNEGOCIO;

-- Product families: a family's parent is the longest shorter code that precedes it.
CREATE TABLE TA_FAMILIAS (
    IdFamilia   varchar(20) NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    Descripcion varchar(50) NULL COLLATE BRK_CI_AS
);

CREATE VIEW V_TA_FAMILIAS AS
    SELECT IdFamilia, Descripcion FROM TA_FAMILIAS;

-- Chart of accounts. Confidencial = 1 hides an account from users who are not administrators:
-- their statements are redirected to SS_MA_CUENTAS.
CREATE TABLE MA_CUENTAS (
    CODIGO       varchar(20)  NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    DESCRIPCION  varchar(100) NULL COLLATE BRK_CI_AS,
    Confidencial bit          NOT NULL DEFAULT 0
);

-- Cost centres and positions, looked up by the tree query window.
CREATE TABLE TA_CCOSTO (
    CODIGO      varchar(20)  NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    DESCRIPCION varchar(100) NULL COLLATE BRK_CI_AS
);

CREATE TABLE MA_POSICIONES (
    IDPOSICION  varchar(20)  NOT NULL COLLATE BRK_CI_AS PRIMARY KEY,
    DESCRIPCION varchar(100) NULL COLLATE BRK_CI_AS
);

-- Restricted objects that statements of users who are not administrators are redirected to.
CREATE VIEW SS_MA_CUENTAS AS
    SELECT CODIGO, DESCRIPCION, Confidencial FROM MA_CUENTAS WHERE Confidencial = 0;

CREATE VIEW SS_V_TA_FAMILIAS AS
    SELECT IdFamilia, Descripcion FROM TA_FAMILIAS;
