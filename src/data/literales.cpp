// SQL literal formatting, field-type classifiers and object-name helpers of DB_Dll.
#include "db_dll.h"

#include "platform/text_rules.h"

#include <cstdint>

namespace data {

using platform::Value;

namespace {

bool typeIn(const Value& tipo, std::initializer_list<int> codes) {
    if (tipo.isNull() || tipo.isEmpty() || !tipo.isNumeric())
        return false;
    double code = 0;
    try {
        code = tipo.toDouble();
    } catch (const platform::RuntimeError&) {
        return false;
    }
    for (const int candidate : codes) {
        if (code == candidate)
            return true;
    }
    return false;
}

// An amount with up to four decimals as SQL text: every digit kept, a decimal point, no group
// separators, no trailing zeros after the point.
QString textoMoneda(platform::Currency cantidad) {
    const bool negativo = cantidad.tenThousandths < 0;
    const std::uint64_t magnitud = negativo ? 0 - static_cast<std::uint64_t>(cantidad.tenThousandths)
                                            : static_cast<std::uint64_t>(cantidad.tenThousandths);
    QString texto = (negativo ? QStringLiteral("-") : QString()) + QString::number(magnitud / 10000);
    const auto fraccion = static_cast<unsigned>(magnitud % 10000);
    if (fraccion != 0) {
        QString decimales = QStringLiteral("%1").arg(fraccion, 4, 10, QChar(u'0'));
        while (decimales.endsWith(u'0'))
            decimales.chop(1);
        texto += u'.' + decimales;
    }
    return texto;
}

// The amount a value holds, with four decimals: a currency or an integer as it is, anything else
// read from its text.
platform::Currency cantidadDe(const commonlib::Utilidades& utilidades, const Value& valor) {
    switch (valor.kind()) {
    case Value::Kind::Currency:
        return valor.toCurrency();
    case Value::Kind::Integer:
    case Value::Kind::Long:
        return platform::Currency{static_cast<std::int64_t>(valor.toLong()) * 10000};
    default:
        return utilidades.TextoANumero(valor.toText());
    }
}

} // namespace

bool DB_Dll::adodate(const Value& Qtype) const {
    return typeIn(Qtype, {7, 133, 134, 135, 137, 64});
}
bool DB_Dll::ADOText(const Value& Qtype) const {
    return typeIn(Qtype, {8, 129, 130, 200, 201, 202, 203});
}
bool DB_Dll::ADONumeric(const Value& Qtype) const {
    return typeIn(Qtype, {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131});
}
bool DB_Dll::ADOCurrency(const Value& Qtype) const {
    return typeIn(Qtype, {6});
}
bool DB_Dll::ADOBoolean(const Value& Qtype) const {
    return typeIn(Qtype, {11});
}
QString DB_Dll::ADOComilla(const Value& Qtype) const {
    return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

Value DB_Dll::SQLValue(const Value& Valor, const QString& Tipo) const {
    QString prefijo;
    QString sufijo;
    const bool numero = platform::equalsNoCase(Tipo, QStringLiteral("@"));
    QString literal;
    if (numero) {
        // Written from the amount's own digits: the regional text of a number keeps only fifteen
        // significant digits and would drop the last decimals of a large amount. The decimal
        // separator is a point whatever the regional settings.
        const Value valor = Valor.isNull() ? Value::fromLong(0) : Valor;
        literal = textoMoneda(cantidadDe(utilidades(), valor));
    } else {
        if (Tipo == QStringLiteral("'")) {
            prefijo = QStringLiteral("'");
            sufijo = QStringLiteral("'");
        }
        if (Valor.isNull()) {
            literal = QStringLiteral("NULL");
            prefijo.clear();
            sufijo.clear();
        } else {
            literal = Valor.toText();
        }
    }
    return Value(QString(prefijo + literal + sufijo));
}

Value DB_Dll::SQLValue2(const Value& Valor, const QString& Tipo) const {
    return SQLValue(Valor, Tipo);
}

QString DB_Dll::stSTF(QString& rsName, bool rnPart) const {
    const qsizetype puntos = rsName.count(u'.');
    if (puntos == 0)
        return rsName;
    if (puntos == 1) {
        const qsizetype punto = rsName.indexOf(u'.');
        return rnPart ? rsName.mid(punto + 1) : rsName.left(punto);
    }
    return StripOwner(rsName);
}

QString DB_Dll::AddBrackets(const QString& rObjName) const {
    if (!rObjName.startsWith(u'[') && rObjName.contains(u' '))
        return u'[' + rObjName + u']';
    return rObjName;
}

QString DB_Dll::StripConnect(const QString& rsTblName) const {
    const qsizetype flecha = rsTblName.indexOf(QStringLiteral("->"));
    if (flecha < 0)
        return rsTblName;
    // The 1-based position of the arrow minus 2: the name without the blank in front of the arrow.
    return rsTblName.left(std::max<qsizetype>(0, flecha - 1));
}

QString DB_Dll::StripBrackets(const QString& rsObjName) const {
    if (!rsObjName.startsWith(u'['))
        return rsObjName;
    return rsObjName.mid(1, std::max<qsizetype>(0, rsObjName.size() - 2));
}

QString DB_Dll::StripOwner(QString& rsTblName) const {
    const qsizetype punto = rsTblName.indexOf(u'.');
    if (punto >= 0)
        rsTblName = rsTblName.mid(punto + 1);
    return rsTblName;
}

QString DB_Dll::StripFileName(const QString& rsFileName) const {
    const qsizetype barra = rsFileName.lastIndexOf(u'\\');
    return barra < 0 ? QString() : rsFileName.left(barra);
}

} // namespace data
