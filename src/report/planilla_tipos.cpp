#include "planilla_tipos.h"

#include "errores_archivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <locale.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace reportes {

namespace {

// The largest number of rows of a worksheet, the header included.
constexpr long kFilasHoja = 1048576;

// What a workbook takes on disk while it is written, per row: the rows' XML is kept in a
// temporary file, copied once more into the sheet's part when the workbook is closed, and then
// compressed into the archive: about 370 MB for 1,000,000 rows of usual descriptions, so 400
// bytes a row leaves room to spare.
constexpr qint64 kBytesPorFila = 400;
constexpr qint64 kBytesFijos = 1 << 20;

// The parts every workbook written here holds.
const char* const kPartesDelLibro[] = {
    "[Content_Types].xml",        "_rels/.rels",         "docProps/app.xml",
    "docProps/core.xml",          "xl/workbook.xml",     "xl/styles.xml",
    "xl/_rels/workbook.xml.rels", "xl/theme/theme1.xml", "xl/worksheets/sheet1.xml",
};
// The sheet, whose rows are most of the workbook.
constexpr const char* kHoja = "xl/worksheets/sheet1.xml";

// libxlsxwriter formats its numbers (column widths, margins) with the C library, which follows
// the numeric locale Qt takes from the environment: under a Spanish desktop it would write
// "10,71", which Excel rejects. While alive, this thread formats with the "C" numeric locale;
// nothing else of the program sees the change. It stands over the workbook's setting up and its
// close, where such numbers are formatted; the rows are text cells whose row numbers are
// integers, which no locale changes, and the operator's banner runs among them.
class LocaleNumericoC {
public:
    LocaleNumericoC()
        : propio_(newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(static_cast<locale_t>(nullptr))))) {
        anterior_ = propio_ ? uselocale(propio_) : static_cast<locale_t>(nullptr);
    }
    ~LocaleNumericoC() {
        if (propio_) {
            uselocale(anterior_);
            freelocale(propio_);
        }
    }
    LocaleNumericoC(const LocaleNumericoC&) = delete;
    LocaleNumericoC& operator=(const LocaleNumericoC&) = delete;

private:
    locale_t propio_;
    locale_t anterior_ = nullptr;
};

// The workbook's own release: the library keeps each sheet's rows in a temporary file (already
// removed from its folder) that only a completed close lets go of; a cancelled or failed
// workbook closes them here, or they stay open until the program ends.
struct LiberarLibro {
    void operator()(lxw_workbook* libro) const {
        lxw_worksheet* hoja = nullptr;
        STAILQ_FOREACH(hoja, libro->worksheets, list_pointers) {
            if (hoja->optimize_tmpfile) {
                std::fclose(hoja->optimize_tmpfile);
                hoja->optimize_tmpfile = nullptr;
            }
        }
        lxw_workbook_free(libro);
    }
};
using Libro = std::unique_ptr<lxw_workbook, LiberarLibro>;

// The reason of a failed system call, in the operator's language.
QString motivoDeSistema(int numero) {
    switch (numero) {
    case ENOSPC:
        return QStringLiteral("el disco está lleno");
    case EDQUOT:
        return QStringLiteral("se agotó el espacio en disco permitido al usuario");
    case EFBIG:
        return QStringLiteral("el archivo supera el tamaño que admite el disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para escribir en esa carpeta");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    default:
        return QString::fromLocal8Bit(std::strerror(numero));
    }
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
}

// Free space in the folder the workbook and its temporary files go to; -1 when unknown.
qint64 espacioLibre(const QString& carpeta) {
    const QStorageInfo disco(carpeta);
    return disco.isValid() ? disco.bytesAvailable() : -1;
}

// The error of a workbook the library could not finish. The library's own texts ("Zip generic
// error ZIP_ERRNO", "Unknown error") tell the operator nothing: a full disk is named as such.
platform::RuntimeError errorDelLibro(const QString& ruta, const QString& carpeta, const QString& detalle) {
    const qint64 libre = espacioLibre(carpeta);
    if (libre >= 0 && libre < kBytesFijos)
        return errorDeArchivo(
            ruta, QStringLiteral("el disco está lleno (carpeta %1)").arg(QDir::toNativeSeparators(carpeta)));
    return errorDeArchivo(ruta, detalle);
}

void comprobar(lxw_error resultado, const QString& ruta, const QString& carpeta) {
    if (resultado == LXW_NO_ERROR)
        return;
    if (resultado == LXW_ERROR_CREATING_XLSX_FILE || resultado == LXW_ERROR_CREATING_TMPFILE ||
        resultado == LXW_ERROR_ZIP_FILE_OPERATION || resultado == LXW_ERROR_ZIP_FILE_ADD ||
        resultado == LXW_ERROR_ZIP_CLOSE || resultado == LXW_ERROR_ZIP_PARAMETER_ERROR ||
        resultado == LXW_ERROR_ZIP_BAD_ZIP_FILE || resultado == LXW_ERROR_ZIP_INTERNAL_ERROR)
        throw errorDelLibro(ruta, carpeta, QStringLiteral("no se pudo completar el libro en el disco"));
    throw errorDeArchivo(ruta, QString::fromUtf8(lxw_strerror(resultado)));
}

// Excel reads "_xHHHH_" in a text as the character of that code: such a text is kept as it is
// by escaping its underscore ("_x005F_").
bool pareceEscape(QStringView texto, qsizetype i) {
    if (i + 6 >= texto.size() || texto[i + 1] != u'x' || texto[i + 6] != u'_')
        return false;
    for (qsizetype j = i + 2; j < i + 6; ++j) {
        const char16_t c = texto[j].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString conEscapes(const QString& texto) {
    QString escapado;
    escapado.reserve(texto.size() + 12);
    qsizetype copiado = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u'_' && pareceEscape(texto, i)) {
            escapado += QStringView(texto).sliced(copiado, i - copiado);
            escapado += QLatin1String("_x005F");
            copiado = i;
        }
    }
    escapado += QStringView(texto).sliced(copiado);
    return escapado;
}

// A cell's text in UTF-8 for the library, in `utf8` (kept from one cell to the next, so the rows
// allocate nothing), escaped where it looks like an escape.
const char* textoDeCelda(const QString& texto, std::string& utf8) {
    // Qt's encoder writes straight into the kept buffer (at most three bytes a UTF-16 unit).
    static thread_local QStringEncoder codificador(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    utf8.resize(static_cast<std::size_t>(texto.size()) * 3 + 1);
    char* fin = codificador.appendToBuffer(utf8.data(), texto);
    utf8.resize(static_cast<std::size_t>(fin - utf8.data()));
    if (utf8.find("_x") != std::string::npos) {
        const QByteArray escapado = conEscapes(texto).toUtf8();
        utf8.assign(escapado.constData(), static_cast<std::size_t>(escapado.size()));
    }
    return utf8.c_str();
}

void escribirTexto(lxw_worksheet* hoja, long fila, int columna, const QString& texto, lxw_format* formato,
                   const QString& ruta, const QString& carpeta, std::string& utf8) {
    comprobar(worksheet_write_string(hoja, static_cast<lxw_row_t>(fila), static_cast<lxw_col_t>(columna),
                                     textoDeCelda(texto, utf8), formato),
              ruta, carpeta);
}

// Closes the workbook (the library compresses every part into the archive) in a child process,
// so that the banner stays responsive and Cancelar stops the compression at once: the child is
// ended and what it wrote is removed by the caller. `esperando` is called about ten times a
// second; false stops. The answer is the library's, or nothing when cancelled.
std::optional<lxw_error> cerrarLibro(lxw_workbook* libro, const std::function<bool()>& esperando) {
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        return std::optional<lxw_error>(LXW_ERROR_CREATING_TMPFILE);
    const pid_t hijo = fork();
    if (hijo < 0) {
        ::close(tubo[0]);
        ::close(tubo[1]);
        return std::optional<lxw_error>(LXW_ERROR_CREATING_TMPFILE);
    }
    if (hijo == 0) {
        // Only the library runs here, then the process ends without running the program's exit.
        ::close(tubo[0]);
        const LocaleNumericoC numerosC;
        const lxw_error resultado = workbook_close(libro);
        [[maybe_unused]] const auto escritos = ::write(tubo[1], &resultado, sizeof resultado);
        _exit(0);
    }
    ::close(tubo[1]);
    std::optional<lxw_error> resultado;
    bool seguir = true;
    for (;;) {
        if (!esperando()) {
            seguir = false;
            ::kill(hijo, SIGKILL);
            break;
        }
        pollfd espera{tubo[0], POLLIN, 0};
        const int listo = ::poll(&espera, 1, 100);
        if (listo < 0 && errno != EINTR)
            break;
        if (listo > 0) {
            lxw_error leido{};
            if (::read(tubo[0], &leido, sizeof leido) == static_cast<ssize_t>(sizeof leido))
                resultado = leido;
            break; // an answer, or the child ended without one
        }
    }
    ::close(tubo[0]);
    int estado = 0;
    while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    if (!seguir)
        return std::nullopt;
    return resultado ? resultado : std::optional<lxw_error>(LXW_ERROR_ZIP_INTERNAL_ERROR);
}

// Reads the finished archive back through a zip reader: every part present, every member whole
// (its size and checksum as recorded) and every XML part complete. The sheet, most of the
// archive, is judged by its size instead: it holds at least the rows the library kept in its
// temporary file (`filasDeLaHoja` bytes), and a copy of them that hit a full disk is shorter.
// A workbook the library could not write completely fails here rather than replacing the good
// one. Gives what is wrong, or an empty text.
QString defectoDelLibro(const QByteArray& archivo, qint64 filasDeLaHoja) {
    unzFile zip = unzOpen64(archivo.constData());
    if (!zip)
        return QStringLiteral("el libro escrito no es un archivo zip válido");
    const std::unique_ptr<void, int (*)(unzFile)> cerrar(zip, unzClose);
    QStringList faltan;
    for (const char* parte : kPartesDelLibro)
        faltan << QString::fromLatin1(parte);
    std::vector<char> bloque(1 << 16);
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char nombre[256];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK)
            return QStringLiteral("el índice del libro está dañado");
        const QString parte = QString::fromUtf8(nombre);
        if (parte == QLatin1String(kHoja)) {
            if (info.uncompressed_size <= static_cast<ZPOS64_T>(filasDeLaHoja) || info.compressed_size == 0)
                return QStringLiteral("la hoja del libro quedó incompleta");
            faltan.removeAll(parte);
            continue;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return QStringLiteral("la parte %1 del libro está dañada").arg(parte);
        ZPOS64_T leidos = 0;
        char ultimo = 0;
        int n = 0;
        while ((n = unzReadCurrentFile(zip, bloque.data(), static_cast<unsigned>(bloque.size()))) > 0) {
            leidos += static_cast<ZPOS64_T>(n);
            for (int i = n - 1; i >= 0; --i) {
                if (!std::isspace(static_cast<unsigned char>(bloque[static_cast<std::size_t>(i)]))) {
                    ultimo = bloque[static_cast<std::size_t>(i)];
                    break;
                }
            }
        }
        const int cierre = unzCloseCurrentFile(zip);
        const bool esXml = parte.endsWith(QLatin1String(".xml")) || parte.endsWith(QLatin1String(".rels"));
        if (n < 0 || cierre != UNZ_OK || leidos != info.uncompressed_size || (esXml && ultimo != '>'))
            return QStringLiteral("la parte %1 del libro quedó incompleta").arg(parte);
        faltan.removeAll(parte);
    }
    if (!faltan.isEmpty())
        return QStringLiteral("al libro le falta la parte %1").arg(faltan.front());
    return {};
}

// The mode a new file gets in this process: what the user's umask leaves of read and write for all.
mode_t modoDeArchivoNuevo() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return 0666 & ~mascara;
}

} // namespace

Resultado EscribirPlanilla(const QString& ruta, const LectorTipos& lector, long total, const Avance& avance) {
    const QFileInfo destino(ruta);
    if (!destino.dir().exists())
        throw errorDeArchivo(ruta, QStringLiteral("la carpeta no existe"));
    if (total >= kFilasHoja)
        throw errorDeArchivo(
            ruta, QStringLiteral("la tabla tiene más filas de las que admite una hoja de cálculo"));
    const QString carpeta = destino.absolutePath();

    // The library's temporary files go beside the workbook, not in the system's temporary folder
    // (often small): whatever the workbook needs is asked of the disk it goes to, before starting.
    const qint64 necesario = kBytesFijos + kBytesPorFila * std::max(0L, total);
    const qint64 libre = espacioLibre(carpeta);
    if (libre >= 0 && libre < necesario)
        throw errorDeArchivo(
            ruta, QStringLiteral("no hay espacio suficiente en el disco: hacen falta unos %1 "
                                 "libres en %2 y quedan %3")
                      .arg(megabytes(necesario), QDir::toNativeSeparators(carpeta), megabytes(libre)));

    // The temporary name reserves the file in the destination folder, so the final rename stays
    // on one file system.
    QTemporaryFile temporal(
        destino.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.tmp").arg(destino.completeBaseName())));
    if (!temporal.open())
        throw errorDeArchivo(ruta, temporal.errorString());
    const QString rutaTemporal = temporal.fileName();
    temporal.close();
    const QByteArray nombreTemporal = QFile::encodeName(rutaTemporal);
    QByteArray carpetaTemporal = QFile::encodeName(carpeta);

    std::optional<LocaleNumericoC> numerosC;
    numerosC.emplace();
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_TRUE;
    opciones.use_zip64 = LXW_TRUE;
    opciones.tmpdir = carpetaTemporal.data();
    Libro libro(workbook_new_opt(nombreTemporal.constData(), &opciones));
    if (!libro)
        throw errorDelLibro(ruta, carpeta, QStringLiteral("no se pudo crear el libro"));

    lxw_format* texto = workbook_add_format(libro.get());
    format_set_num_format_index(texto, 49); // the built-in text format, "@"
    lxw_format* encabezado = workbook_add_format(libro.get());
    format_set_num_format_index(encabezado, 49);
    format_set_bold(encabezado);
    format_set_bottom(encabezado, LXW_BORDER_THIN);

    lxw_worksheet* hoja = workbook_add_worksheet(libro.get(), "Tipos de Vehiculos");
    if (!hoja)
        throw errorDelLibro(ruta, carpeta, QStringLiteral("no se pudo crear la hoja"));
    comprobar(worksheet_set_column(hoja, 0, 0, 10, texto), ruta, carpeta);
    comprobar(worksheet_set_column(hoja, 1, 1, 55, texto), ruta, carpeta);
    worksheet_freeze_panes(hoja, 1, 0);
    std::string utf8;
    escribirTexto(hoja, 0, 0, QStringLiteral("Código"), encabezado, ruta, carpeta, utf8);
    escribirTexto(hoja, 0, 1, QStringLiteral("Descripción"), encabezado, ruta, carpeta, utf8);
    numerosC.reset();

    long fila = 0;
    const bool completo = lector.Recorrer([&](const FilaTipo& tipo) {
        ++fila;
        if (fila >= kFilasHoja)
            throw errorDeArchivo(
                ruta, QStringLiteral("la tabla tiene más filas de las que admite una hoja de cálculo"));
        escribirTexto(hoja, fila, 0, tipo.codigo, texto, ruta, carpeta, utf8);
        if (!tipo.descripcion.isEmpty())
            escribirTexto(hoja, fila, 1, tipo.descripcion, texto, ruta, carpeta, utf8);
        return avance(fila);
    });
    if (!completo)
        return Resultado::Cancelado; // the temporary files go with `libro` and `temporal`
    comprobar(worksheet_autofilter(hoja, 0, 0, static_cast<lxw_row_t>(fila), 1), ruta, carpeta);

    // What the rows take in the library's temporary file, every one of them on disk.
    struct stat filasEscritas {};
    if (std::fflush(hoja->optimize_tmpfile) != 0 || std::ferror(hoja->optimize_tmpfile) ||
        ::fstat(fileno(hoja->optimize_tmpfile), &filasEscritas) != 0)
        throw errorDeArchivo(ruta, motivoDeSistema(errno));

    const std::optional<lxw_error> cierre = cerrarLibro(libro.get(), [&] { return avance(fila); });
    if (!cierre)
        return Resultado::Cancelado;
    comprobar(*cierre, ruta, carpeta);
    const QString defecto = defectoDelLibro(nombreTemporal, filasEscritas.st_size);
    if (!defecto.isEmpty())
        throw errorDelLibro(ruta, carpeta, defecto);
    libro.reset();

    // A workbook replacing another keeps its mode; a new one gets what the user's umask gives,
    // as any other file the user saves.
    struct stat anterior {};
    const QByteArray nombreFinal = QFile::encodeName(destino.absoluteFilePath());
    const mode_t modo =
        ::stat(nombreFinal.constData(), &anterior) == 0 ? (anterior.st_mode & 07777) : modoDeArchivoNuevo();
    if (::chmod(nombreTemporal.constData(), modo) != 0)
        throw errorDeArchivo(ruta, motivoDeSistema(errno));

    // Renaming over an existing file replaces it in one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(rutaTemporal.toStdWString()),
                            std::filesystem::path(destino.absoluteFilePath().toStdWString()), error);
    if (error)
        throw errorDeArchivo(ruta, motivoDeSistema(error.value()));
    temporal.setAutoRemove(false);
    return Resultado::Completo;
}

} // namespace reportes
