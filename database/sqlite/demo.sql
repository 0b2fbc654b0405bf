-- Demo data for the main database (load after schema.sql). brelkato-admin demo loads it and then
-- stores the users' enciphered passwords; loaded by hand, the users have no password yet (set
-- one with "brelkato-admin usuario BASE NOMBRE CLAVE").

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
    ('ADMIN', 'QUIR', NULL, 1, '   1', 1, 'ADMINISTRACION,VENTAS,COMPRAS'),
    ('OPERADOR', 'QUIR', NULL, 0, '   1', 0, 'VENTAS');

-- Configuration read at start-up (the company's data and the display settings).
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) VALUES
    ('Empresa', 'NOMBRE', 'Transportes Demo S.A.', '', 0),
    ('Empresa', 'cuit', '30-71234567-8', '', 0),
    ('Empresa', 'CONDIVAEMPRESA', '1', '', 0),
    ('Empresa', 'INICIOACTIVIDADES', '01/03/2010', '', 0),
    ('Empresa', 'NROINGRESOSBRUTOS', '901-123456-7', '', 0),
    ('Empresa', 'CALLE', 'Av. Siempreviva', '', 0),
    ('Empresa', 'NUMERO', '742', '', 0),
    ('Empresa', 'PISO', '', '', 0),
    ('Empresa', 'Departamento', '', '', 0),
    ('Pantalla', 'CFondo', '16777215', '', 0),
    ('Pantalla', 'CLetra', '0', '', 0),
    ('Pantalla', 'THEME', '1', '', 0),
    ('Consultas', 'Top_Default', '1000', '', 0),
    ('Consultas', 'UsaConsultaLike', 'SI', '', 0),
    ('Consultas', 'MostrarStockenConsultas', 'NO', '', 0),
    ('Consultas', 'TituloClientes', 'Clientes', '', 0),
    ('Consultas', 'TituloProveedores', 'Proveedores', '', 0),
    ('General', 'CantidadDecimales', '2', '', 0),
    ('General', 'PERIODO', '2026', '', 0),
    ('General', 'UTILIZARFECHADIA', 'NO', '', 0),
    ('General', 'ModuloOrdenDeTrabajo', 'NO', '', 0),
    ('Seguridad', 'SS_CONFIDENCIALIDAD', 'NO', '', 1),
    ('Seguridad', 'SS_BloqueoActivo', 'NO', '', 1);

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
    ('1', 'Activo', 0),
    ('11', 'Caja y Bancos', 0),
    ('1101', 'Caja', 0),
    ('1102', 'Banco', 1),
    ('2', 'Pasivo', 0);

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES
    ('10', 'Administracion'),
    ('20', 'Taller');

INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES
    ('A1', 'Deposito A, estante 1'),
    ('A2', 'Deposito A, estante 2');
