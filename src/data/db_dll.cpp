/*
 * Builds and tears down DB_Dll and holds the shared instances and settings as function-local
 * statics, each created on its first call and destroyed at program exit.
 */
#include "db_dll.h"

#include "global_state.h"

namespace data {

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() {
    // The recordset is closed before the connection it may have been opened on.
    glrcs.closeQuietly();
    gCnn.closeQuietly();
}

DB_Dll& gDB() {
    static DB_Dll instancia;
    return instancia;
}

DB_Dll& gDBEstadisticas() {
    static DB_Dll instancia;
    return instancia;
}

DB_Dll& gDBR() {
    static DB_Dll instancia;
    return instancia;
}

DB_Dll& gDBConsulta() {
    static DB_Dll instancia;
    return instancia;
}

TDatosSesion& DatosSesion() {
    static TDatosSesion datos;
    return datos;
}

TConfiguracionGeneral& ConfiguracionGeneral() {
    static TConfiguracionGeneral configuracion;
    return configuracion;
}

} // namespace data
