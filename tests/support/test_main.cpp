// Test entry point: a real QApplication on the offscreen platform and a pinned regional setting
// (Spanish, Argentina: "," decimal separator), so widget tests and regional rules run the same on
// every machine.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
