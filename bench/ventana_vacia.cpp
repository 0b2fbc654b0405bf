// The baseline of the start-up timing: a bare Qt program that opens the same SQLite file with the
// SQLite library, reads one row and shows an empty window, closing it as soon as it is shown.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: ventana_vacia BASE\n");
        return 2;
    }
    sqlite3* base = nullptr;
    if (sqlite3_open_v2(argv[1], &base, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_exec(base, "SELECT * FROM BRELKATO LIMIT 1", nullptr, nullptr, nullptr);
    QWidget ventana;
    ventana.resize(442, 136);
    ventana.show();
    QTimer::singleShot(0, &ventana, [&ventana] {
        std::printf("LISTA %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()) * 1000000);
        std::fflush(stdout);
        ventana.close();
    });
    const int estado = QApplication::exec();
    sqlite3_close(base);
    return estado;
}
