#pragma once

#include <QChar>
#include <QString>

namespace ado::pgsql {

// A LIKE pattern of SQL Server as a regular expression of PostgreSQL (an ARE, for "~*" under ICU's
// root collation, which folds letter case for every letter): "%" any run of characters, "_" one,
// "[abc]", "[a-c]" and "[^abc]" one character of (or not of) a set, every other character itself,
// "\" included (SQL Server's LIKE has no escape character unless the statement names one), and the
// text's trailing blanks ignored. A range takes the letters that sort between its ends in the
// suite's text order (so "[a-c]" takes "á" and "B"), looked for among the Latin letters, digits
// and signs.
QString likeAsRegex(const QString& pattern, QChar escape = QChar());

} // namespace ado::pgsql
