// The listing and the workbook of the vehicle types, written as real files and read back with
// stock tools: pdftotext for the PDF, unzip for the workbook's XML.
#include "data/db_dll.h"
#include "display/lbf_ctrl_display.h"
#include "report/carpetas.h"
#include "report/comandos_reporte.h"
#include "report/lector_tipos.h"
#include "report/listado_tipos.h"
#include "report/planilla_tipos.h"
#include "report/progreso_filas.h"
#include "report/vista_previa_listado.h"
#include "support/base_de_ventana.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <tuple>

#include <sys/stat.h>

using data::gDB;
using reportes::FilaTipo;
using reportes::LectorTipos;
using reportes::Resultado;
using testing_support::ScriptedDialogs;

namespace {

// Vehicle types as the window stores them (codes right-justified in four characters), with
// accents, a code with leading zeros and one with a blank inside, and a null description.
const std::vector<FilaTipo> kTipos = {
    {"   1", "Automóvil"},     {"   2", "Camión con acoplado"}, {"   3", "Grúa"},
    {"   4", "Ómnibus"},       {"   5", "Pick-up 4x4 ñandú"},   {"  10", "Tractor <agrícola> & Cía"},
    {"0007", "Moto con cero"}, {"A  B", "Código con blancos"},  {"  99", ""},
};

// Builds one SQL script that inserts the rows into BRELKATO. Each code is quoted exactly as given,
// so its blanks and leading zeros reach the table unchanged. An empty description becomes the bare
// keyword NULL, not an empty string, so kTipos' last row reads ('  99', NULL).
QString insertar(const std::vector<FilaTipo>& filas) {
    // One transaction: thousands of rows are not thousands of commits.
    QString sql = QStringLiteral("BEGIN;");
    for (const FilaTipo& fila : filas) {
        // The second argument is either NULL or the description already wrapped in single quotes.
        // For example, {"   1", "Grúa"} gives INSERT INTO BRELKATO VALUES ('   1', 'Grúa');
        sql += QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', %2);")
                   .arg(fila.codigo, fila.descripcion.isEmpty() ? QStringLiteral("NULL")
                                                                : u'\'' + fila.descripcion + u'\'');
    }
    // The whole script goes to the database as one string through ejecutar, so a failing INSERT
    // shows up as that call's error text.
    return sql + QStringLiteral("COMMIT;");
}

// Rows "   1" ... numbered descriptions, for listings longer than a page.
std::vector<FilaTipo> numeradas(int cantidad) {
    // Codes are right-justified in four characters, as the window stores them: 7 gives "   7", 100
    // gives " 100" and 2000 gives "2000". Because every code has the same width, comparing the
    // codes as strings orders them as numbers.
    std::vector<FilaTipo> filas;
    // Numbering starts at 1, so numeradas(n) gives codes 1 to n and the descriptions "Vehículo
    // número 1" to "Vehículo número n".
    for (int i = 1; i <= cantidad; ++i)
        filas.push_back({QStringLiteral("%1").arg(i, 4), QStringLiteral("Vehículo número %1").arg(i)});
    return filas;
}

// The text of a PDF as pdftotext gives it, pages separated by form feeds.
QString textoDePdf(const QString& ruta) {
    // pdftotext's -layout option keeps each row's columns on one line, which the line-anchored
    // patterns of the page test depend on. The "-" argument sends the text to standard output
    // instead of a file.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    // EXPECT rather than ASSERT: a hung or failing pdftotext marks the test as failed, but its
    // output so far is still returned for the later checks.
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A pattern for a text whose words the PDF's text may space otherwise.
QString palabras(const QString& texto) {
    // Splits at blanks and escapes each word, so characters such as ( . < & match themselves.
    // Words are joined with \s+ to allow any spacing. For example, "A  B" gives A\s+B. An empty
    // text gives an empty pattern, which is why callers skip empty descriptions.
    QStringList partes;
    for (const QString& parte : texto.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(parte);
    return partes.join(QStringLiteral("\\s+"));
}

// One member of the workbook's zip file.
QByteArray miembro(const QString& libro, const QString& nombre) {
    // unzip -p extracts the named member to standard output, so the member's bytes come back
    // without touching the disk.
    QProcess unzip;
    // unzip reads a name as a pattern: a bracket stands for itself inside brackets.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), libro, QString(nombre).replace(u'[', QStringLiteral("[[]"))});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << nombre.toStdString();
    return unzip.readAllStandardOutput();
}

// One worksheet cell as the sheet XML records it. tipo is the cell type, and the test's checks
// accept inlineStr, s or str for text. estilo is an index into the cellXfs list of styles.xml. An
// absent attribute gives an empty string.
struct Celda {
    QString tipo;   // the cell's t attribute
    QString estilo; // its s attribute
    // The concatenated text of the cell's t and v children, taken as written in the sheet.
    QString texto;
};

// The cells of a sheet by reference ("A2"), with their inline or literal text.
std::map<QString, Celda> celdas(const QByteArray& hoja) {
    // The map is keyed by the r attribute, so its keys sort as strings ("A10" before "A2").
    // Callers look cells up by reference and never depend on this order.
    std::map<QString, Celda> resultado;
    QXmlStreamReader xml(hoja);
    // The reference of the last c element opened. Any later t or v element is attributed to it,
    // which covers inline strings (c > is > t) as well as plain values (c > v).
    QString actual;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            actual = xml.attributes().value(QStringLiteral("r")).toString();
            // A cell with no text child still gets an entry with an empty text. So a missing key
            // means the writer left the cell out entirely, which is what the test's B8 check
            // relies on.
            resultado[actual] = {xml.attributes().value(QStringLiteral("t")).toString(),
                                 xml.attributes().value(QStringLiteral("s")).toString(),
                                 {}};
        } else if (xml.isStartElement() && (xml.name() == u"t" || xml.name() == u"v")) {
            // The text is appended rather than assigned, so a cell whose text is split over
            // several t elements is read as one string.
            resultado[actual].texto += xml.readElementText();
        }
    }
    // A malformed sheet fails the test. The cells read before the error are still returned, so the
    // checks that follow can report what was found.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return resultado;
}

// The files of a folder, hidden ones included, in binary order and joined by "|".
std::string archivosDe(const QString& carpeta) {
    // QDir::Files leaves out subfolders. QDir::Hidden adds files starting with a dot, such as a
    // hidden temporary file a writer might leave behind.
    QStringList nombres = QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // std::sort on QString compares UTF-16 code units, so uppercase sorts before lowercase: "Tipos
    // de Vehiculos.xlsx" comes before "no-es-carpeta". The expected strings in the tests follow
    // this order.
    std::sort(nombres.begin(), nombres.end());
    return nombres.join(u'|').toStdString();
}

// The files this process holds open that are in `carpeta` or were removed while open (the
// temporary files of a workbook), by descriptor.
std::map<int, QString> archivosAbiertos(const QString& carpeta) {
    std::map<int, QString> abiertos;
    // Each entry of /proc/self/fd is a symbolic link named by the descriptor number, pointing at
    // what that descriptor has open.
    const QDir descriptores(QStringLiteral("/proc/self/fd"));
    for (const QString& nombre :
         descriptores.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // For a file unlinked while still open, the link target ends in " (deleted)". This is how
        // a workbook's removed temporary files are still caught here.
        const QString destino = QFile::symLinkTarget(descriptores.filePath(nombre));
        if (destino.startsWith(carpeta) || destino.endsWith(QStringLiteral(" (deleted)")))
            abiertos[nombre.toInt()] = destino;
    }
    return abiertos;
}

// Lists every descriptor in `despues` that is either new or now points elsewhere, each followed by
// "; ". Descriptors closed since `antes` are not listed. An empty result means no file was left
// open.
std::string nuevosAbiertos(const std::map<int, QString>& antes, const std::map<int, QString>& despues) {
    std::string nuevos;
    for (const auto& [descriptor, destino] : despues) {
        if (!antes.count(descriptor) || antes.at(descriptor) != destino)
            nuevos += destino.toStdString() + "; ";
    }
    return nuevos;
}

// A small file system of its own (tmpfs) for a folder, to fill its disk; unmounted at the end.
class DiscoPequeno {
public:
    // Makes the folder, then mounts a tmpfs of the given size over it. For example, 4096 gives
    // "size=4096k", a 4 MiB disk. Mounting needs privileges, so a failed mount is recorded rather
    // than asserted.
    DiscoPequeno(const QString& carpeta, int kilobytes) : carpeta_(carpeta) {
        QDir().mkpath(carpeta_);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), carpeta_});
        // The mount counts only if mount ran to completion within 10 seconds, exited normally and
        // returned 0. Its standard error is kept so a skip or failure can say why.
        montado_ = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
        fallo_ = QString::fromLocal8Bit(mount.readAllStandardError());
    }
    // Unmounts only what this object mounted. The lazy -l option detaches the file system even if
    // something still holds a file inside it open.
    ~DiscoPequeno() {
        if (montado_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), carpeta_});
    }
    bool montado() const { return montado_; }
    QString fallo() const { return fallo_; }

    // Takes what is left of the disk but `dejar` bytes.
    void llenar(qint64 dejar = 0) const {
        // Append mode continues an existing filler file instead of truncating it, so repeated
        // calls only ever take more space.
        QFile relleno(carpeta_ + QStringLiteral("/relleno"));
        ASSERT_TRUE(relleno.open(QIODevice::WriteOnly | QIODevice::Append));
        const QByteArray bloque(4096, 'x');
        // Writes 4 KiB blocks while more than `dejar` plus one block is free. Each flush makes a
        // full disk show up at once. For example, dejar = 64 KiB stops once at most 69632 bytes
        // are free, leaving between 64 KiB and 68 KiB.
        while (QStorageInfo(carpeta_).bytesAvailable() > dejar + bloque.size()) {
            if (relleno.write(bloque) != bloque.size() || !relleno.flush())
                break;
        }
        // With nothing to leave, single bytes are written after the blocks until a write or flush
        // fails, so no free space remains at all.
        if (dejar == 0) {
            while (relleno.write("x", 1) == 1 && relleno.flush()) {
            }
        }
    }

private:
    QString carpeta_;
    // False until the constructor has seen mount succeed. The destructor reads it so that it never
    // unmounts a folder it did not mount.
    bool montado_ = false;
    QString fallo_;
};

// Wrapped in do/while(false) so the macro acts as one statement. FAIL() and GTEST_SKIP() both
// return from the test body. With the CI variable set a missing mount is a failure, and elsewhere
// the test is only skipped.
#define DISCO_PEQUENO_O_SALTAR(disco)                                                                        \
    do {                                                                                                     \
        if (!(disco).montado()) {                                                                            \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << "no small file system: " << (disco).fallo().toStdString();                         \
            GTEST_SKIP() << "no small file system here: " << (disco).fallo().toStdString();                  \
        }                                                                                                    \
    } while (false)

// Returns the marker "(falta)" for a file that cannot be opened. A comparison with the old
// workbook's contents then shows that the file is gone, rather than showing an empty string.
QByteArray contenidoDe(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray("(falta)");
}

// One test body, two databases: the embedded file and a PostgreSQL server.
class Reportes : public ::testing::TestWithParam<const char*> {
protected:
    // Each test gets a new database in its temporary folder, created by the base named by the
    // test's parameter. crear returns error text, and the test stops unless that text is empty.
    void SetUp() override {
        BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
        base = ventana_testing::nuevaBase(GetParam());
        const QString fallo = base->crear(carpeta);
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        // Stores the same company name as `encabezado`, so listings started through the commands
        // can be compared against that name.
        ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                "('Empresa', 'NOMBRE', 'Transportes Ñandú S.A.')"));
        // Every report is written into this subfolder, so archivosDe(salida) can list exactly what
        // a write left behind.
        salida = carpeta.path() + QStringLiteral("/salida");
        ASSERT_TRUE(QDir().mkpath(salida));
        // A regular file: nothing can be written "inside" it, whoever runs the test.
        QFile bloqueo(salida + QStringLiteral("/no-es-carpeta"));
        ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    }
    // Closes the global connection so that the next test's conexion() opens a new one against that
    // test's own database.
    void TearDown() override { gDB().gCnn.closeQuietly(); }

    void ejecutar(const QString& sql) {
        // A failed statement is reported, but the test goes on. Its error text is empty on
        // success.
        const QString fallo = base->ejecutar(sql);
        EXPECT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    }
    // In parts: a statement is one argument of psql's command line, which has a limit.
    void cargar(const std::vector<FilaTipo>& filas) {
        // Rows go in slices of 500, each its own transaction. For example, 3000 rows become 6
        // scripts and 9 rows become one. hasta is capped at filas.size(), so the last slice may be
        // shorter.
        for (std::size_t desde = 0; desde < filas.size(); desde += 500) {
            const auto hasta =
                filas.begin() + static_cast<std::ptrdiff_t>(std::min(filas.size(), desde + 500));
            ejecutar(
                insertar(std::vector<FilaTipo>(filas.begin() + static_cast<std::ptrdiff_t>(desde), hasta)));
        }
    }

    // Reuses the global connection while it is open. Otherwise it reopens it as administrator
    // against this test's database, logging to DVERR.LOG in the temporary folder. Tests that call
    // it and ignore the result do so to leave the global connection open for the commands they run
    // next.
    ado::Connection& conexion() {
        auto& db = gDB();
        if (!db.gOpenFlag || db.gCnn.State() != ado::adStateOpen) {
            db.gCnn.closeQuietly();
            db.gEsAdmin = true;
            base->apuntar(db);
            db.gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
            db.OpenServerADODB(false, 3, QString(), false, false);
            EXPECT_TRUE(db.gOpenFlag);
        }
        return db.gCnn;
    }

    // A progress callback that never cancels. It receives the number of rows done so far.
    static bool seguir(long) { return true; }

    // "Reporte" with its preview shown, on which `guion` acts as the operator.
    void enLaVistaPrevia(const std::function<void(reportes::VistaPreviaListado&)>& guion) {
        // Records that a preview was shown. Otherwise a Reporte that never opened one would pass
        // silently.
        bool vista = false;
        dialogos.answerModal([&](QDialog& ventana) {
            // Any other modal dialog shown at this point fails the test and does not get the
            // script.
            auto* previa = dynamic_cast<reportes::VistaPreviaListado*>(&ventana);
            EXPECT_NE(previa, nullptr);
            if (!previa)
                return 0;
            vista = true;
            // The preview is shown and exposed before the script runs, so key clicks, focus and
            // painted images behave as they would for an operator.
            previa->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(previa));
            guion(*previa);
            return 0;
        });
        // Runs the command. The queued answer acts when the command opens its preview as a modal
        // dialog, and this call returns once that dialog is done.
        reportes::Reporte(nullptr);
        EXPECT_TRUE(vista);
    }

    // A fixed company name and timestamp, so the header text printed on each page can be checked
    // literally.
    const reportes::EncabezadoListado encabezado{QStringLiteral("Transportes Ñandú S.A."),
                                                 QDateTime(QDate(2024, 4, 23), QTime(9, 5))};
    testing_support::TempFolder carpeta;
    ScriptedDialogs dialogos;
    std::unique_ptr<ventana_testing::BaseDeVentana> base;
    QString salida;
};

} // namespace

// Codes compare as strings, and a blank sorts before a digit, which sorts before a letter. That
// gives "  99" before "0007" before "A  B". The batch sizes fall below, at, just above and far
// above the nine rows, and include exact divisors of nine.
TEST_P(Reportes, TheReaderGivesEveryRowOnceInCodeOrderWhateverTheBatch) {
    cargar(kTipos);
    const QStringList esperados{"   1", "   2", "   3", "   4", "   5", "  10", "  99", "0007", "A  B"};
    for (long tanda : {1L, 2L, 8L, 9L, 10L, 5000L}) {
        // The batch size is the reader's second argument. Tests that leave it out use the reader's
        // own default.
        const LectorTipos lector(conexion(), tanda);
        EXPECT_EQ(lector.Contar(), 9);
        QStringList leidos;
        EXPECT_TRUE(lector.Recorrer([&](const FilaTipo& fila) {
            leidos << fila.codigo;
            return true;
        }));
        EXPECT_EQ(leidos, esperados) << "batch " << tanda;

        QStringList desde;
        // A scan that starts at a code begins after that code, not at it: from "   5" the first
        // row is "  10". The callback returns false on its third row, which ends the scan, and
        // Recorrer then returns false.
        EXPECT_FALSE(lector.Recorrer(
            [&](const FilaTipo& fila) {
                desde << fila.codigo;
                return desde.size() < 3;
            },
            QStringLiteral("   5")));
        EXPECT_EQ(desde, (QStringList{"  10", "  99", "0007"})) << "batch " << tanda;
    }
}

// 40 numbered rows (11 to 50) plus the nine of kTipos make 49. At 45 rows a page that is 45 on
// page one and 4 on page two.
TEST_P(Reportes, ThePdfHoldsTheHeaderEveryRowThePageNumbersAndTheTotal) {
    // 45 rows fill an A4 page: 50 numbered rows and the nine above make two pages.
    std::vector<FilaTipo> filas = numeradas(50);
    // Codes "   1" to "  10" are dropped because kTipos already uses them.
    filas.erase(filas.begin(), filas.begin() + 10); // codes 11 to 50
    filas.insert(filas.end(), kTipos.begin(), kTipos.end());
    cargar(filas);
    const LectorTipos lector(conexion(), 7);
    const QString pdf = salida + QStringLiteral("/Tipos de Vehiculos.pdf");
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, lector.Contar(), seguir), Resultado::Completo);

    // pdftotext separates pages with form feeds, so splitting on '\f' gives one string per page.
    const QStringList paginas = textoDePdf(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Transportes Ñandú S.A."))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Tipos de Vehiculos"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("23/04/2024 09:05"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Código"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Descripción"))) << i;
        // Each page carries its number out of the total, so the page count must be known before
        // the first page is drawn.
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1 de 2").arg(i + 1))) << i;
    }
    // The record total is printed once, on the last page only.
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("Total de registros")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Total de registros: 49")));

    // In code order the first 45 rows are on page one, the other four on page two.
    std::sort(filas.begin(), filas.end(),
              [](const FilaTipo& a, const FilaTipo& b) { return a.codigo < b.codigo; });
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaTipo& tipo = filas[i];
        // The pattern must match a whole line: optional blanks, the code, then the description,
        // and nothing else. A row with an empty description must have its code alone on its line.
        QString patron = QStringLiteral("(?m)^\\s*") + palabras(tipo.codigo);
        if (!tipo.descripcion.isEmpty())
            patron += QStringLiteral("\\s+") + palabras(tipo.descripcion);
        patron += QStringLiteral("\\s*$");
        // After sorting, index 0 to 44 are the first page's rows. For example, sorted index 45 is
        // the 46th row and must be on page two.
        const int pagina = i < 45 ? 0 : 1;
        EXPECT_TRUE(QRegularExpression(patron).match(paginas[pagina]).hasMatch())
            << "\"" << tipo.codigo.toStdString() << "\" on page " << pagina + 1;
    }
    // Only the PDF and the blocking file are left, so no temporary file survives a completed
    // write.
    EXPECT_EQ(archivosDe(salida), "Tipos de Vehiculos.pdf|no-es-carpeta");
}

// What a stock tool says of a PDF: pdfinfo's report, with whatever it complained of.
struct InformePdf {
    // Standard output and standard error of pdfinfo. Warnings about a damaged file appear in the
    // second.
    QString salida;
    QString quejas;
};

// A non-zero exit fails the test, but whatever pdfinfo printed is still returned for the checks.
InformePdf pdfinfo(const QString& ruta) {
    QProcess proceso;
    proceso.start(QStringLiteral("pdfinfo"), {ruta});
    EXPECT_TRUE(proceso.waitForFinished(30000));
    EXPECT_EQ(proceso.exitCode(), 0);
    return {QString::fromUtf8(proceso.readAllStandardOutput()),
            QString::fromUtf8(proceso.readAllStandardError())};
}

// 99 numbered rows plus " 100" make 100 rows: 45, 45 and 10 over three pages. The backslash checks
// how the PDF's text strings escape a backslash.
TEST_P(Reportes, ThePdfIsWellFormedAndKeepsTheWindowsCodePage) {
    // 100 rows make three pages; a euro sign is in the code page, a Chinese letter is not.
    std::vector<FilaTipo> filas = numeradas(99);
    filas.push_back({QStringLiteral(" 100"), QStringLiteral("Carga (€ 50) \\ 漢 fin")});
    cargar(filas);
    const LectorTipos lector(conexion());
    const QString pdf = salida + QStringLiteral("/listado.pdf");
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, lector.Contar(), seguir), Resultado::Completo);

    const InformePdf informe = pdfinfo(pdf);
    EXPECT_TRUE(informe.quejas.isEmpty()) << informe.quejas.toStdString();
    // pdfinfo's report puts one field per line, so each pattern is anchored to a line of its own
    // with (?m).
    EXPECT_TRUE(informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+3$"))))
        << informe.salida.toStdString();
    EXPECT_TRUE(informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^PDF version:\\s+1.4$"))));
    EXPECT_TRUE(
        informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^Title:\\s+Tipos de Vehiculos$"))));
    const QString texto = textoDePdf(pdf);
    // The letter outside the code page comes out as "?", while the euro sign and the backslash are
    // kept.
    EXPECT_TRUE(texto.contains(QStringLiteral("Carga (€ 50) \\ ? fin"))) << texto.toStdString();

    // Every entry of the cross-reference table points at its object, as a reader that trusts
    // the table (and does not rebuild it) finds them.
    QFile archivo(pdf);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = archivo.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-1.4\n"));
    ASSERT_TRUE(bytes.endsWith("%%EOF\n"));
    // The trailer ends with "startxref", the table's byte offset on the next line, and "%%EOF".
    // inicio + 10 skips "startxref\n" to reach that offset.
    const qsizetype inicio = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(inicio, 0);
    const qsizetype tabla = bytes.mid(inicio + 10).split('\n').front().toLongLong();
    ASSERT_TRUE(bytes.mid(tabla).startsWith("xref\n0 "));
    const QList<QByteArray> lineas = bytes.mid(tabla).split('\n');
    // The table starts with "xref", then "0 N", where N counts all objects including the free
    // object 0. For this three-page file N must be 12.
    const int objetos = lineas[1].split(' ')[1].toInt();
    EXPECT_EQ(objetos, 6 + 2 * 3); // catalogue, page tree, two fonts, information; contents and page of each
    // Entry 0 is the head of the free list, with generation 65535.
    EXPECT_EQ(lineas[2], "0000000000 65535 f ");
    for (int objeto = 1; objeto < objetos; ++objeto) {
        const QByteArray& entrada = lineas[2 + objeto];
        // Each entry is a ten-digit offset, a blank, a five-digit generation, a blank, the letter
        // n and a blank. The 20th byte is the line end that split removed.
        ASSERT_EQ(entrada.size(), 19) << objeto; // 20 bytes with its line end
        ASSERT_TRUE(entrada.endsWith(" 00000 n ")) << objeto;
        // The first ten characters are the object's byte offset. The object found there must start
        // with its own number, so no entry is off by even one byte.
        EXPECT_TRUE(
            bytes.mid(entrada.left(10).toLongLong()).startsWith(QByteArray::number(objeto) + " 0 obj\n"))
            << "object " << objeto;
    }
    // The line right after the last entry must open the trailer, so the table holds exactly N
    // entries.
    EXPECT_TRUE(lineas[2 + objetos].startsWith("trailer"));
}

TEST_P(Reportes, AnEmptyTableListsOnePageWithATotalOfNothing) {
    // No rows are loaded, so the table is empty.
    const LectorTipos lector(conexion());
    const QString pdf = salida + QStringLiteral("/vacio.pdf");
    // With a count of 0, the listing is still one page holding its header and a total of zero.
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, 0, seguir), Resultado::Completo);
    const QString texto = textoDePdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 0")));
}

// The reader's batch of 4 splits the nine rows into 4, 4 and 1, so the writer must carry on across
// batches.
TEST_P(Reportes, TheWorkbookHoldsEveryRowWithItsCodeAsText) {
    cargar(kTipos);
    const LectorTipos lector(conexion(), 4);
    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    ASSERT_EQ(reportes::EscribirPlanilla(libro, lector, 9, seguir), Resultado::Completo);
    // Only the finished workbook is left, with no temporary file beside it.
    EXPECT_EQ(archivosDe(salida), "Tipos de Vehiculos.xlsx|no-es-carpeta");

    const QByteArray hoja = miembro(libro, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto leidas = celdas(hoja);
    // The header is row 1, and data starts in row 2 in code order. Row 8 is "  99", whose
    // description is null, so it has only an A cell.
    const std::vector<std::pair<QString, QString>> esperadas = {
        {"A1", "Código"},
        {"B1", "Descripción"},
        {"A2", "   1"},
        {"B2", "Automóvil"},
        {"A3", "   2"},
        {"B3", "Camión con acoplado"},
        {"A4", "   3"},
        {"B4", "Grúa"},
        {"A5", "   4"},
        {"B5", "Ómnibus"},
        {"A6", "   5"},
        {"B6", "Pick-up 4x4 ñandú"},
        {"A7", "  10"},
        {"B7", "Tractor <agrícola> & Cía"},
        {"A8", "  99"},
        {"A9", "0007"},
        {"B9", "Moto con cero"},
        {"A10", "A  B"},
        {"B10", "Código con blancos"},
    };
    for (const auto& [referencia, texto] : esperadas) {
        const auto celda = leidas.find(referencia);
        ASSERT_NE(celda, leidas.end()) << referencia.toStdString();
        EXPECT_EQ(celda->second.texto, texto) << referencia.toStdString();
        // Text, never a number: the code keeps its blanks and zeros when the sheet is opened.
        EXPECT_TRUE(celda->second.tipo == QStringLiteral("inlineStr") ||
                    celda->second.tipo == QStringLiteral("s") || celda->second.tipo == QStringLiteral("str"))
            << referencia.toStdString() << " is of type " << celda->second.tipo.toStdString();
    }
    // A null description produces no cell at all, rather than an empty string cell.
    EXPECT_EQ(leidas.count(QStringLiteral("B8")), 0u); // the null description
    // Nothing is written after the ninth data row.
    EXPECT_EQ(leidas.count(QStringLiteral("A11")), 0u);

    // The filter covers the header and exactly the nine data rows, A1 to B10.
    EXPECT_TRUE(hoja.contains(R"(<autoFilter ref="A1:B10"/>)")) << hoja.toStdString();
    // The pane is frozen below row 1, so the header stays in view while scrolling.
    EXPECT_TRUE(hoja.contains(R"(ySplit="1")") && hoja.contains(R"(topLeftCell="A2")") &&
                hoja.contains(R"(state="frozen")"));

    // The header's style has a bold font; every column is formatted as text (number format 49, "@").
    const QByteArray estilos = miembro(libro, QStringLiteral("xl/styles.xml"));
    QXmlStreamReader xml(estilos);
    std::vector<bool> negritas;
    std::vector<std::pair<int, int>> formatos; // fontId, numFmtId of each cell format
    // Tracks whether the reader is inside fonts or cellXfs. font and xf elements also appear
    // elsewhere in styles.xml (cellStyleXfs, dxfs), and counting those would shift the indices
    // that fontId and a cell's s attribute refer to.
    bool enFuentes = false, enFormatos = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"fonts")
            enFuentes = true;
        else if (xml.isEndElement() && xml.name() == u"fonts")
            enFuentes = false;
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            enFormatos = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            enFormatos = false;
        else if (enFuentes && xml.isStartElement() && xml.name() == u"font")
            negritas.push_back(false);
        else if (enFuentes && xml.isStartElement() && xml.name() == u"b")
            negritas.back() = true;
        else if (enFormatos && xml.isStartElement() && xml.name() == u"xf")
            formatos.emplace_back(xml.attributes().value(QStringLiteral("fontId")).toInt(),
                                  xml.attributes().value(QStringLiteral("numFmtId")).toInt());
    }
    // A cell's s attribute indexes cellXfs, and that entry's fontId indexes the fonts list. A cell
    // with no s attribute gives an empty string, which toUInt reads as 0, the first format. at()
    // throws if a reference or index is missing.
    const auto formato = [&](const QString& referencia) {
        return formatos.at(leidas.at(referencia).estilo.toUInt());
    };
    EXPECT_TRUE(negritas.at(static_cast<std::size_t>(formato(QStringLiteral("A1")).first)));
    EXPECT_FALSE(negritas.at(static_cast<std::size_t>(formato(QStringLiteral("A2")).first)));
    for (const char* referencia : {"A1", "B1", "A2", "B2", "A10"})
        EXPECT_EQ(formato(QString::fromLatin1(referencia)).second, 49) << referencia;
}

TEST_P(Reportes, AFailedOrCancelledWriteLeavesNoFile) {
    // 30 rows with batches of 7, so cancelling at 12 rows lands in the middle of the second batch.
    cargar(numeradas(30));
    const LectorTipos lector(conexion(), 7);
    const QString adentro = salida + QStringLiteral("/no-es-carpeta/Tipos de Vehiculos");
    for (const QString& extension : {QStringLiteral(".xlsx"), QStringLiteral(".pdf")}) {
        // The same two steps are run for both formats through one lambda, so the workbook and the
        // PDF are held to the same rules.
        const auto escribir = [&](const QString& destino, const reportes::Avance& avance) {
            return extension == QStringLiteral(".xlsx")
                       ? reportes::EscribirPlanilla(destino, lector, 30, avance)
                       : reportes::GuardarPdf(destino, lector, encabezado, 30, avance);
        };
        try {
            escribir(adentro + extension, seguir);
            ADD_FAILURE() << "no error writing under a file " << extension.toStdString();
        } catch (const platform::RuntimeError& error) {
            // Error 75 with a "No se pudo escribir el archivo" description is how both writers
            // report a path that cannot be written.
            EXPECT_EQ(error.Number, 75);
            EXPECT_TRUE(error.Description.startsWith(QStringLiteral("No se pudo escribir el archivo")))
                << error.Description.toStdString();
        }
        long vistas = 0;
        EXPECT_EQ(escribir(salida + QStringLiteral("/cancelado") + extension,
                           [&](long hechas) {
                               vistas = hechas;
                               return hechas < 12;
                           }),
                  Resultado::Cancelado);
        EXPECT_EQ(vistas, 12);
        // Neither the failed write nor the cancelled "cancelado" file leaves anything in the
        // folder.
        EXPECT_EQ(archivosDe(salida), "no-es-carpeta") << extension.toStdString();
    }
}

TEST_P(Reportes, TheBannerShowsOnALargeTableAndItsCancelStops) {
    // With only 10 rows no banner window is created, and progress is still accepted.
    reportes::ProgresoFilas pequena(QStringLiteral("Planilla"), QStringLiteral("Generando la planilla"), 10);
    EXPECT_EQ(pequena.cartel().ventana(), nullptr);
    EXPECT_TRUE(pequena.Avanzar(10));

    reportes::ProgresoFilas grande(QStringLiteral("Planilla"), QStringLiteral("Generando la planilla"), 5000);
    // 5000 rows are enough for a visible banner.
    ASSERT_NE(grande.cartel().ventana(), nullptr);
    EXPECT_TRUE(grande.cartel().ventana()->isVisible());
    EXPECT_TRUE(grande.Avanzar(256));
    // Clicking the banner's cancel button and then waiting lets the click be delivered. After
    // that, each later Avanzar call returns false, not just the first.
    QTest::mouseClick(grande.cartel().ventana()->CmdDisplayCancelar(), Qt::LeftButton);
    QTest::qWait(120);
    EXPECT_FALSE(grande.Avanzar(512));
    EXPECT_FALSE(grande.Avanzar(513));
}

// The desktop's opener and its table of associations, replaced by scripts in a folder put first
// in PATH: xdg-open notes what it was asked to open in `nota`; xdg-mime names the program for
// .xlsx files, or none when `programa` is empty.
namespace {
// Owner read, write and execute permissions let the scripts run when found through PATH.
void escritorioDePrueba(const QString& carpeta, const QString& nota, const QString& programa) {
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const auto guion = [&](const QString& nombre, const QString& texto) {
        QFile archivo(carpeta + u'/' + nombre);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(texto.toUtf8());
        archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The opener writes its first argument to a .tmp file and renames it into place. The note
    // therefore appears whole, and the polling loop never reads a half-written note.
    guion(QStringLiteral("xdg-open"),
          QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(nota));
    // Only the query for the default .xlsx program is answered. printf expands the \n added after
    // the program's name. With no program it prints nothing and still exits 0, so only the empty
    // output says that no program is set.
    guion(QStringLiteral("xdg-mime"),
          QStringLiteral("#!/bin/sh\n[ \"$1 $2 $3\" = \"query default "
                         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\" ] && "
                         "printf '%1'\nexit 0\n")
              .arg(programa.isEmpty() ? QString() : programa + QStringLiteral("\\n")));
}
} // namespace

TEST_P(Reportes, PlanillaAsksWhereWritesAndOpensTheWorkbook) {
    cargar(kTipos);
    conexion();
    // The scripts go into a folder of the test's own, prepended to PATH below, so they are found
    // before any installed xdg-open or xdg-mime.
    const QString abridor = carpeta.path() + QStringLiteral("/bin");
    const QString nota = carpeta.file(QStringLiteral("abierto.txt"));
    escritorioDePrueba(abridor, nota, QStringLiteral("libreoffice-calc.desktop"));
    const QByteArray camino = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(abridor) + ':' + camino);

    // The chosen name has no extension, and the command adds ".xlsx".
    dialogos.answerFile(salida + QStringLiteral("/Tipos de Vehiculos"));
    reportes::Planilla(nullptr);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().kind, ScriptedDialogs::Kind::SaveFile);
    // The save dialog is offered the default name "Tipos de Vehiculos.xlsx" and a filter for .xlsx
    // files only.
    EXPECT_TRUE(dialogos.last().folder.endsWith(QStringLiteral("Tipos de Vehiculos.xlsx")));
    EXPECT_EQ(dialogos.last().filter, QStringLiteral("Libro de Excel|*.xlsx"));
    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    EXPECT_TRUE(QFile::exists(libro));

    QElapsedTimer espera;
    espera.start();
    // The opener may be started without waiting for it. The note is polled every 50 ms for up to
    // 10 seconds, with event processing in between.
    while (!QFile::exists(nota) && espera.elapsed() < 10000)
        QTest::qWait(50);
    // PATH is restored before the note is read, so a failed assertion cannot leave the fake
    // scripts on PATH for later tests.
    qputenv("PATH", camino);
    QFile abierto(nota);
    ASSERT_TRUE(abierto.open(QIODevice::ReadOnly));
    // The opener was given a file URL that resolves back to the written workbook.
    EXPECT_EQ(QUrl(QString::fromUtf8(abierto.readAll())).toLocalFile(), libro);

    // Cancelling the dialog writes nothing.
    dialogos.answerFile(std::nullopt);
    reportes::Planilla(nullptr);
    // No answer is left queued, so the save dialog was shown and its cancellation consumed.
    EXPECT_EQ(dialogos.pending(), 0u);
}

TEST_P(Reportes, APlanillaTheDesktopCannotOpenSaysWhereItWasWritten) {
    cargar(kTipos);
    conexion();
    const QString abridor = carpeta.path() + QStringLiteral("/bin");
    const QString nota = carpeta.file(QStringLiteral("abierto.txt"));
    // With an empty program name, the desktop reports no application for .xlsx files.
    escritorioDePrueba(abridor, nota, QString());
    const QByteArray camino = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(abridor) + ':' + camino);

    dialogos.answerFile(salida + QStringLiteral("/Tipos de Vehiculos"));
    // The answer for the information box that replaces opening the file.
    dialogos.answerMessage(platform::answer::OK);
    reportes::Planilla(nullptr);
    qputenv("PATH", camino);

    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    EXPECT_TRUE(QFile::exists(libro));
    // Two dialogs were shown: the save dialog and the information box.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    const auto& aviso = dialogos.last();
    EXPECT_EQ(aviso.title, QStringLiteral("Planilla"));
    EXPECT_EQ(aviso.icon, platform::Icon::Information);
    EXPECT_EQ(aviso.buttons, platform::Buttons::OK);
    // The message gives the workbook's path in the platform's native separators.
    EXPECT_TRUE(aviso.text.contains(QDir::toNativeSeparators(libro))) << aviso.text.toStdString();
    EXPECT_TRUE(aviso.text.contains(QStringLiteral("no tiene un programa para abrir archivos .xlsx")))
        << aviso.text.toStdString();
    // Nothing was handed to an opener that has no program to start.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(nota));
}

TEST_P(Reportes, AFailedPlanillaShowsTheErrorDialogRetriesAndLeavesNoFile) {
    cargar(kTipos);
    conexion();
    // A path below the regular file, so every attempt fails with error 75.
    dialogos.answerFile(salida + QStringLiteral("/no-es-carpeta/Tipos de Vehiculos.xlsx"));
    // Retry makes the command try the write again, which fails again. The second box's Abort ends
    // the command.
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Abort);
    reportes::Planilla(nullptr);
    // The save dialog plus one error box for each of the two attempts.
    ASSERT_EQ(dialogos.shown().size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& caja = dialogos.shown()[i];
        EXPECT_EQ(caja.title, QStringLiteral("Atencion"));
        EXPECT_EQ(caja.buttons, platform::Buttons::AbortRetryIgnore);
        EXPECT_TRUE(caja.text.contains(QStringLiteral("Se produjo el error 75 en Planilla")))
            << caja.text.toStdString();
        EXPECT_TRUE(caja.text.contains(QStringLiteral("No se pudo escribir el archivo")))
            << caja.text.toStdString();
    }
    // Neither failed attempt leaves a file behind.
    EXPECT_EQ(archivosDe(salida), "no-es-carpeta");
}

TEST_P(Reportes, ThePreviewShowsEachPageAndSavesThePdf) {
    // 100 rows make 45, 45 and 10 rows, so three pages.
    cargar(numeradas(100));
    conexion();
    const QString pdf = salida + QStringLiteral("/listado.pdf");
    enLaVistaPrevia([&](reportes::VistaPreviaListado& previa) {
        auto* vista = &previa;
        EXPECT_EQ(vista->windowTitle(), QStringLiteral("Reporte - Tipos de Vehiculos"));
        EXPECT_EQ(vista->Filas(), 100);
        EXPECT_EQ(vista->Paginas(), 3);
        EXPECT_EQ(vista->PaginaActual(), 1);
        const QImage primera = vista->Imagen();
        EXPECT_FALSE(primera.isNull());
        // End jumps to the last page, and the page drawn there differs from the first page's
        // image.
        QTest::keyClick(vista, Qt::Key_End);
        EXPECT_EQ(vista->PaginaActual(), 3);
        EXPECT_NE(vista->Imagen(), primera);
        // PageUp from the last page goes back one page.
        QTest::keyClick(vista, Qt::Key_PageUp);
        EXPECT_EQ(vista->PaginaActual(), 2);

        dialogos.answerFile(pdf.chopped(4)); // the extension is added
        // Saving from the preview writes the same listing that is on screen.
        QTest::mouseClick(vista->botonGuardarPdf(), Qt::LeftButton);
    });
    // The queued file name was used, so the save dialog was shown once.
    EXPECT_EQ(dialogos.pending(), 0u);
    const QString texto = textoDePdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Transportes Ñandú S.A.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 3 de 3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Vehículo número 100")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 100")));
}

// The members of a workbook, as unzip lists them.
QStringList miembros(const QString& libro) {
    // unzip -Z1 lists only the member names, one per line.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), libro});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_P(Reportes, AWorkbookWrittenUnderASpanishLocaleHasNoDecimalComma) {
    cargar(kTipos);
    // The reader is built before the locale changes. Only the writing below happens under the
    // Spanish locale.
    const LectorTipos lector(conexion());
    // As the program's start-up does: the C library's locale from the environment.
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    const QByteArray entorno = qgetenv("LC_ALL");
    qputenv("LC_ALL", "es_ES.UTF-8");
    // An empty locale name makes the C library read it from LC_ALL. The call returns null when
    // that locale is not installed.
    const char* puesto = std::setlocale(LC_ALL, "");
    // Declared before the check, so the locale and LC_ALL are restored however the test ends,
    // including by FAIL or GTEST_SKIP.
    struct Restaurar {
        std::string locale;
        QByteArray entorno;
        ~Restaurar() {
            // qgetenv returns a null array for an unset variable, so a variable that was unset
            // before is unset again, not set to an empty value.
            entorno.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", entorno);
            std::setlocale(LC_ALL, locale.c_str());
        }
    } restaurar{anterior, entorno};
    if (!puesto) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "the es_ES.UTF-8 locale is not installed";
        GTEST_SKIP() << "the es_ES.UTF-8 locale is not installed";
    }

    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    ASSERT_EQ(reportes::EscribirPlanilla(libro, lector, 9, seguir), Resultado::Completo);
    // Matches an attribute value that is a number with a decimal comma, for example ="10,7". Every
    // member is checked, not only the sheet.
    const QRegularExpression coma(QStringLiteral(R"(="[-0-9]*,[0-9]+")"));
    const QStringList partes = miembros(libro);
    ASSERT_TRUE(partes.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    for (const QString& parte : partes) {
        const QString xml = QString::fromUtf8(miembro(libro, parte));
        const auto hallada = coma.match(xml);
        EXPECT_FALSE(hallada.hasMatch()) << parte.toStdString() << ": " << hallada.captured().toStdString();
    }
    // The column width is written with a decimal point.
    EXPECT_TRUE(miembro(libro, QStringLiteral("xl/worksheets/sheet1.xml")).contains(R"(width="10.7109375")"));
    // The rest of the program still formats as the desktop says.
    char numero[16];
    // Formatting here still uses the comma. This shows the Spanish locale really was in effect
    // while the workbook was written.
    std::snprintf(numero, sizeof numero, "%.1f", 1.5);
    EXPECT_STREQ(numero, "1,5");
}

TEST_P(Reportes, ATextThatLooksLikeAnEscapeIsKeptInTheWorkbook) {
    // Descriptions that spreadsheet readers would take for _xHHHH_ character escapes if written
    // unchanged.
    cargar({{"   1", "_x0041_ y _x00e9_x0042_"}, {"   2", "_x41_ _X0041_ __x0041_"}});
    const LectorTipos lector(conexion());
    const QString libro = salida + QStringLiteral("/escapes.xlsx");
    ASSERT_EQ(reportes::EscribirPlanilla(libro, lector, 2, seguir), Resultado::Completo);
    const QByteArray hoja = miembro(libro, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Excel reads _xHHHH_ as the character of that code and _x005F_ as the underscore.
    EXPECT_TRUE(hoja.contains("<t>_x005F_x0041_ y _x005F_x00e9_x005F_x0042_</t>")) << hoja.toStdString();
    // "_x41_" has only two digits and "_X0041_" an uppercase X, so neither is an escape and both
    // stay as they are. In "__x0041_" only the second underscore starts a sequence.
    EXPECT_TRUE(hoja.contains("<t>_x41_ _X0041_ __x005F_x0041_</t>")) << hoja.toStdString();
}

TEST_P(Reportes, TheWorkbookFollowsTheUmaskAndAReplacedFileKeepsItsMode) {
    cargar(kTipos);
    const LectorTipos lector(conexion());
    const QString libro = salida + QStringLiteral("/modo.xlsx");
    struct Caso {
        mode_t mascara;
        std::optional<mode_t> anterior; // the mode of the file replaced
        mode_t esperado;
    };
    // A new file gets 0666 minus the umask: 022 gives 0644, 002 gives 0664 and 027 gives 0640. A
    // replaced file keeps its old mode whatever the umask, so 0664 survives umask 077.
    const Caso casos[] = {
        {022, std::nullopt, 0644}, {002, std::nullopt, 0664}, {027, std::nullopt, 0640},
        {077, 0664, 0664},         {022, 0600, 0600},
    };
    // Records the process's umask so it can be put back after the cases.
    const mode_t original = ::umask(022);
    for (const Caso& caso : casos) {
        QFile::remove(libro);
        // The old file's mode is set exactly with chmod, after a zero umask for its creation.
        if (caso.anterior) {
            ::umask(0);
            QFile viejo(libro);
            ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
            viejo.close();
            ASSERT_EQ(::chmod(QFile::encodeName(libro).constData(), *caso.anterior), 0);
        }
        ::umask(caso.mascara);
        ASSERT_EQ(reportes::EscribirPlanilla(libro, lector, 9, seguir), Resultado::Completo);
        struct stat datos {};
        ASSERT_EQ(::stat(QFile::encodeName(libro).constData(), &datos), 0);
        // Masking st_mode with 07777 keeps only the permission, set-id and sticky bits, dropping
        // the file type.
        EXPECT_EQ(datos.st_mode & 07777, caso.esperado)
            << std::oct << "umask " << caso.mascara << ", mode " << (datos.st_mode & 07777);
    }
    ::umask(original);
}

TEST_P(Reportes, ACancelledWorkbookLeavesNoFileOpenOrWritten) {
    // 300 rows in batches of 50, so cancelling at 120 rows lands inside the third batch.
    cargar(numeradas(300));
    const LectorTipos lector(conexion(), 50);
    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    {
        // An existing workbook with known contents. A cancelled write must leave it exactly as it
        // was.
        QFile viejo(libro);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("el libro de ayer");
    }
    struct Caso {
        const char* cuando;
        std::function<bool(long, int)> seguir; // rows done, times called with every row done
    };
    // The second case lets the first full-count call through and cancels on the second. The case
    // name ties that second call to the archive's compression.
    const Caso casos[] = {
        {"while the rows are written", [](long hechas, int) { return hechas < 120; }},
        {"while the archive is compressed", [](long, int completas) { return completas < 2; }},
    };
    for (const Caso& caso : casos) {
        const auto antes = archivosAbiertos(salida);
        int completas = 0;
        EXPECT_EQ(reportes::EscribirPlanilla(libro, lector, 300,
                                             [&](long hechas) {
                                                 // Counts the calls made with all 300 rows done.
                                                 completas += hechas == 300;
                                                 return caso.seguir(hechas, completas);
                                             }),
                  Resultado::Cancelado)
            << caso.cuando;
        // No new descriptor is left open in the folder, and no temporary file removed while still
        // open.
        EXPECT_EQ(nuevosAbiertos(antes, archivosAbiertos(salida)), "") << caso.cuando;
        // No temporary file is left next to the old workbook.
        EXPECT_EQ(archivosDe(salida), "Tipos de Vehiculos.xlsx|no-es-carpeta") << caso.cuando;
        EXPECT_EQ(contenidoDe(libro), "el libro de ayer") << caso.cuando;
    }
}

TEST_P(Reportes, AFullDiskKeepsTheOldWorkbookAndSaysSo) {
    // 3000 rows are enough that the workbook cannot be written into the space each case leaves.
    cargar(numeradas(3000));
    conexion();
    const QString carpetaChica = carpeta.path() + QStringLiteral("/chica");
    // A 4096 KiB file system of its own, mounted over a folder inside the test's temporary folder.
    DiscoPequeno disco(carpetaChica, 4096);
    DISCO_PEQUENO_O_SALTAR(disco);
    // Confirms that all rows are in the table before any write on the small disk.
    ASSERT_EQ(LectorTipos(conexion()).Contar(), 3000);
    const QString libro = carpetaChica + QStringLiteral("/Tipos de Vehiculos.xlsx");
    {
        QFile viejo(libro);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("el libro de ayer");
    }

    // The disk fills (another program, another workstation) while the rows are written; or, with
    // the rows all on disk, too little is left for compressing them into the archive.
    const std::tuple<const char*, std::function<bool(long, int)>, qint64> momentos[] = {
        {"while the rows are written", [](long hechas, int) { return hechas == 1000; }, 0},
        {"before the archive is compressed", [](long, int completas) { return completas == 1; }, 64 * 1024},
    };
    for (const auto& [cuando, llenarAhora, dejar] : momentos) {
        const LectorTipos lector(conexion(), 500);
        const auto antes = archivosAbiertos(carpetaChica);
        int completas = 0;
        try {
            // The callback always returns true after filling. The write must therefore fail on its
            // own, not be cancelled.
            reportes::EscribirPlanilla(libro, lector, 3000, [&](long hechas) {
                completas += hechas == 3000;
                if (llenarAhora(hechas, completas))
                    disco.llenar(dejar);
                return true;
            });
            ADD_FAILURE() << "a workbook written on a full disk passed for complete " << cuando;
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number, 75);
            // A disk that fills during the write is reported as a full disk.
            EXPECT_TRUE(error.Description.contains(QStringLiteral("el disco está lleno")))
                << cuando << ": " << error.Description.toStdString();
        }
        EXPECT_EQ(contenidoDe(libro), "el libro de ayer") << cuando;
        // Only the old workbook and the filler are left. The partial new workbook was removed.
        EXPECT_EQ(archivosDe(carpetaChica), "Tipos de Vehiculos.xlsx|relleno") << cuando;
        EXPECT_EQ(nuevosAbiertos(antes, archivosAbiertos(carpetaChica)), "") << cuando;
        // Removing the filler frees the disk before the next case fills it again.
        ASSERT_TRUE(QFile::remove(carpetaChica + QStringLiteral("/relleno"))) << cuando;
    }

    // Too little room from the start: the operator is told in the suite's error dialog.
    disco.llenar(800 * 1024);
    dialogos.answerFile(libro);
    dialogos.answerMessage(platform::answer::Abort);
    reportes::Planilla(nullptr);
    // The save dialog plus one error box, answered with Abort.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    const auto& caja = dialogos.shown()[1];
    EXPECT_TRUE(caja.text.contains(QStringLiteral("Se produjo el error 75 en Planilla")))
        << caja.text.toStdString();
    // When the room is short from the start, the wording is "no hay espacio suficiente en el
    // disco" rather than "el disco está lleno".
    EXPECT_TRUE(caja.text.contains(QStringLiteral("no hay espacio suficiente en el disco")))
        << caja.text.toStdString();
    // The old workbook survives the failed command too.
    EXPECT_EQ(contenidoDe(libro), "el libro de ayer");
    EXPECT_EQ(archivosDe(carpetaChica), "Tipos de Vehiculos.xlsx|relleno");
}

TEST_P(Reportes, AFullWidthDescriptionStaysInsideThePage) {
    // Fifty capital W letters, a description wider than the space left for its column.
    const QString anchas(50, u'W');
    cargar({{"   1", anchas}, {"   2", QStringLiteral("Corta")}});
    const LectorTipos lector(conexion());
    const QString pdf = salida + QStringLiteral("/anchas.pdf");
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, 2, seguir), Resultado::Completo);

    QProcess pdftotext;
    // pdftotext's -bbox option writes each word with its bounding box in points, as XHTML.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString cajas = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // A4 is 595.28 points wide; the right margin is 15 mm.
    const double limite = 595.28 - 15 / 25.4 * 72;
    const QRegularExpression palabra(
        QStringLiteral(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re"));
    bool vista = false;
    for (auto hallada = palabra.globalMatch(cajas); hallada.hasNext();) {
        const auto p = hallada.next();
        EXPECT_LE(p.captured(2).toDouble(), limite + 0.5) << p.captured(3).toStdString();
        // Checks that the wide description was actually drawn, at least its first ten letters, so
        // the margin check did not pass on a row that is missing.
        vista = vista || p.captured(3).startsWith(QStringLiteral("WWWWWWWWWW"));
    }
    EXPECT_TRUE(vista) << cajas.toStdString();

    // The preview draws the same page: nothing of the row right of the margin.
    reportes::VistaPreviaListado vista2(lector, encabezado);
    ASSERT_TRUE(vista2.Preparar());
    const QImage& imagen = vista2.Imagen();
    // The margin converted to pixels at 96 per inch, as the check assumes the preview's image
    // uses: 552.76 * 96 / 72 ≈ 737, plus 2 gives column 739.
    const int margen = static_cast<int>(limite * 96 / 72) + 2;
    for (int y = 0; y < imagen.height(); ++y) {
        for (int x = margen; x < imagen.width(); ++x) {
            // A grey level above 200 counts as paper. Any darker pixel right of the margin is ink
            // from the wide row.
            ASSERT_GT(qGray(imagen.pixel(x, y)), 200) << "ink at " << x << "," << y;
        }
    }
}

TEST_P(Reportes, ThePdfPagesAreCompressed) {
    cargar(numeradas(2000));
    const LectorTipos lector(conexion());
    const QString pdf = salida + QStringLiteral("/comprimido.pdf");
    // 2000 rows give 45 pages.
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, 2000, seguir), Resultado::Completo);
    const QByteArray bytes = contenidoDe(pdf);
    EXPECT_TRUE(bytes.contains("/Filter /FlateDecode"));
    // About 100 bytes a row as plain text.
    EXPECT_LT(bytes.size(), 70000);
    EXPECT_TRUE(textoDePdf(pdf).contains(QStringLiteral("Vehículo número 2000")));
}

// The widget an operator's key goes to: the one with the focus in the preview.
QWidget* conElFoco(QWidget* vista) {
    // The focus widget of the application, or else the preview's last focused child, or else the
    // preview itself. A key click always has a target.
    QWidget* foco = QApplication::focusWidget();
    return foco ? foco : (vista->focusWidget() ? vista->focusWidget() : vista);
}

TEST_P(Reportes, ThePreviewsPageKeysTurnPagesWhereverTheFocusIs) {
    // 200 rows at 45 a page make five pages.
    cargar(numeradas(200)); // five pages
    conexion();
    enLaVistaPrevia([&](reportes::VistaPreviaListado& previa) {
        auto* vista = &previa;
        // The window must be active for the application to report a focus widget.
        vista->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(vista));
        EXPECT_EQ(vista->Paginas(), 5);
        // The steps start on page 1 and end back on page 1 with Home. The second round after the
        // click therefore starts from the same page as the first.
        const std::pair<Qt::Key, long> pasos[] = {{Qt::Key_PageDown, 2},
                                                  {Qt::Key_PageDown, 3},
                                                  {Qt::Key_PageUp, 2},
                                                  {Qt::Key_End, 5},
                                                  {Qt::Key_Home, 1}};
        for (const auto& [tecla, pagina] : pasos) {
            QTest::keyClick(conElFoco(vista), tecla);
            EXPECT_EQ(vista->PaginaActual(), pagina)
                << "key " << tecla << " with the focus on " << conElFoco(vista)->metaObject()->className();
        }
        // After a click on the page.
        QWidget* hoja = vista->findChild<QWidget*>(QStringLiteral("hoja"));
        // A click on the page can move the focus to it. The same keys must still turn pages from
        // there.
        QTest::mouseClick(hoja, Qt::LeftButton);
        for (const auto& [tecla, pagina] : pasos) {
            QTest::keyClick(conElFoco(vista), tecla);
            EXPECT_EQ(vista->PaginaActual(), pagina) << "key " << tecla << " after a click, focus on "
                                                     << conElFoco(vista)->metaObject()->className();
        }
    });
}

TEST_P(Reportes, TheBannerOfGuardarPdfStandsOverThePreview) {
    cargar(numeradas(2100));
    // Confirms the 2100 rows were loaded before the preview is opened.
    ASSERT_EQ(LectorTipos(conexion()).Contar(), 2100);
    const QString pdf = salida + QStringLiteral("/listado.pdf");
    bool cartelVisto = false;
    enLaVistaPrevia([&](reportes::VistaPreviaListado& previa) {
        auto* vista = &previa;
        dialogos.answerFile(pdf);
        // Looked at while the listing is written (the banner lets window events run).
        QTimer mirar;
        // A zero-interval timer fires every time the event loop runs, which happens while the
        // banner lets window events through during the write.
        QObject::connect(&mirar, &QTimer::timeout, vista, [&, vista] {
            // Every window, those that stand over another included.
            for (QWidget* ventanaSuelta : QApplication::topLevelWidgets()) {
                auto* cartel = qobject_cast<display::Lbf_CtrlDisplay*>(ventanaSuelta);
                // A visible banner that is a top-level window but not owned by the preview could
                // be hidden behind it.
                if (cartel && cartel->isVisible() && cartel->parentWidget() != vista)
                    ADD_FAILURE() << "the banner is a window of its own, behind the preview: "
                                  << cartel->windowTitle().toStdString();
            }
            const auto carteles = vista->findChildren<display::Lbf_CtrlDisplay*>();
            for (auto* cartel : carteles) {
                // A banner counts only if it is a child of the preview that is a visible window of
                // its own, so it stands over the preview.
                cartelVisto = cartelVisto || (cartel->isVisible() && cartel->isWindow());
            }
        });
        mirar.start(0);
        QTest::mouseClick(vista->botonGuardarPdf(), Qt::LeftButton);
        mirar.stop();
    });
    EXPECT_TRUE(cartelVisto);
    // Allows one non-digit between 2 and 100, so the total may be printed with a thousands
    // separator.
    EXPECT_TRUE(textoDePdf(pdf).contains(QRegularExpression(QStringLiteral("Total de registros: 2\\D?100"))));
}

// "Imprimir..." on a workstation without printers: the print dialog offers a PDF file in the
// documents folder; the file chosen there is written whole (the extension added), and a
// cancelled print dialog writes nothing.
TEST_P(Reportes, ImprimirWithoutAPrinterWritesThePdfChosenInThePrintDialog) {
    // The check depends on the workstation: with any printer installed, the print dialog would not
    // default to a PDF file.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this workstation has printers: the PDF fallback does not apply";
    // 70 rows make two pages: 45 and 25.
    cargar(numeradas(70));
    conexion();
    const QString impreso = salida + QStringLiteral("/impreso");
    int dialogosDeImpresion = 0;
    long paginas = 0;
    const auto imprimir = [&](reportes::VistaPreviaListado& vista, int respuesta) {
        // Queues an answer for the print dialog that the next click on Imprimir opens. respuesta
        // is captured by value so each call's choice is kept.
        dialogos.answerModal([&, respuesta](QDialog& ventana) {
            auto* impresion = dynamic_cast<QPrintDialog*>(&ventana);
            EXPECT_NE(impresion, nullptr);
            if (!impresion)
                return 0;
            ++dialogosDeImpresion;
            EXPECT_EQ(impresion->windowTitle(), QStringLiteral("Imprimir - Tipos de Vehiculos"));
            QPrinter* impresora = impresion->printer();
            EXPECT_EQ(impresora->outputFormat(), QPrinter::PdfFormat);
            // Without printers, the dialog's printer is preset to PDF output in the documents
            // folder, under the listing's name.
            EXPECT_EQ(impresora->outputFileName(),
                      reportes::CarpetaDocumentos() + QStringLiteral("Tipos de Vehiculos.pdf"));
            // Set without an extension. The test expects ".pdf" to be added when the file is
            // written.
            impresora->setOutputFileName(impreso); // what the operator types in the dialog
            return respuesta;
        });
        QTest::mouseClick(vista.botonImprimir(), Qt::LeftButton);
    };
    dialogos.answerModal([&](QDialog& ventana) {
        auto* vista = dynamic_cast<reportes::VistaPreviaListado*>(&ventana);
        EXPECT_NE(vista, nullptr);
        if (!vista)
            return 0;
        paginas = vista->Paginas();
        // A rejected print dialog must leave the output folder as it was.
        imprimir(*vista, QDialog::Rejected);
        EXPECT_EQ(archivosDe(salida), "no-es-carpeta") << "a cancelled print writes nothing";
        imprimir(*vista, QDialog::Accepted);
        return 0;
    });
    reportes::Reporte(nullptr);
    EXPECT_EQ(dialogosDeImpresion, 2);
    EXPECT_EQ(dialogos.pending(), 0u);
    // Three dialogs: the preview and the two print dialogs. No error box was shown.
    EXPECT_EQ(dialogos.shown().size(), 3u) << "the preview and the two print dialogs, no error";
    EXPECT_EQ(archivosDe(salida), "impreso.pdf|no-es-carpeta");
    const QString texto = textoDePdf(impreso + QStringLiteral(".pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Transportes Ñandú S.A.")));
    EXPECT_GE(paginas, 2);
    // The page count seen in the preview matches the total printed on the last page of the file.
    EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %1").arg(paginas))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Vehículo número 70")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 70")));
}

// One instance of every test for each base in basesDeVentana. Each instance is named by the base's
// parameter string.
INSTANTIATE_TEST_SUITE_P(Bases, Reportes, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
