/*
 * Shared helpers for checking files, opening documents with the desktop, the suite's date
 * patterns, a pattern-driven date writer and reading text as a boolean. Each function stands
 * alone, and none keeps state between calls.
 */
#include "servicios.h"

#include "commonlib/equipo.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/text_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace services {

bool ExisteArchivo(const QString& Ruta) {
    bool abierto = false;
    // tryStep swallows any failure inside, so abierto stays false when resolving or opening
    // raises.
    platform::tryStep([&] {
        const QString ruta = platform::resolveCaseBlind(QString(Ruta).remove(u'"'));
        if (ruta.isEmpty() || QFileInfo(ruta).isDir())
            return;
        QFile archivo(ruta);
        // Opening is the test; the file is closed right away.
        abierto = archivo.open(QIODevice::ReadOnly);
        archivo.close();
    });
    return abierto;
}

void AbrirDocumento(const QString& Texto, const platform::Value& Mostrar) {
    QString texto = Texto;
    // A path with spaces is wrapped in quotes unless it already carries some.
    if (texto.contains(u' ') && !texto.contains(u'"'))
        texto = u'"' + texto + u'"';
    // Mostrar true passes 6 as the last argument, otherwise 0.
    commonlib::Equipo().AbrirConShell(0, QString(), texto, QString(), QString(), Mostrar.toBoolean() ? 6 : 0);
}

QString FormatoFechaHora() {
    return QStringLiteral("dd/mm/yy hh:mm");
}
QString FormatoFecha() {
    return QStringLiteral("dd/mm/yy");
}
QString FormatoHora() {
    return QStringLiteral("hh:mm");
}

QString FormatearFecha(const QDateTime& momento, const QString& patron) {
    const QDate dia = momento.date();
    const QTime hora = momento.time();
    auto dosCifras = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString texto;
    bool trasHora = false; // the last field written was the hour: "mm" then means minutes
    // Each pass takes a run of one letter, case-blind. "dd/mm/yy hh:mm" on 7 March 2024 09:05
    // gives "07/03/24 09:05"; the second "mm" is minutes because hh set trasHora and the colon
    // kept it.
    for (qsizetype i = 0; i < patron.size();) {
        const QChar letra = patron.at(i).toLower();
        qsizetype largo = 1;
        while (i + largo < patron.size() && patron.at(i + largo).toLower() == letra)
            ++largo;
        // Runs longer than a field allows, such as "ddd" or "yyy", fall to the last branch and are
        // copied as written.
        if (letra == u'd' && largo <= 2) {
            texto += largo == 2 ? dosCifras(dia.day()) : QString::number(dia.day());
            trasHora = false;
        } else if (letra == u'm' && largo <= 2) {
            const int n = trasHora ? hora.minute() : dia.month();
            texto += largo == 2 ? dosCifras(n) : QString::number(n);
            trasHora = false;
        } else if (letra == u'n' && largo <= 2) {
            texto += largo == 2 ? dosCifras(hora.minute()) : QString::number(hora.minute());
            trasHora = false;
        } else if (letra == u'y' && (largo == 2 || largo == 4)) {
            // yyyy pads to four digits, while yy keeps the last two, so 2024 gives "24".
            texto += largo == 4 ? QStringLiteral("%1").arg(dia.year(), 4, 10, QLatin1Char('0'))
                                : dosCifras(dia.year() % 100);
            trasHora = false;
        } else if (letra == u'h' && largo <= 2) {
            texto += largo == 2 ? dosCifras(hora.hour()) : QString::number(hora.hour());
            trasHora = true;
        } else if (letra == u's' && largo <= 2) {
            texto += largo == 2 ? dosCifras(hora.second()) : QString::number(hora.second());
            trasHora = false;
        } else {
            // Separators keep the hour in force (the colon of "hh:mm").
            texto += patron.mid(i, largo);
        }
        i += largo;
    }
    return texto;
}

bool TextoABooleano(QString& Texto, const platform::Value& Modo) {
    if (Texto.isEmpty())
        Texto = QStringLiteral("0");
    // Callers pass Modo true; the same list of false words serves any mode.
    static_cast<void>(Modo);
    static const QStringList falsos{QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                    QStringLiteral("NO"), QStringLiteral("N")};
    // The comparison is on the upper-cased text without trimming, so " no" counts as true.
    return !falsos.contains(Texto.toUpper());
}

} // namespace services
