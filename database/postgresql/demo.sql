-- Demo data for the main database on PostgreSQL (load after schema.sql), the rows of
-- database/sqlite/demo.sql with PostgreSQL's booleans. brelkato-admin demo --server loads it and
-- then stores the users' enciphered passwords; loaded by hand, the users have no password yet
-- (set one with "brelkato-admin usuario --server SERVIDOR BASE NOMBRE CLAVE").

-- A dozen vehicle types, codes right-justified in four characters as the window stores them.
INSERT INTO BRELKATO (codigo, descripcion) VALUES
    ('   1', 'Automovil'),
    ('   2', 'Camioneta'),
    ('   3', 'Camion'),
    ('   4', 'Acoplado'),
    ('   5', 'Semirremolque'),
    ('   6', 'Utilitario'),
    ('   7', 'Furgon'),
    ('   8', 'Motocicleta'),
    ('   9', 'Omnibus'),
    ('  10', 'Minibus'),
    ('  11', 'Tractor'),
    ('  12', 'Autoelevador');

INSERT INTO TA_UNIDADNEGOCIO (codigo, Descripcion, razon_social, Cuit, PDV) VALUES
    ('   1', 'Casa Central', 'Transportes Demo S.A.', '30-71234567-8', '0001'),
    ('   2', 'Sucursal Norte', '', '', '0002');

-- An administrator and an operator of the suite's main system code.
INSERT INTO TA_USUARIOS (Nombre, SISTEMA, Password, Administrador, UNegocio, verproforma, clasepusa) VALUES
    ('ADMIN', 'QUIR', NULL, 1, '   1', true, 'ADMINISTRACION,VENTAS,COMPRAS'),
    ('OPERADOR', 'QUIR', NULL, 0, '   1', false, 'VENTAS');

-- Configuration read at start-up (the company's data and the display settings).
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('Empresa', 'NOMBRE', 'Transportes Demo S.A.', '', false),
    ('Empresa', 'cuit', '30-71234567-8', '', false),
    ('Empresa', 'CONDIVAEMPRESA', '1', '', false),
    ('Empresa', 'INICIOACTIVIDADES', '01/03/2010', '', false),
    ('Empresa', 'NROINGRESOSBRUTOS', '901-123456-7', '', false),
    ('Empresa', 'CALLE', 'Av. Siempreviva', '', false),
    ('Empresa', 'NUMERO', '742', '', false),
    ('Empresa', 'PISO', '', '', false),
    ('Empresa', 'Departamento', '', '', false),
    ('Pantalla', 'CFondo', '16777215', '', false),
    ('Pantalla', 'CLetra', '0', '', false),
    ('Pantalla', 'THEME', '1', '', false),
    ('Consultas', 'Top_Default', '1000', '', false),
    ('Consultas', 'UsaConsultaLike', 'SI', '', false),
    ('Consultas', 'MostrarStockenConsultas', 'NO', '', false),
    ('Consultas', 'TituloClientes', 'Clientes', '', false),
    ('Consultas', 'TituloProveedores', 'Proveedores', '', false),
    ('General', 'CantidadDecimales', '2', '', false),
    ('General', 'PERIODO', '2026', '', false),
    ('General', 'UTILIZARFECHADIA', 'NO', '', false),
    ('General', 'ModuloOrdenDeTrabajo', 'NO', '', false),
    ('Seguridad', 'SS_CONFIDENCIALIDAD', 'NO', '', true),
    ('Seguridad', 'SS_BloqueoActivo', 'NO', '', true);

-- This program in the menu, and the users allowed to run it.
INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES
    (1, 'SHELL:brelkato', 'Tipos de Vehiculos');

INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES
    ('ADMIN', 1),
    ('OPERADOR', 1);

-- Small sets for the tree query window.
INSERT INTO TA_FAMILIAS (IdFamilia, Descripcion) VALUES
    ('01', 'Repuestos'),
    ('0101', 'Motor'),
    ('0102', 'Frenos'),
    ('02', 'Neumaticos'),
    ('0201', 'Camion');

INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, Confidencial) VALUES
    ('1', 'Activo', false),
    ('11', 'Caja y Bancos', false),
    ('1101', 'Caja', false),
    ('1102', 'Banco', true),
    ('2', 'Pasivo', false);

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES
    ('10', 'Administracion'),
    ('20', 'Taller');

INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES
    ('A1', 'Deposito A, estante 1'),
    ('A2', 'Deposito A, estante 2');
