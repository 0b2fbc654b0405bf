/*
 * Checks buildLaunchText against launchValue, which reads a launch text as the program reads it. A
 * sample LaunchData is turned into text and each item is read back by its key. Values that the
 * reading would cut short, trim, or confuse with a key must make buildLaunchText throw AdminError.
 */
#include "admin/admin_error.h"
#include "admin/launch_text.h"
#include "database_reader.h"

#include <gtest/gtest.h>

using admin::AdminError;
using admin::LaunchData;
using admin_testing::launchValue;

namespace {

// The path holds blanks and the password a dot, and the text must carry both through whole.
LaunchData sample() {
    LaunchData data;
    data.server = QStringLiteral("sqlite");
    data.database = QStringLiteral("/datos/mis bases/brelkato.db");
    data.user = QStringLiteral("CAJERO");
    data.loggedUser = QStringLiteral("Maria");
    data.password = QStringLiteral("clave.2026");
    data.cashRegister = QStringLiteral("3");
    data.extraParameter = QStringLiteral("modo demo");
    return data;
}

} // namespace

TEST(adminLaunchText, EveryItemReadsBackAsTheProgramReadsIt) {
    const LaunchData data = sample();
    const QString text = admin::buildLaunchText(data);
    EXPECT_EQ(launchValue(text, QStringLiteral("@Server")), data.server);
    EXPECT_EQ(launchValue(text, QStringLiteral("@DbName")), data.database);
    // "@Usuario" is found at its first occurrence: it must not be the "@UsuarioLogeado" item.
    EXPECT_EQ(launchValue(text, QStringLiteral("@Usuario")), data.user);
    EXPECT_EQ(launchValue(text, QStringLiteral("@UsuarioLogeado")), data.loggedUser);
    EXPECT_EQ(launchValue(text, QStringLiteral("@Password")), data.password);
    EXPECT_EQ(launchValue(text, QStringLiteral("@Caja")), data.cashRegister);
    EXPECT_EQ(launchValue(text, QStringLiteral("@ParametroAdicional")), data.extraParameter);
    // launchValue needs a ";" after each value, so without the final one the last item would read
    // as absent.
    EXPECT_TRUE(text.endsWith(u';')); // the last item is closed too
}

TEST(adminLaunchText, EmptyExtraParameterReadsBackEmpty) {
    LaunchData data = sample();
    data.extraParameter.clear();
    // The item must still be found, so the result is an empty string and not std::nullopt.
    EXPECT_EQ(launchValue(admin::buildLaunchText(data), QStringLiteral("@ParametroAdicional")), QString());
}

TEST(adminLaunchText, RefusesValuesTheProgramWouldNotReadBackWhole) {
    const struct {
        // A pointer to member lets one table of cases set different fields of the same sample.
        QString LaunchData::*field;
        const char* value;
    } cases[] = {
        {&LaunchData::database, "/datos/a;b/brelkato.db"}, // ";" ends the value early
        {&LaunchData::database, "/datos/a=b/brelkato.db"}, // "=" cuts it
        {&LaunchData::database, "/datos/@Server/x.db"},    // could be taken for a key
        {&LaunchData::password, "clave;larga"},
        {&LaunchData::password, " clave"}, // blanks at the ends are trimmed away
        {&LaunchData::user, "ADMIN "},
        {&LaunchData::extraParameter, "x=y"},
    };
    for (const auto& c : cases) {
        LaunchData data = sample();
        data.*(c.field) = QString::fromUtf8(c.value);
        EXPECT_THROW(admin::buildLaunchText(data), AdminError) << c.value;
    }
}
