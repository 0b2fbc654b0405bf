/*
 * Tests schema lookups and changes on the connected database: whether tables and columns exist,
 * and adding a column through VerCampoDB or AddField, which later lookups then see.
 */
#include "base_prueba.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;

namespace {
class Esquema : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        conectar();
    }
};
} // namespace

TEST_F(Esquema, TablesAndColumnsExist) {
    auto& db = gDB();
    // Surrounding blanks and letter case are ignored in table names, and likewise in column names
    // (" DESCRIPCION").
    EXPECT_TRUE(db.ExisteTablaDB(QStringLiteral(" ta_usuarios ")));
    EXPECT_FALSE(db.ExisteTablaDB(QStringLiteral("TA_NINGUNA")));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral(" DESCRIPCION")));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("precio")));
    db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    // With the Oracle provider set, the test expects any column to be reported as existing.
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("precio")));
}

TEST_F(Esquema, MissingColumnIsAdded) {
    auto& db = gDB();
    // With the third argument false, the column is not added, yet the call still returns true.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("activo"), false,
                              QStringLiteral("int"), true));
    EXPECT_FALSE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("activo")));
    // With the third argument true, the column is added, and the existing row gets the default 1.
    EXPECT_TRUE(db.VerCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("activo"), true,
                              QStringLiteral("int"), false, platform::Value::fromLong(1)));
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("activo")));
    EXPECT_EQ(db.gCnn.Errors().Count(), 0);
    EXPECT_EQ(db.DatosTabla(QStringLiteral("BRELKATO"), QStringLiteral("1"), QStringLiteral("activo"),
                            QStringLiteral("codigo"), platform::Value::fromInteger(8))
                  .toText(),
              QStringLiteral("1"));
    // A missing table also returns true.
    EXPECT_TRUE(
        db.VerCampoDB(QStringLiteral("TA_NINGUNA"), QStringLiteral("x"), true, QStringLiteral("int"), true));

    db.AddField(QStringLiteral("BRELKATO"), QStringLiteral("nota"), QStringLiteral("varchar(20)"), true);
    EXPECT_TRUE(db.ExisteCampoDB(QStringLiteral("BRELKATO"), QStringLiteral("nota")));
    EXPECT_TRUE(dialogos.shown().empty());
}
