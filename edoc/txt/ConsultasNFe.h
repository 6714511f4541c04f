#pragma once
// The mode queries that feed the NF-e text writer, in the database's Oracle dialect. Each note query
// selects the invoices staged in KORVA.CLAUSULA_IN under key 1; its inner joins decide which of them
// appear. The formatting of every field (decimals, dates, zero-filling, " " for an empty value) lives
// in the SQL, so the writer only pastes the texts.
#include <functional>
#include <string>
#include <vector>

#include "edoc/txt/ArquivoTextoNFe.h"
#include "platform/db/Session.h"

namespace edoc::txt {

// The staging key the note queries select by.
inline constexpr int kChaveClausulaNotas = 1;

// The queries other than the note query take their parameters from the note row by name
// (:SEQUENCIAL_NOTA, :CODIGO_EMPRESA, :SEQUENCIAL_PEDIDO, :ID_DEVOLUCAO, :ID_ACERTO,
// :ID_PROPRIEDADE_RURAL, :ID_ORDEM_COMPRA_GADO) and the mode code (:MODO).
struct ConsultasModo {
    const char* Nota;   // one row per invoice
    const char* Itens;  // one row per item
    const char* Referencias = nullptr;            // referenced invoices ("A", "DE", "DS")
    const char* Titulos = nullptr;                // receivable titles ("F", "A")
    const char* InformacoesAdicionais = nullptr;  // OBSERVACAO rows of the additional information
    const char* TotalNfp = nullptr;               // NFP_VALOR_TOTAL of the producer invoices ("FE")
    const char* Pagamentos = nullptr;             // VALOR and VENCIMENTO of the settlement ("FE")
};

// What the "F" text reads from the installation settings: the companies (CNPJ digits) with a federal
// inspection number whose text starts with "MERCADORIA PRODUZIDA POR ", and the two of them whose
// producing firm has a fixed name.
struct ConfiguracaoTextoNFe {
    std::vector<std::string> EmpresasSif;
    std::string CnpjProdutor1, NomeProdutor1 = "FRIGORIFICO SERMOVAL S/A";
    std::string CnpjProdutor2, NomeProdutor2 = "IND. COM. ALIM. TARVESSA LTDA";

    // Settings "nfe_txt_empresas_sif" (CNPJs separated by commas, none by default),
    // "nfe_txt_produtor1_cnpj", "nfe_txt_produtor1_nome", "nfe_txt_produtor2_cnpj" and
    // "nfe_txt_produtor2_nome".
    static ConfiguracaoTextoNFe DasConfiguracoes();
};

// The queries of a mode; null for a mode this module does not export.
const ConsultasModo* ConsultasDoModo(const std::string& Modo);

// A query's current row as the writer reads it: every column as text, null kept.
Linha LinhaDaConsulta(const db::Statement& Consulta);

// Runs the mode's queries over the invoices staged under key 1 and hands each invoice's rows over in
// the note query's order, one invoice at a time (a run of 200 invoices of 50 items need not be held
// whole), with its items, referenced invoices, titles, additional information, producer total and
// payments as the mode has them. A mode without queries raises std::invalid_argument.
void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo,
                      const std::function<void(const DadosNotaNFe&)>& Nota);
void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo, const ConfiguracaoTextoNFe& Configuracao,
                      const std::function<void(const DadosNotaNFe&)>& Nota);
// The same, every invoice kept.
std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo);
std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo,
                                     const ConfiguracaoTextoNFe& Configuracao);

}  // namespace edoc::txt
