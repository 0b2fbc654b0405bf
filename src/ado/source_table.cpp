/*
 * Finds the single table a SELECT reads by blanking string literals, matching a "SELECT ... FROM
 * name" head with a regular expression, and then refusing any statement whose shape points to more
 * than one source or to combined rows. withoutLiterals runs first so that words, commas and
 * parentheses inside quoted text can neither trigger nor defeat the later checks. The name is cut
 * from that blanked text, which leaves identifiers as they were. Any failed check gives empty
 * text.
 */
#include "source_table.h"

#include <QRegularExpression>

namespace ado::detail {

namespace {
// The statement with string literals blanked out, so their words are not taken for keywords.
QString withoutLiterals(const QString& text) {
    // Quote characters stay and only the characters between them turn into blanks, so lengths and
    // positions match the statement. A doubled quote toggles twice: in 'it''s' the letters i, t
    // and s are blanked.
    QString out = text;
    bool inside = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'\'') {
            inside = !inside;
            continue;
        }
        if (inside)
            out[i] = u' ';
    }
    return out;
}
} // namespace

QString sourceTable(const QString& statement) {
    const QString text = withoutLiterals(statement);
    // The select list is lazy, so the first FROM followed by a valid name ends it. In "SELECT a
    // FROM dbo.[Order Lines] o WHERE x = 1", capture 2 is "dbo.[Order Lines]" and capture 3 is " o
    // WHERE x = 1". A source starting with "(" cannot match, so a sub-select as source gives empty
    // text here.
    static const QRegularExpression head(
        QStringLiteral(
            R"(^\s*SELECT\s+(.*?)\s+FROM\s+((?:\[[^\]]+\]|"[^"]+"|[\w#@$]+)(?:\.(?:\[[^\]]+\]|"[^"]+"|[\w#@$]+))*)(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = head.match(text);
    if (!match.hasMatch())
        return {};
    static const QRegularExpression notSingle(
        QStringLiteral(R"(\bJOIN\b|\bUNION\b|\bGROUP\s+BY\b|\bINTERSECT\b|\bEXCEPT\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression distinct(QStringLiteral(R"(^\s*(DISTINCT)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nested(QStringLiteral(R"(\bSELECT\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (text.contains(notSingle) || match.captured(1).contains(distinct) ||
        match.captured(1).contains(nested))
        return {};
    // After the table: an optional hint and alias, then the end or a clause; a comma means a
    // second table.
    QString rest = match.captured(3);
    static const QRegularExpression hint(QStringLiteral(R"(^\s*(WITH\s*)?\([^)]*\))"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only a hint right after the name is removed, "WITH (NOLOCK)" or "(NOLOCK)", and at most one.
    rest.remove(hint);
    static const QRegularExpression clause(QStringLiteral(R"(\b(WHERE|ORDER|HAVING|LIMIT|OPTION|FOR)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto clauseMatch = clause.match(rest);
    // With rest " o, b WHERE ..." the text before WHERE is " o, b", and the comma gives empty
    // text.
    const QString between = clauseMatch.hasMatch() ? rest.left(clauseMatch.capturedStart()) : rest;
    if (between.contains(u',') || between.contains(u'('))
        return {};
    return match.captured(2).trimmed();
}

} // namespace ado::detail
