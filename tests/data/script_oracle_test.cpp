// The script runner splits a SQL Server style script at its keywords and runs it statement by
// statement; here on a real SQLite database (the Oracle rewrite itself applies only to Oracle
// connections).
#include "base_prueba.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;

namespace {
// Each test starts on a connected database, because SetUp calls conectar after the base setup.
class ScriptOracle : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        conectar();
    }
    bool existe(const char* codigo) {
        return gDB().ExisteEnTabla(QStringLiteral("BRELKATO"), QString::fromLatin1(codigo),
                                   QStringLiteral("codigo"), nullptr, platform::Value::fromInteger(8));
    }
};
} // namespace

// afectados starts at 5 and ends at 6, so the runner adds the rows it changes to the count it is
// given rather than replacing it. The script variable is emptied once it has been run.
TEST_F(ScriptOracle, TransactionCommandsBecomeConnectionCalls) {
    QString script =
        QStringLiteral("SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO BRELKATO VALUES ('  20', 'Moto')"
                       "\r\nGO\r\nCOMMIT TRANSACTION");
    long afectados = 5;
    gDB().EjecutaScriptOracle(script, afectados);
    EXPECT_EQ(afectados, 6);
    EXPECT_TRUE(existe("20"));
    EXPECT_TRUE(script.isEmpty());

    // The same count variable is reused. The point here is only that ROLLBACK TRANSACTION undoes
    // the insert of row 21.
    script = QStringLiteral(
        "BEGIN TRANSACTION\r\nINSERT INTO BRELKATO VALUES ('  21', 'Bici')\r\nROLLBACK TRANSACTION");
    gDB().EjecutaScriptOracle(script, afectados);
    EXPECT_FALSE(existe("21"));
}

// Without keywords nothing is run, and the count stays at 0. Worked example of the normalisation
// left in the variable: "SELECT * FROM BRELKATO\r\n" becomes "SELECT * FROM BRELKATO \n".
TEST_F(ScriptOracle, ScriptsWithoutKeywordsRunNothing) {
    QString script = QStringLiteral("SELECT * FROM BRELKATO\r\n");
    long afectados = 0;
    gDB().EjecutaScriptOracle(script, afectados);
    EXPECT_EQ(script, QStringLiteral("SELECT * FROM BRELKATO \n"))
        << "the normalised script stays in the variable";
    EXPECT_EQ(afectados, 0);
}

// The existence check reads sqlite_master, so on this SQLite database the condition is true and
// the CREATE piece runs.
TEST_F(ScriptOracle, ConditionalCreationRunsTheCreatePiece) {
    QString script = QStringLiteral("IF NOT EXISTS (SELECT * FROM sqlite_master WHERE name = 'NUEVA') "
                                    "CREATE TABLE NUEVA (x int)");
    long afectados = 0;
    gDB().EjecutaScriptOracle(script, afectados);
    EXPECT_TRUE(gDB().ExisteTablaDB(QStringLiteral("NUEVA")));
}

// The second statement names a missing table. The exception stops the script there, so the first
// insert stays written and the third never runs.
TEST_F(ScriptOracle, ARejectedStatementEndsTheScript) {
    QString script =
        QStringLiteral("INSERT INTO BRELKATO VALUES ('  30', 'Uno')\r\nINSERT INTO NO_EXISTE VALUES (1)\r\n"
                       "INSERT INTO BRELKATO VALUES ('  31', 'Dos')");
    long afectados = 0;
    EXPECT_THROW(gDB().EjecutaScriptOracle(script, afectados), platform::RuntimeError);
    EXPECT_TRUE(existe("30"));
    EXPECT_FALSE(existe("31"));
}
