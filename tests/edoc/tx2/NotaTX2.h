#pragma once
// A note of the document manager as the TX2 queries read it: the company, its parameters, the note's
// view row and the parts each test adds (items, import declarations, references, duplicates, export).
#include <string>

#include "tests/edoc/CenarioEdoc.h"

namespace edoctest {

class NotaTX2 {
public:
    static constexpr const char* kChave = "35240312345678000190550010000001231000000110";

    // Company 1 and note 11: an exit NF-e 4.00 (number 123) to entity 7 in São Paulo, production.
    explicit NotaTX2(CenarioEdoc& c);

    // An item of the note with its ICMS code (origin + CST, or a CSOSN) and its values.
    void item(int id, int numero, const std::string& tagIcms, const std::string& extraColunas = "",
              const std::string& extraValores = "");
    void di(int idItem, const std::string& numero);
    void adicao(int id, int idItem, int numero, double desconto = 0);
    void devolucao(int id, const std::string& chave);
    void duplicata(int id, int numero, const std::string& vencimento, double valor);
    void exportacao();
    void email(int id, int entidade, const std::string& endereco, const std::string& tipo = "FA");
    void set(const std::string& tabela, const std::string& atribuicoes);

    CenarioEdoc& c;
};

}  // namespace edoctest
