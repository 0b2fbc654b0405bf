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

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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

QString insertar(const std::vector<FilaTipo>& filas) {
    QString sql;
    for (const FilaTipo& fila : filas) {
        sql += QStringLiteral("INSERT INTO BRELKATO VALUES ('%1', %2);")
                   .arg(fila.codigo, fila.descripcion.isEmpty() ? QStringLiteral("NULL")
                                                                : u'\'' + fila.descripcion + u'\'');
    }
    return sql;
}

// Rows "   1" ... numbered descriptions, for listings longer than a page.
std::vector<FilaTipo> numeradas(int cantidad) {
    std::vector<FilaTipo> filas;
    for (int i = 1; i <= cantidad; ++i)
        filas.push_back({QStringLiteral("%1").arg(i, 4), QStringLiteral("Vehículo número %1").arg(i)});
    return filas;
}

// The text of a PDF as pdftotext gives it, pages separated by form feeds.
QString textoDePdf(const QString& ruta) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A pattern for a text whose words the PDF's text may space otherwise.
QString palabras(const QString& texto) {
    QStringList partes;
    for (const QString& parte : texto.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(parte);
    return partes.join(QStringLiteral("\\s+"));
}

// One member of the workbook's zip file.
QByteArray miembro(const QString& libro, const QString& nombre) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), libro, nombre});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << nombre.toStdString();
    return unzip.readAllStandardOutput();
}

struct Celda {
    QString tipo;   // the cell's t attribute
    QString estilo; // its s attribute
    QString texto;
};

// The cells of a sheet by reference ("A2"), with their inline or literal text.
std::map<QString, Celda> celdas(const QByteArray& hoja) {
    std::map<QString, Celda> resultado;
    QXmlStreamReader xml(hoja);
    QString actual;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            actual = xml.attributes().value(QStringLiteral("r")).toString();
            resultado[actual] = {xml.attributes().value(QStringLiteral("t")).toString(),
                                 xml.attributes().value(QStringLiteral("s")).toString(),
                                 {}};
        } else if (xml.isStartElement() && (xml.name() == u"t" || xml.name() == u"v")) {
            resultado[actual].texto += xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return resultado;
}

// The files of a folder, hidden ones included, in binary order and joined by "|".
std::string archivosDe(const QString& carpeta) {
    QStringList nombres = QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    std::sort(nombres.begin(), nombres.end());
    return nombres.join(u'|').toStdString();
}

// One test body, two databases: the embedded file and a PostgreSQL server.
class Reportes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        BRELKATO_BASE_DE_VENTANA(std::string(GetParam()));
        base = ventana_testing::nuevaBase(GetParam());
        const QString fallo = base->crear(carpeta);
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                "('Empresa', 'NOMBRE', 'Transportes Ñandú S.A.')"));
        salida = carpeta.path() + QStringLiteral("/salida");
        ASSERT_TRUE(QDir().mkpath(salida));
        // A regular file: nothing can be written "inside" it, whoever runs the test.
        QFile bloqueo(salida + QStringLiteral("/no-es-carpeta"));
        ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    }
    void TearDown() override { gDB().gCnn.closeQuietly(); }

    void ejecutar(const QString& sql) {
        const QString fallo = base->ejecutar(sql);
        EXPECT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    }
    void cargar(const std::vector<FilaTipo>& filas) { ejecutar(insertar(filas)); }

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

    static bool seguir(long) { return true; }

    const reportes::EncabezadoListado encabezado{QStringLiteral("Transportes Ñandú S.A."),
                                                 QDateTime(QDate(2024, 4, 23), QTime(9, 5))};
    testing_support::TempFolder carpeta;
    ScriptedDialogs dialogos;
    std::unique_ptr<ventana_testing::BaseDeVentana> base;
    QString salida;
};

} // namespace

TEST_P(Reportes, TheReaderGivesEveryRowOnceInCodeOrderWhateverTheBatch) {
    cargar(kTipos);
    const QStringList esperados{"   1", "   2", "   3", "   4", "   5", "  10", "  99", "0007", "A  B"};
    for (long tanda : {1L, 2L, 8L, 9L, 10L, 5000L}) {
        const LectorTipos lector(conexion(), tanda);
        EXPECT_EQ(lector.Contar(), 9);
        QStringList leidos;
        EXPECT_TRUE(lector.Recorrer([&](const FilaTipo& fila) {
            leidos << fila.codigo;
            return true;
        }));
        EXPECT_EQ(leidos, esperados) << "batch " << tanda;

        QStringList desde;
        EXPECT_FALSE(lector.Recorrer(
            [&](const FilaTipo& fila) {
                desde << fila.codigo;
                return desde.size() < 3;
            },
            QStringLiteral("   5")));
        EXPECT_EQ(desde, (QStringList{"  10", "  99", "0007"})) << "batch " << tanda;
    }
}

TEST_P(Reportes, ThePdfHoldsTheHeaderEveryRowThePageNumbersAndTheTotal) {
    // 45 rows fill an A4 page: 50 numbered rows and the nine above make two pages.
    std::vector<FilaTipo> filas = numeradas(50);
    filas.erase(filas.begin(), filas.begin() + 10); // codes 11 to 50
    filas.insert(filas.end(), kTipos.begin(), kTipos.end());
    cargar(filas);
    const LectorTipos lector(conexion(), 7);
    const QString pdf = salida + QStringLiteral("/Tipos de Vehiculos.pdf");
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, lector.Contar(), seguir), Resultado::Completo);

    const QStringList paginas = textoDePdf(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(paginas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Transportes Ñandú S.A."))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Tipos de Vehiculos"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("23/04/2024 09:05"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Código"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Descripción"))) << i;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1 de 2").arg(i + 1))) << i;
    }
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("Total de registros")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Total de registros: 49")));

    // In code order the first 45 rows are on page one, the other four on page two.
    std::sort(filas.begin(), filas.end(),
              [](const FilaTipo& a, const FilaTipo& b) { return a.codigo < b.codigo; });
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const FilaTipo& tipo = filas[i];
        QString patron = QStringLiteral("(?m)^\\s*") + palabras(tipo.codigo);
        if (!tipo.descripcion.isEmpty())
            patron += QStringLiteral("\\s+") + palabras(tipo.descripcion);
        patron += QStringLiteral("\\s*$");
        const int pagina = i < 45 ? 0 : 1;
        EXPECT_TRUE(QRegularExpression(patron).match(paginas[pagina]).hasMatch())
            << "\"" << tipo.codigo.toStdString() << "\" on page " << pagina + 1;
    }
    EXPECT_EQ(archivosDe(salida), "Tipos de Vehiculos.pdf|no-es-carpeta");
}

// What a stock tool says of a PDF: pdfinfo's report, with whatever it complained of.
struct InformePdf {
    QString salida;
    QString quejas;
};

InformePdf pdfinfo(const QString& ruta) {
    QProcess proceso;
    proceso.start(QStringLiteral("pdfinfo"), {ruta});
    EXPECT_TRUE(proceso.waitForFinished(30000));
    EXPECT_EQ(proceso.exitCode(), 0);
    return {QString::fromUtf8(proceso.readAllStandardOutput()),
            QString::fromUtf8(proceso.readAllStandardError())};
}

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
    EXPECT_TRUE(informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+3$"))))
        << informe.salida.toStdString();
    EXPECT_TRUE(informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^PDF version:\\s+1.4$"))));
    EXPECT_TRUE(
        informe.salida.contains(QRegularExpression(QStringLiteral("(?m)^Title:\\s+Tipos de Vehiculos$"))));
    const QString texto = textoDePdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Carga (€ 50) \\ ? fin"))) << texto.toStdString();

    // Every entry of the cross-reference table points at its object, as a reader that trusts
    // the table (and does not rebuild it) finds them.
    QFile archivo(pdf);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = archivo.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-1.4\n"));
    ASSERT_TRUE(bytes.endsWith("%%EOF\n"));
    const qsizetype inicio = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(inicio, 0);
    const qsizetype tabla = bytes.mid(inicio + 10).split('\n').front().toLongLong();
    ASSERT_TRUE(bytes.mid(tabla).startsWith("xref\n0 "));
    const QList<QByteArray> lineas = bytes.mid(tabla).split('\n');
    const int objetos = lineas[1].split(' ')[1].toInt();
    EXPECT_EQ(objetos, 6 + 2 * 3); // catalogue, page tree, two fonts, information; contents and page of each
    EXPECT_EQ(lineas[2], "0000000000 65535 f ");
    for (int objeto = 1; objeto < objetos; ++objeto) {
        const QByteArray& entrada = lineas[2 + objeto];
        ASSERT_EQ(entrada.size(), 19) << objeto; // 20 bytes with its line end
        ASSERT_TRUE(entrada.endsWith(" 00000 n ")) << objeto;
        EXPECT_TRUE(
            bytes.mid(entrada.left(10).toLongLong()).startsWith(QByteArray::number(objeto) + " 0 obj\n"))
            << "object " << objeto;
    }
    EXPECT_TRUE(lineas[2 + objetos].startsWith("trailer"));
}

TEST_P(Reportes, AnEmptyTableListsOnePageWithATotalOfNothing) {
    const LectorTipos lector(conexion());
    const QString pdf = salida + QStringLiteral("/vacio.pdf");
    ASSERT_EQ(reportes::GuardarPdf(pdf, lector, encabezado, 0, seguir), Resultado::Completo);
    const QString texto = textoDePdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 0")));
}

TEST_P(Reportes, TheWorkbookHoldsEveryRowWithItsCodeAsText) {
    cargar(kTipos);
    const LectorTipos lector(conexion(), 4);
    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    ASSERT_EQ(reportes::EscribirPlanilla(libro, lector, 9, seguir), Resultado::Completo);
    EXPECT_EQ(archivosDe(salida), "Tipos de Vehiculos.xlsx|no-es-carpeta");

    const QByteArray hoja = miembro(libro, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto leidas = celdas(hoja);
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
    EXPECT_EQ(leidas.count(QStringLiteral("B8")), 0u); // the null description
    EXPECT_EQ(leidas.count(QStringLiteral("A11")), 0u);

    EXPECT_TRUE(hoja.contains(R"(<autoFilter ref="A1:B10"/>)")) << hoja.toStdString();
    EXPECT_TRUE(hoja.contains(R"(ySplit="1")") && hoja.contains(R"(topLeftCell="A2")") &&
                hoja.contains(R"(state="frozen")"));

    // The header's style has a bold font; every column is formatted as text (number format 49, "@").
    const QByteArray estilos = miembro(libro, QStringLiteral("xl/styles.xml"));
    QXmlStreamReader xml(estilos);
    std::vector<bool> negritas;
    std::vector<std::pair<int, int>> formatos; // fontId, numFmtId of each cell format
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
    const auto formato = [&](const QString& referencia) {
        return formatos.at(leidas.at(referencia).estilo.toUInt());
    };
    EXPECT_TRUE(negritas.at(static_cast<std::size_t>(formato(QStringLiteral("A1")).first)));
    EXPECT_FALSE(negritas.at(static_cast<std::size_t>(formato(QStringLiteral("A2")).first)));
    for (const char* referencia : {"A1", "B1", "A2", "B2", "A10"})
        EXPECT_EQ(formato(QString::fromLatin1(referencia)).second, 49) << referencia;
}

TEST_P(Reportes, AFailedOrCancelledWriteLeavesNoFile) {
    cargar(numeradas(30));
    const LectorTipos lector(conexion(), 7);
    const QString adentro = salida + QStringLiteral("/no-es-carpeta/Tipos de Vehiculos");
    for (const QString& extension : {QStringLiteral(".xlsx"), QStringLiteral(".pdf")}) {
        const auto escribir = [&](const QString& destino, const reportes::Avance& avance) {
            return extension == QStringLiteral(".xlsx")
                       ? reportes::EscribirPlanilla(destino, lector, 30, avance)
                       : reportes::GuardarPdf(destino, lector, encabezado, 30, avance);
        };
        try {
            escribir(adentro + extension, seguir);
            ADD_FAILURE() << "no error writing under a file " << extension.toStdString();
        } catch (const platform::RuntimeError& error) {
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
        EXPECT_EQ(archivosDe(salida), "no-es-carpeta") << extension.toStdString();
    }
}

TEST_P(Reportes, TheBannerShowsOnALargeTableAndItsCancelStops) {
    reportes::ProgresoFilas pequena(QStringLiteral("Planilla"), QStringLiteral("Generando la planilla"), 10);
    EXPECT_EQ(pequena.cartel().ventana(), nullptr);
    EXPECT_TRUE(pequena.Avanzar(10));

    reportes::ProgresoFilas grande(QStringLiteral("Planilla"), QStringLiteral("Generando la planilla"), 5000);
    ASSERT_NE(grande.cartel().ventana(), nullptr);
    EXPECT_TRUE(grande.cartel().ventana()->isVisible());
    EXPECT_TRUE(grande.Avanzar(256));
    QTest::mouseClick(grande.cartel().ventana()->CmdDisplayCancelar(), Qt::LeftButton);
    QTest::qWait(120);
    EXPECT_FALSE(grande.Avanzar(512));
    EXPECT_FALSE(grande.Avanzar(513));
}

TEST_P(Reportes, PlanillaAsksWhereWritesAndOpensTheWorkbook) {
    cargar(kTipos);
    conexion();
    // The desktop's opener, replaced by a script that notes what it was asked to open.
    const QString abridor = carpeta.path() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(abridor));
    const QString nota = carpeta.file(QStringLiteral("abierto.txt"));
    {
        QFile guion(abridor + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
        guion.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                        .arg(nota)
                        .toUtf8());
        guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray camino = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(abridor) + ':' + camino);

    dialogos.answerFile(salida + QStringLiteral("/Tipos de Vehiculos"));
    reportes::Planilla(nullptr);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.last().kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_TRUE(dialogos.last().folder.endsWith(QStringLiteral("Tipos de Vehiculos.xlsx")));
    EXPECT_EQ(dialogos.last().filter, QStringLiteral("Libro de Excel|*.xlsx"));
    const QString libro = salida + QStringLiteral("/Tipos de Vehiculos.xlsx");
    EXPECT_TRUE(QFile::exists(libro));

    QElapsedTimer espera;
    espera.start();
    while (!QFile::exists(nota) && espera.elapsed() < 10000)
        QTest::qWait(50);
    qputenv("PATH", camino);
    QFile abierto(nota);
    ASSERT_TRUE(abierto.open(QIODevice::ReadOnly));
    EXPECT_EQ(QUrl(QString::fromUtf8(abierto.readAll())).toLocalFile(), libro);

    // Cancelling the dialog writes nothing.
    dialogos.answerFile(std::nullopt);
    reportes::Planilla(nullptr);
    EXPECT_EQ(dialogos.pending(), 0u);
}

TEST_P(Reportes, AFailedPlanillaShowsTheErrorDialogRetriesAndLeavesNoFile) {
    cargar(kTipos);
    conexion();
    dialogos.answerFile(salida + QStringLiteral("/no-es-carpeta/Tipos de Vehiculos.xlsx"));
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Abort);
    reportes::Planilla(nullptr);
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
    EXPECT_EQ(archivosDe(salida), "no-es-carpeta");
}

TEST_P(Reportes, ThePreviewShowsEachPageAndSavesThePdf) {
    cargar(numeradas(100));
    conexion();
    const QString pdf = salida + QStringLiteral("/listado.pdf");
    bool visto = false;
    dialogos.answerModal([&](QDialog& ventana) {
        auto* vista = dynamic_cast<reportes::VistaPreviaListado*>(&ventana);
        EXPECT_NE(vista, nullptr);
        if (!vista)
            return 0;
        visto = true;
        vista->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(vista));
        EXPECT_EQ(vista->windowTitle(), QStringLiteral("Reporte - Tipos de Vehiculos"));
        EXPECT_EQ(vista->Filas(), 100);
        EXPECT_EQ(vista->Paginas(), 3);
        EXPECT_EQ(vista->PaginaActual(), 1);
        const QImage primera = vista->Imagen();
        EXPECT_FALSE(primera.isNull());
        QTest::keyClick(vista, Qt::Key_End);
        EXPECT_EQ(vista->PaginaActual(), 3);
        EXPECT_NE(vista->Imagen(), primera);
        QTest::keyClick(vista, Qt::Key_PageUp);
        EXPECT_EQ(vista->PaginaActual(), 2);

        dialogos.answerFile(pdf.chopped(4)); // the extension is added
        QTest::mouseClick(vista->botonGuardarPdf(), Qt::LeftButton);
        return 0;
    });
    reportes::Reporte(nullptr);
    EXPECT_TRUE(visto);
    EXPECT_EQ(dialogos.pending(), 0u);
    const QString texto = textoDePdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Transportes Ñandú S.A.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 3 de 3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Vehículo número 100")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 100")));
}

// "Imprimir..." on a workstation without printers: the print dialog offers a PDF file in the
// documents folder; the file chosen there is written whole (the extension added), and a
// cancelled print dialog writes nothing.
TEST_P(Reportes, ImprimirWithoutAPrinterWritesThePdfChosenInThePrintDialog) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this workstation has printers: the PDF fallback does not apply";
    cargar(numeradas(70));
    conexion();
    const QString impreso = salida + QStringLiteral("/impreso");
    int dialogosDeImpresion = 0;
    long paginas = 0;
    const auto imprimir = [&](reportes::VistaPreviaListado& vista, int respuesta) {
        dialogos.answerModal([&, respuesta](QDialog& ventana) {
            auto* impresion = dynamic_cast<QPrintDialog*>(&ventana);
            EXPECT_NE(impresion, nullptr);
            if (!impresion)
                return 0;
            ++dialogosDeImpresion;
            EXPECT_EQ(impresion->windowTitle(), QStringLiteral("Imprimir - Tipos de Vehiculos"));
            QPrinter* impresora = impresion->printer();
            EXPECT_EQ(impresora->outputFormat(), QPrinter::PdfFormat);
            EXPECT_EQ(impresora->outputFileName(),
                      reportes::CarpetaDocumentos() + QStringLiteral("Tipos de Vehiculos.pdf"));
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
        imprimir(*vista, QDialog::Rejected);
        EXPECT_EQ(archivosDe(salida), "no-es-carpeta") << "a cancelled print writes nothing";
        imprimir(*vista, QDialog::Accepted);
        return 0;
    });
    reportes::Reporte(nullptr);
    EXPECT_EQ(dialogosDeImpresion, 2);
    EXPECT_EQ(dialogos.pending(), 0u);
    EXPECT_EQ(dialogos.shown().size(), 3u) << "the preview and the two print dialogs, no error";
    EXPECT_EQ(archivosDe(salida), "impreso.pdf|no-es-carpeta");
    const QString texto = textoDePdf(impreso + QStringLiteral(".pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Transportes Ñandú S.A.")));
    EXPECT_GE(paginas, 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("Página %1 de %1").arg(paginas))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Vehículo número 70")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 70")));
}

INSTANTIATE_TEST_SUITE_P(Bases, Reportes, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
