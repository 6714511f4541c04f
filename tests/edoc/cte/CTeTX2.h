#pragma once
// A CT-e of the document manager as its text reads it: the company with its parameters, the CT-e's
// row and view row, and the parts each test adds (documents, components, cargo, vehicles, drivers,
// previous documents, complements, insurance, toll vouchers).
#include <string>

#include "tests/edoc/CenarioEdoc.h"

namespace edoctest {

class CTeTX2 {
public:
    static constexpr const char* kChave = "35240312345678000190570010000000121000000127";
    static constexpr const char* kChaveNFe = "35240398765432000155550010000045671000045673";

    // Company 1 and CT-e 12 of the given layout version (an empty text is no version): a normal road
    // CT-e from Birigui to São Paulo, sender entity 7 as taker, production environment, ICMS 00.
    CTeTX2(CenarioEdoc& c, const std::string& versao);

    // A CT-e of its own with the view row of CT-e 12 (id, number and key changed).
    void outro(int id);
    void documento(int id, int modelo, const std::string& numero, const std::string& chave = "",
                   const std::string& pin = "");
    void componente(int id, const std::string& nome, double valor, int idCte = 12);
    void carga(int id, const std::string& unidade, const std::string& medida, double quantidade);
    void veiculo(int id, const std::string& placa, const std::string& rodado, const std::string& extraColunas = "",
                 const std::string& extraValores = "");
    void motorista(int id, const std::string& nome, const std::string& cpf);
    void email(int entidade, const std::string& endereco);
    // UPDATE <tabela> SET <atribuicoes> WHERE ID_CTE = 12.
    void set(const std::string& tabela, const std::string& atribuicoes, int idCte = 12);

    CenarioEdoc& c;
};

}  // namespace edoctest
