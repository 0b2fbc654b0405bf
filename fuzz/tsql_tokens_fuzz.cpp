// Fuzz target of the T-SQL tokenizer that every rewriter reads statements with: any text gives
// tokens that, joined, are the text again, none empty, each of the kind its first character
// announces; and the helpers that walk the tokens stay inside them.
#include "tsql_fuzz_checks.h"

#include "ado/tsql/tsql_tokens.h"

using ado::tsql::Kind;
using ado::tsql::Token;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = tsql_fuzz::textOf(data, size);
    const std::vector<Token> tokens = ado::tsql::tokenize(sql);

    QString again;
    for (const Token& token : tokens) {
        if (token.text.isEmpty())
            tsql_fuzz::fail("empty token", sql, again);
        const QChar first = token.text[0];
        const bool kindMatches = (token.kind != Kind::Literal || first == u'\'') &&
                                 (token.kind != Kind::Space || token.text.trimmed().isEmpty()) &&
                                 (token.kind != Kind::Name || first == u'"' || first == u'[') &&
                                 (token.kind != Kind::Comment || first == u'-' || first == u'/');
        if (!kindMatches)
            tsql_fuzz::fail("token of the wrong kind", sql, token.text);
        again += token.text;
    }
    if (again != sql)
        tsql_fuzz::fail("tokens do not give the text back", sql, again);

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (ado::tsql::nextSolid(tokens, i) > tokens.size() ||
            (ado::tsql::is(tokens[i], "SELECT") && ado::tsql::endOfSelect(tokens, i) > tokens.size()))
            tsql_fuzz::fail("walk beyond the tokens", sql, tokens[i].text);
        if (ado::tsql::isSymbol(tokens[i], u'(')) {
            const std::size_t close = ado::tsql::matchingClose(tokens, i);
            if (close != tokens.size() && !ado::tsql::isSymbol(tokens[close], u')'))
                tsql_fuzz::fail("matching close is no ')'", sql, tokens[close].text);
        }
    }
    (void)ado::tsql::unsupportedConstruct(tokens);
    return 0;
}
