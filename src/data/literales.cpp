// SQL literal formatting, field-type classifiers and object-name helpers of DB_Dll.
#include "db_dll.h"

#include "platform/text_rules.h"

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
        const Value valor = Valor.isNull() ? Value::fromLong(0) : Valor;
        const platform::Currency cantidad = utilidades().TextoANumero(valor.toText());
        literal = utilidades().Reemplazar(Value::fromCurrency(cantidad).toText(), QStringLiteral(","),
                                          QStringLiteral("."));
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
