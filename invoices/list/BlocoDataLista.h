#pragma once
// The incoming-invoice lists carry a key block (/*CHAVE(I)*/ ... /*CHAVE(F)*/) that always stays on
// and a date block (/*DATA(I)*/ ... /*DATA(F)*/) that each opening switches. Rewriting the text
// drops the query's prepared statement, so a text that already has the blocks as wanted is left alone.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/Query.h"

namespace invoices {

// A query text beside the lines a query's SQL keeps of it: whether the query still holds the text
// is a comparison of lines, without splitting the text again on every search, and once the lines
// were found equal, a comparison of the list's version until the list changes.
class TextoLinhas {
public:
    void Define(std::string texto);
    const std::string& Texto() const { return texto_; }
    bool Em(const data::Strings& sql) const {
        if (conferida_ && sql.Version() == versao_) return true;
        if (sql.Lines() != linhas_) return false;
        conferida_ = true;
        versao_ = sql.Version();
        return true;
    }

private:
    std::string texto_;
    std::vector<std::string> linhas_;
    mutable bool conferida_ = false;
    mutable std::uint64_t versao_ = 0;
};

class BlocoDataLista {
public:
    // Leaves the key block on and the date block on or off; the parameter values survive a rewrite.
    void Aplica(data::Query& q, bool dataLigada);

private:
    TextoLinhas texto_;
    bool dataLigada_ = true;
};

// The text of one tab's search: the base text with the field's condition in place of /*FILTRO*/.
// It is built again only when the condition or the base changes (the typed value is bound).
class TextoPesquisa {
public:
    // An empty filter leaves the base text as it is.
    void Aplica(data::Query& q, const std::string& base, const std::string& filtro);

private:
    std::string base_, filtro_;
    bool feito_ = false;
    TextoLinhas texto_;
};

}  // namespace invoices
