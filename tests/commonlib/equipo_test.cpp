/*
 * Checks the workstation facts Equipo reports: a non-empty computer and user name, and a default
 * folder that exists and can be written. It also checks that AbrirConShell returns false when
 * given nothing to open, that PrepararVentana gives a window the application's icon, and that
 * IndicadorEspera sets and removes the wait cursor.
 */
#include "commonlib/equipo.h"
#include "commonlib/utilidades.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

using commonlib::Equipo;

TEST(Equipo, WorkstationFacts) {
    const Equipo equipo;
    EXPECT_FALSE(equipo.NombreEquipo().isEmpty());
    EXPECT_FALSE(equipo.NombreUsuarioEquipo().isEmpty());
    const QFileInfo folder(equipo.CarpetaPorDefecto());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(folder.isWritable());
    EXPECT_FALSE(equipo.AbrirConShell(0, {}, QString(), {}, {}, 6)) << "nothing to open";
}

TEST(Equipo, WindowPreparationAndWaitIndicator) {
    QWidget ventana;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(pixmap));
    Equipo().PrepararVentana(ventana);
    EXPECT_FALSE(ventana.windowIcon().isNull());

    const commonlib::Utilidades util;
    // After two calls with true, a single call with false must leave no override cursor, so calls
    // with true do not need matching calls with false.
    util.IndicadorEspera(true);
    util.IndicadorEspera(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    util.IndicadorEspera(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Clears the application icon so later tests do not inherit it.
    QApplication::setWindowIcon(QIcon());
}
