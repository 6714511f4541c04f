// The payment forms per bank: the choice of the paying bank, the items of each fixed-list selector
// (a table per bank: text, code, steps), what each choice sets or clears, the listed-modality
// selectors, the Citibank branch, and the write-back of the payment account to the supplier.
//
// Item steps, separated by ';': set:F=V (any state), iset:F=V (insert only), clr:F, conta (the agency
// and account fields cleared), semConta (account and its digit emptied), contrib (TIPO_CONTRIBUINTE
// and ID_CONTRIBUINTE cleared), banco:N (CODIGO_BANCO_FORNECEDOR := N), semBanco (the supplier bank
// and its name cleared), obs (the item may carry the title's electronic-payment observation).
#include <sstream>
#include <vector>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

namespace {

// One row of a bank's selector. ChoiceGroups copies the texts into the combo in table order, and
// SelecionaForma uses the combo's position to come back to the same row, so the order of a table
// is also its index. The code goes to MODALIDADE_PAGAMENTO, the text to DESCRICAO_MODALIDADE, and
// Aplica runs the steps from left to right. An empty code marks a row that can be picked but
// writes nothing, and empty steps mean the form needs no field changes of its own.
struct Item {
    const char* texto;
    const char* codigo;
    const char* passos;
};

// Banco do Brasil's rows. Their texts are also stored data: with nothing selected in the combo,
// FormaLancamentoBB finds the row again by comparing DESCRICAO_MODALIDADE with them, so rewording
// one stops rows stored under the old text from being recognised. The iset steps override the
// purpose "20" that SelecionaForma writes just before on insert: picking "Tributo - DARJ" on a new
// row ends with FINALIDADE_DOC 98.
const std::vector<Item>& ItensBB() {
    static const std::vector<Item> v = {
        {"Crédito em Conta Corrente", "01", "banco:1;contrib"},
        {"Crédito Administrativo", "02", "clr:CONTA_CORRENTE_FORNECEDOR;clr:DIGITO_CONTA_FORNECEDOR;contrib"},
        {"DOC/TED - Documento de Crédito", "03", "contrib"},
        {"Cartão Salário", "04", "set:FINALIDADE_DOC=30;contrib"},
        {"Crédito em Conta Poupança", "05", "iset:FINALIDADE_DOC=20"},
        {"OP à disposição", "10", "semBanco;conta"},
        {"Liquidação de Títulos do próprio Banco", "30", "iset:FINALIDADE_DOC=98"},
        {"Pagamento de Títulos de outros Bancos", "31", "iset:FINALIDADE_DOC=98"},
        {"Pagamento de Contas e Tributos com Código de Barras", "11", "iset:FINALIDADE_DOC=98"},
        {"Tributo - DARF Normal", "16", "iset:FINALIDADE_DOC=98"},
        {"Tributo - GPS (Guia da Previdência Social)", "17", "iset:FINALIDADE_DOC=98"},
        {"Tributo - DARF Simples", "18",
         "iset:FINALIDADE_DOC=98;iset:CODIGO_RECEITA_TRIBUTO=6106;iset:VALOR_RECEITA_BRUTA_ACUMULADA=0"},
        {"Tributo - DARJ", "21", "iset:FINALIDADE_DOC=98"},
        {"Tributo - GARE-SP ICMS", "22", "iset:FINALIDADE_DOC=98"},
        {"Tributo - GARE-SP DR", "23", "iset:FINALIDADE_DOC=98"},
        {"Tributo - GARE-SP ITCMD", "24", "iset:FINALIDADE_DOC=98"}};
    return v;
}

// Positions matter here beyond the lookup of the code: SelecionaForma clears the favoured party's
// name and person type for positions 5 to 14, which run from DARF Normal ("16") to DPVAT ("27"). A
// row inserted or moved in this table shifts that range, so both must change together. On the
// bar-code item, fgts0 has to follow the iset because it may replace the 22 just written.
const std::vector<Item>& ItensReal() {
    static const std::vector<Item> v = {
        {"Crédito em Conta Corrente", "01", "banco:356;contrib"},
        {"Cheque Pagamento / Administrativo", "02", "semConta;contrib"},
        {"DOC / TED", "03", "contrib"},
        {"Recibo (OP à Disposição)", "10", "banco:356;semConta;contrib"},
        {"Pagamento de Contas e Tributos com Código de Barras", "11", "iset:FINALIDADE_DOC=22;fgts0"},
        {"Tributo - DARF Normal", "16", "iset:FINALIDADE_DOC=22"},
        {"Tributo - GPS (Guia da Previdência Social)", "17", "iset:FINALIDADE_DOC=22"},
        {"Tributo - DARF Simples", "18",
         "iset:FINALIDADE_DOC=22;iset:CODIGO_RECEITA_TRIBUTO=6106;iset:VALOR_RECEITA_BRUTA_ACUMULADA=0"},
        {"Pagamento com Autenticação", "20", ""},
        {"Tributo - GARE SP ICMS", "22", "iset:FINALIDADE_DOC=22"},
        {"Tributo - GARE SP DR", "23", "iset:FINALIDADE_DOC=22"},
        {"Tributo - GARE SP ITCMD", "24", "iset:FINALIDADE_DOC=22"},
        {"Tributo - IPVA SP", "25", "iset:FINALIDADE_DOC=22"},
        {"Tributo - Licenciamento SP", "26", "set:FINALIDADE_DOC=22"},
        {"Tributo - DPVAT SP", "27", "set:FINALIDADE_DOC=22;set:NUMERO_PARCELA_NOTIFICACAO=5"},
        {"Liquidação de Títulos do Próprio Banco", "30", "set:FINALIDADE_DOC=98"},
        {"Pagamento de Títulos de Outros Bancos", "31", "set:FINALIDADE_DOC=98;contrib"},
        {"TED - Outra Titularidade", "41", "contrib"},
        {"TED - Mesma Titularidade", "43", "contrib"}};
    return v;
}

// Codes have meaning only together with the bank: "05" is DARF Simples here but the
// savings-account credit in the Banco do Brasil table. The tax items use set for TIPO_CONTRIBUINTE
// and FINALIDADE_DOC, so those values are rewritten also when a stored row is changed, while the
// iset values leave a stored row's choice alone.
const std::vector<Item>& ItensUnb() {
    static const std::vector<Item> v = {
        {"Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01", "contrib;iset:FINALIDADE_DOC=2"},
        {"Crédito em Conta Corrente do Unibanco", "02", "contrib;iset:FINALIDADE_DOC=2;iset:CODIGO_COMPENSACAO=5;banco:409"},
        {"OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03", "contrib;clr:FINALIDADE_DOC;banco:409"},
        {"Ordem Pagamento/Cheque Administrativo", "04", "contrib;banco:409;iset:FINALIDADE_DOC=7"},
        {"Liquidação de Títulos do Próprio Banco", "30", "contrib"},
        {"Pagamento de Títulos de Outros Bancos", "31", "contrib;set:FINALIDADE_DOC=9"},
        {"Tributo - DARF Simples", "05", "set:TIPO_CONTRIBUINTE=1;set:FINALIDADE_DOC=6;iset:CODIGO_RECEITA_TRIBUTO=6106"},
        {"Tributo - DARF Normal", "06", "set:TIPO_CONTRIBUINTE=1;set:FINALIDADE_DOC=6"},
        {"Tributo - GPS (Guia da Previdência Social)", "07", "set:TIPO_CONTRIBUINTE=1;set:FINALIDADE_DOC=6"}};
    return v;
}

// Codes of three digits, unlike the other tables. The administrative cheque ("073") is the one
// item that keeps CODIGO_FILIAL; the others clear it, so a branch picked for a cheque does not
// stay on the row when the clerk moves to another form.
const std::vector<Item>& ItensCtb() {
    static const std::vector<Item> v = {
        {"DOC COMPE", "071", "clr:CODIGO_FILIAL"},
        {"Transf. de fundos de uma conta Citibank para outra conta Citibank", "072", "clr:CODIGO_FILIAL"},
        {"Cheque administrativo", "073", ""},
        {"Pagamento de título bancário (Ficha de Compensação)", "081", "clr:CODIGO_FILIAL"},
        {"TED (novo)", "083", "clr:CODIGO_FILIAL"}};
    return v;
}

// The two PIX items drop the supplier's bank and account, as the key or the QR code says where to
// pay. Their last step picks position 2, counted from 0, of cxDBRG_itau_pix, which ChoiceGroups
// fills with "Fornecedores" and the value "20". Reordering that group would change the service
// type these items write.
const std::vector<Item>& ItensItau() {
    static const std::vector<Item> v = {
        {"CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01", ""},
        {"CHEQUE PAGAMENTO/ADMINISTRATIVO", "02", "conta"},
        {"DOC \"C\"", "03", ""},
        {"CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05", ""},
        {"CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06", ""},
        {"DOC \"D\"", "07", ""},
        {"ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10", "conta"},
        {"PAGAMENTO DE CONCESSIONÁRIAS", "13", ""},
        {"DARF NORMAL", "16", ""},
        {"GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17", ""},
        {"DARF SIMPLES", "18", ""},
        {"IPTU", "19", ""},
        {"GARE - SP ICMS", "22", ""},
        {"IPVA", "25", ""},
        {"DPVAT", "27", ""},
        {"GR-PR - COM CÓDIGO DE BARRAS", "28", ""},
        {"PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30", ""},
        {"PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31", ""},
        {"TED - OUTRO TITULAR", "41", ""},
        {"TED - MESMO TITULAR", "43", ""},
        {"CARTÃO SALÁRIO", "60", ""},
        {"PIX TRANSFERÊNCIA", "45", "pix45;semBanco;conta;item:cxDBRG_itau_pix=2"},
        {"PIX QR-CODE", "47", "pix47;semBanco;conta;item:cxDBRG_itau_pix=2"}};
    return v;
}

// An item with obs may carry the title's electronic-payment observation; picking one without it
// makes SelecionaForma warn when the title has such a text. The first item ends with the santander
// step, which forces the supplier bank to 33, and for that reason SelecionaForma leaves position 0
// out when it proposes the supplier's default bank.
const std::vector<Item>& ItensSantander() {
    static const std::vector<Item> v = {
        {"Crédito em Conta Corrente", "01", "obs;set:CODIGO_COMPENSACAO=000;santander"},
        {"Transferências para outros bancos (DOC, TED CIP e TED STR)", "03", "obs;set:CODIGO_COMPENSACAO=700"},
        {"Crédito em Conta Poupança", "05", "obs"},
        {"Ordem de Pagamento/Recibo", "10", "obs;conta"},
        {"Pagamento de Contas e Tributos com Código de Barras", "11", ""},
        {"Tributo - DARF Normal", "16", ""},
        {"Tributo - GPS (Guia da Previdência Social)", "17", ""},
        {"Tributo - DARF Simples", "18", ""},
        {"Caixa \"Autenticação\"", "20", "obs"},
        {"Tributo - GARE SP ICMS", "22", ""},
        {"Tributo - GARE SP DR", "23", ""},
        {"Tributo - GARE SP ITCMD", "24", ""},
        {"Tributo - IPVA SP, RS e MG", "25", ""},
        {"Tributo - LICENCIAMENTO SP, RS e MG", "26", ""},
        {"Tributo - DPVAT SP, RS e MG", "27", ""},
        {"Liquidação de Títulos do Próprio Banco", "30", ""},
        {"Liquidação de Títulos outros Bancos", "31", ""},
        {"Ordem de Crédito por Teleprocessamento - OCT", "35", ""}};
    return v;
}

// The CNAB 240 items of Bradesco keep what follows their text in the list: a tab, a blank and a tab,
// or nothing.
const std::vector<Item>& ItensBradesco240() {
    // Sorted by text and not by code, so a code has to be found through the position. The trailing
    // tabs go into DESCRICAO_MODALIDADE with the rest of the text, and a comparison with a stored
    // description must expect them. The PIX items clear the bank and account like Itaú's but
    // choose no service type.
    static const std::vector<Item> v = {
        {"Cadastro de favorecidos \t", "99", ""},
        {"Cartão Salário\t", "04", ""},
        {"Cheque Pagamento / Administrativo\t", "02", "conta"},
        {"Crédito em Conta Corrente\t", "01", ""},
        {"Crédito em Conta Poupança\t", "05", ""},
        {"Débito em Conta Corrente\t", "50", ""},
        {"Depósito Judicial em Conta Corrente\t", "71", ""},
        {"Depósito Judicial em Poupança\t", "72", ""},
        {"DOC/TED\t", "03", ""},
        {"Extrato de Conta Corrente\t", "40", ""},
        {"Extrato de Conta Investimento\t", "73", ""},
        {"Extrato para Gestão de Caixa\t", "70", ""},
        {"Liquidação de Títulos do Próprio Banco", "30", ""},
        {"OP à Disposição\t", "10", ""},
        {"Pagamento com Autenticação\t", "20", ""},
        {"Pagamento de Contas e Tributos com Código de Barras\t", "11", ""},
        {"Pagamento de Títulos de Outros Bancos", "31", ""},
        {"Pix QR-CODE", "47", "pix47;semBanco;conta"},
        {"Pix Transferência", "45", "pix45;semBanco;conta"},
        {"TED - Mesma Titularidade \t", "43", ""},
        {"TED - Outra Titularidade \t", "41", ""},
        {"TED para Transferência de Conta Investimento\t", "44", ""},
        {"Tributo - DARF Normal\t", "16", ""},
        {"Tributo - DARF Simples\t", "18", ""},
        {"Tributo - DARJ\t", "21", ""},
        {"Tributo - DPVAT\t", "27", ""},
        {"Tributo - GARE-SP DR\t", "23", ""},
        {"Tributo - GARE-SP ICMS\t", "22", ""},
        {"Tributo - GARE-SP ITCMD\t", "24", ""},
        {"Tributo - GPS (Guia da Previdência Social)\t", "17", ""},
        {"Tributo - IPTU - Prefeituras\t", "19", ""},
        {"Tributo - IPVA\t", "25", ""},
        {"Tributo - Licenciamento\t", "26", ""}};
    return v;
}

// The second list for bank 237, used by the PAGFOR combo. Codes differ from the CNAB 240 list:
// "05" is the real-time credit here and the savings-account credit there. The C that TED CIP
// writes into CAMPO_LIVRE on insert survives because LimpaFormaAnterior, which empties that field,
// runs before the steps.
const std::vector<Item>& ItensBradescoPagfor() {
    static const std::vector<Item> v = {{"Crédito Conta Corrente", "01", ""},
                                        {"Cheque OP - Ordem Pagamento", "02", ""},
                                        {"DOC - Documento Ordem de Crédito", "03", ""},
                                        {"Crédito Conta Corrente Real Time", "05", ""},
                                        {"TED CIP", "07", "iset:CAMPO_LIVRE=C"},
                                        {"TED STR", "08", ""},
                                        {"Título de Terceiro (Boleto Bancário)", "31", ""},
                                        {"Rastreamento de Titulo (DDA)", "30", ""}};
    return v;
}

// FormShowHSBCSeletor decides by position: 0 to 5 are credits and taxes, 6 is the liquidation at
// HSBC and 7 the one at other banks. Keep that order when adding items. The blank last row has no
// code, so picking it returns before any form is written or any sheet is changed.
const std::vector<Item>& ItensHSBC() {
    static const std::vector<Item> v = {{"Crédito Conta Corrente", "01", "iset:TIPO_CONTA=1"},
                                        {"Crédito Administrativo", "02", ""},
                                        {"DOC - Documento de Crédito", "03", ""},
                                        {"Crédito em Conta Poupança", "05", "set:TIPO_CONTA=2"},
                                        {"Emissão de Cheque Salário", "07", ""},
                                        {"Arrecadação de Tributos Federais", "34", "set:FINALIDADE_DOC=95"},
                                        {"Liquidação de Títulos em Carteira de Cobrança no HSBC", "30",
                                         "set:TIPO_CONTA=1;set:FINALIDADE_DOC=1"},
                                        {"Liquidação de Títulos em Carteira em outros Bancos", "31",
                                         "set:TIPO_CONTA=1;set:FINALIDADE_DOC=1"},
                                        {" ", "", ""}};
    return v;
}

// Ties a combo box, by its control name, to its table. The table is held as a function so that it
// is built at its first use and not while the program's globals are being initialised.
struct Seletor {
    const char* nome;
    int banco;
    const std::vector<Item>& (*itens)();
};

// Read by both ChoiceGroups, which fills every combo named here, and SeletorDe. A new entry
// therefore needs a control of that name on the form and also a branch in SelecionaForma: without
// the branch, a pick clears the previous form's data but the new code is not written.
const Seletor kSeletores[] = {{"dbFormaLancamento", 1, ItensBB},
                              {"dbFormaLancamentoReal", 356, ItensReal},
                              {"dbFormaLancamentoUnb", 409, ItensUnb},
                              {"dbFormaLancamentoCtb", 745, ItensCtb},
                              {"dbFormaLancamentoItau", 341, ItensItau},
                              {"dbFormaLancamentoSantander", 33, ItensSantander},
                              {"DBCBFormaLancamentoBradesco", 237, ItensBradesco240},
                              {"DBComboBox1", 237, ItensBradescoPagfor},
                              {"DBComboBox2", 399, ItensHSBC}};

// Exact, case-sensitive match on the control name. An unknown name is a programming mistake, not
// something the clerk can cause, hence the logic_error instead of an empty result that callers
// would have to test.
const Seletor& SeletorDe(const std::string& nome) {
    for (const Seletor& s : kSeletores)
        if (nome == s.nome) return s;
    throw std::logic_error("seletor desconhecido: " + nome);
}

// The fields emptied by the "conta" step. The supplier bank is left out on purpose of the list's
// use: steps that must drop it too, such as those of PIX, name semBanco beside conta.
const char* const kConta[] = {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                              "DIGITO_CONTA_FORNECEDOR"};

// The code and the id of the INSS payment parameter go together, so that neither is left pointing
// at a parameter the other no longer names. Unlike the iset steps, this also empties them on a
// stored row.
void LimpaInss(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    f.Limpa("CODIGO_PARAMETRO_PAG_INSS");
    f.Limpa("ID_PARAMETRO_PAGAMENTO_INSS");
}

// The supplier's default bank for the row: the one stored in the row, else the supplier's, else the
// supplier entity's first active account's.
data::Variant BancoPadraoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    // Gives a null value when none of the three sources has a bank; callers test for that before
    // writing, so a missing default does not erase the bank already on the row.
    data::Query q("Q_BancoFornecedor");
    // A scalar subselect without a row yields null, which lets NVL move on to the next source, and
    // selecting from DUAL keeps the result at one row even when all of them are empty. For a title
    // row not stored yet the first subselect finds nothing, so a supplier registered with bank 237
    // gives 237. The account is the active one with the lowest id, which makes the pick
    // repeatable.
    q.SQL().SetText(
        "SELECT NVL(NVL((SELECT M.CODIGO_BANCO_FORNECEDOR /*PRG #6018 */ FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
        "                 WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade),\n"
        "                (SELECT F.CODIGO_BANCO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.FORNECEDOR F\n"
        "                  WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR)),\n"
        "           (SELECT C.CODIGO_BANCO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.FORNECEDOR F, KORVA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
        "             WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        "               AND C.ID_CONTA_CORRENTE_ENTIDADE = (SELECT MIN(X.ID_CONTA_CORRENTE_ENTIDADE)\n"
        "                      FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE X WHERE X.ID_ENTIDADE = F.ID_ENTIDADE AND X.ATIVA = 1))) CODIGO_BANCO\n"
        "  FROM DUAL");
    q.ParamByName("titulo_modalidade").SetAsString(f.Texto("ID_TITULO_PAGAR_MODALIDADE"));
    q.ParamByName("titulo").SetAsString(f.Texto("SEQUENCIAL_TITULO_PAGAR"));
    q.Open();
    return q.IsEmpty() ? data::Variant() : q.Fields(0).Value();
}

// Keeps BANCO_CREDITO in step with CODIGO_BANCO_FORNECEDOR: a code without a registered bank
// empties the name instead of leaving that of the previous bank. Errors of the lookup pass through
// to the caller; the exit handlers of the supplier-bank edits catch them.
void NomeBancoCredito(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    const data::Variant nome =
        shell::BuscaValorTabela("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", f.Campo("CODIGO_BANCO_FORNECEDOR").Value());
    f.Atribui("BANCO_CREDITO", nome.IsNull() ? "" : nome.AsString());
}

// Used when PIX by key is picked. Key and key type are tested separately, and a value already on
// the row is kept, so what the clerk typed wins over the supplier's registration. Where the
// supplier has no value either, the field stays empty.
void ChavePixDoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    const data::Variant fornecedor = f.Titulo("CODIGO_FORNECEDOR").Value();
    for (const char* k : {"CHAVE_PIX", "TIPO_CHAVE"})
        if (f.Vazio(k)) {
            const data::Variant v = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", k, "CODIGO_FORNECEDOR", fornecedor);
            if (!v.IsNull()) f.Atribui(k, v.AsString());
        }
}

// Runs an item's steps; answers whether the item may carry the electronic-payment observation.
bool Aplica(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& passos) {
    // Steps take effect one by one on the row, so a later step may overwrite an earlier one, as
    // "iset:FINALIDADE_DOC=22;fgts0" relies on.
    bool obs = false;
    std::stringstream ss(passos);
    std::string p;
    while (std::getline(ss, p, ';')) {
        if (p.empty()) continue;
        // A step without a colon is a bare verb, so the verb starts as the whole step. Otherwise
        // the cut is at the first colon and then at the first equals sign after it:
        // "iset:FINALIDADE_DOC=98" gives iset, FINALIDADE_DOC and 98, while "banco:356" gives
        // banco with 356 as the target and no value.
        std::string verbo = p, alvo, valor;
        if (const auto d = p.find(':'); d != std::string::npos) {
            verbo = p.substr(0, d);
            alvo = p.substr(d + 1);
            if (const auto e = alvo.find('='); e != std::string::npos) {
                valor = alvo.substr(e + 1);
                alvo = alvo.substr(0, e);
            }
        }
        if (verbo == "set") f.Atribui(alvo, valor);
        else if (verbo == "iset") {
            // On a stored row the step is skipped, so changing the form does not replace a value
            // the clerk saved earlier.
            if (f.Inserindo()) f.Atribui(alvo, valor);
        } else if (verbo == "clr") f.Limpa(alvo);
        else if (verbo == "conta") {
            for (const char* k : kConta) f.Limpa(k);
        } else if (verbo == "semConta") {
            // The agency stays: these forms have no account to credit but may still name the
            // agency.
            f.Limpa("CONTA_CORRENTE_FORNECEDOR");
            f.Limpa("DIGITO_CONTA_FORNECEDOR");
        } else if (verbo == "contrib") {
            f.Limpa("TIPO_CONTRIBUINTE");
            f.Limpa("ID_CONTRIBUINTE");
        } else if (verbo == "banco") f.Atribui("CODIGO_BANCO_FORNECEDOR", alvo);
        else if (verbo == "semBanco") {
            // The name goes with the code, otherwise the sheet would show a bank the row no longer
            // has.
            f.Limpa("CODIGO_BANCO_FORNECEDOR");
            f.Limpa("BANCO_CREDITO");
        } else if (verbo == "obs") obs = true;
        else if (verbo == "fgts0") {
            // On a new row that is not an FGTS payment the purpose becomes 98 in place of the 22
            // written by the step before it. With PAGAMENTO_FGTS at 1, the 22 stands.
            if (f.Inserindo() && f.Numero("PAGAMENTO_FGTS") == 0) f.Atribui("FINALIDADE_DOC", "98");
        } else if (verbo == "item") {
            // Writes through the group's own data field, so the table needs only the control's
            // name and the position, counted from 0. The position is read with stoi, which throws
            // when the text is not a number.
            auto* rg = f.C<ui::DBRadioGroup>(alvo);
            f.Atribui(rg->DataField(), rg->ItemValue(std::stoi(valor)));
        } else if (verbo == "pix45") {
            // PIX by key and PIX by QR code exclude each other: this one proposes the supplier's
            // key and drops the QR code, and pix47 below drops the key and its type.
            ChavePixDoFornecedor(f);
            f.Limpa("PIX_QRCODE");
        } else if (verbo == "pix47") {
            f.Limpa("TIPO_CHAVE");
            f.Limpa("CHAVE_PIX");
        } else if (verbo == "santander") {
            // The credit in account at Santander works within the bank only. The clerk is told and
            // the code is then replaced by 33, so after this step the row holds 33 whatever the
            // supplier's registered bank was.
            if (f.Numero("CODIGO_BANCO_FORNECEDOR") != 33) {
                ui::MessageDlgCaption(".:: Somente Transferência Bancária ::.",
                                      "Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander "
                                      "para efetuar o pagamento!!",
                                      ui::mtInformation, {ui::mbOK});
                f.Atribui("CODIGO_BANCO_FORNECEDOR", "33");
            }
        } else {
            // A misspelt step shows up when its item is picked, not when the form opens, and by
            // then the steps before it have already changed the row.
            throw std::logic_error("passo desconhecido: " + p);
        }
    }
    return obs;
}

}  // namespace

// Fills the lists the controls offer; it writes nothing to the row. The combos come from the same
// tables SelecionaForma reads, so list position and table index agree. For the radio groups, label
// and stored value are paired by position.
void TF_Titulo_Pagar_Detalhe_Modalidade::ChoiceGroups() {
    for (const Seletor& s : kSeletores) {
        auto* cb = C<ui::DBComboBox>(s.nome);
        // Emptied first so that a repeated call does not double the items, which would push
        // positions beyond the table.
        cb->Items.clear();
        for (const Item& i : s.itens()) cb->Items.push_back(i.texto);
    }
    // Both lists are replaced as a whole and must have the same length, since the value at a
    // position is what its label stands for. They are taken by value, so one list can serve
    // several groups and be extended later without touching the groups filled before.
    auto grupo = [this](const char* nome, std::vector<std::string> itens, std::vector<std::string> valores) {
        auto* rg = C<ui::DBRadioGroup>(nome);
        rg->Items = std::move(itens);
        rg->Values = std::move(valores);
    };
    const std::vector<std::string> pessoa = {"Física", "Jurídica"}, pessoaV = {"F", "J"};
    for (const char* n : {"rgTipoPessoaBB", "rgTipoPessoaReal"}) grupo(n, pessoa, pessoaV);
    grupo("rgTipoServicoBB", {"Pagamento Fornecedor", "Pagamento Salários", "Pagamentos Diversos"}, {"20", "30", "98"});
    grupo("rgTipoServicoDupBB", {"Pagamento Fornecedor", "Pagamentos Diversos"}, {"20", "98"});
    // The same eleven types and values as cxDBRG_itau_pix below, which differs in one label's
    // trailing blank. The shorter "Dup" groups that follow offer a subset in their own order, so a
    // position means different things in each while the values agree.
    grupo("rgTipoServicoItau",
          {"Dividendos", "Debêntures", "Fornecedores", "Tributos", "Salários", "Fundos De Investimentos", "Sinistros De Seguros",
           "Despesas Viajante Em Trânsito", "Representantes Autorizados", "Benefícios", "Diversos"},
          {"10", "15", "20", "22", "30", "40", "50", "60", "80", "90", "98"});
    grupo("rgTipoServicoDupItau", {"Pagamento Fornecedores", "Pagamentos Diversos", "Tributos"}, {"20", "98", "22"});
    grupo("rgTipoServicoDupBradesco", {"Pagamento Fornecedores", "Pagamentos Diversos", "Tributos"}, {"20", "98", "22"});
    grupo("rgTipoServicoDupReal", {"Pagamento Fornecedores", "Pagamentos Diversos", "Tributos"}, {"20", "98", "22"});
    {
        std::vector<std::string> itens, valores;
        // Kept as pairs, code first, because the codes skip 16 and 17 and two parallel lists would
        // easily slip out of step. The loop below splits them into the two lists the group needs.
        const char* b[][2] = {{"01", "Crédito em Conta"},
                              {"02", "Pagamento de Aluguel/Condomínio"},
                              {"03", "Pagamento de Duplicata/Títulos"},
                              {"04", "Pagamento de Honorários"},
                              {"05", "Pagamento de Mensalidade Escolar"},
                              {"06", "Pagamento de Fornecedores"},
                              {"07", "Pagamento de Salários"},
                              {"08", "Pagamento de Pensão Alimentícia"},
                              {"09", "Pagamento de Tributos"},
                              {"10", "Pagamento de Dividendos"},
                              {"11", "Pagamento de Impostos"},
                              {"12", "Depósito Judicial"},
                              {"13", "Pagamento de Concessionárias"},
                              {"14", "Pagamento de Prêmios"},
                              {"15", "Pagamento de Benefícios"},
                              {"18", "Pagamento de Taxas"},
                              {"19", "Pagamento de prebenda"}};
        for (auto& x : b) {
            valores.push_back(x[0]);
            itens.push_back(x[1]);
        }
        grupo("rgTipoServicoBradesco", itens, valores);
    }
    // PIX: the service types of the Itaú sheet and of the Bradesco and Sofisa sheets (one list), and the
    // key types, of which only Banrisul's group has the fifth, "Dados Bancários".
    grupo("cxDBRG_itau_pix",
          {"Dividendos", "Debêntures ", "Fornecedores", "Tributos", "Salários", "Fundos De Investimentos",
           "Sinistros De Seguros", "Despesas Viajante Em Trânsito", "Representantes Autorizados", "Benefícios", "Diversos"},
          {"10", "15", "20", "22", "30", "40", "50", "60", "80", "90", "98"});
    C<ui::DBRadioGroup>("cxDBRG_itau_pix")->Columns = 2;
    for (const char* n : {"cxDBRG_tipo_do_pagamento", "ckb_sofisa_tipo_do_pagamento"}) {
        // These codes are not those of rgTipoServicoBradesco: supplier payments are 07 here and 06
        // there, and 04 is dividends here and fees there. The numbering jumps from 13 to 16, so
        // the fourteenth label, "Pagamento de bolsa auxílio", stores 16 and not 14.
        grupo(n,
              {" Crédito em Conta", "Pagamento de Aluguel/Condomínio", "Pagamento de Duplicata/Títulos",
               "Pagamento de Dividendos", "Pagamento de Mensalidade Escolar", "Pagamento de Salários",
               "Pagamento a Fornecedores", "Operações de Câmbios/Fundos/Bolsa de Valores",
               "Repasse de Arrecadação/Pagamento de Tributos", "Transferência Internacional em Real", "DOC para Poupança",
               "DOC para Depósito Judicial", "Outros", "Pagamento de bolsa auxílio", "Remuneração à cooperado",
               "Pagamento de honorários", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"},
              {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "16", "17", "18", "19"});
        C<ui::DBRadioGroup>(n)->Columns = 2;
    }
    std::vector<std::string> chave = {"Telefone", "E-mail", "CPF/CNPJ", "Chave Aleatória"}, chaveV = {"01", "02", "03", "04"};
    for (const char* n : {"cxTipoChave", "cxDBRG_tipo_chave_pix", "ckb_Sofisa_tipo_chave_pix"}) {
        grupo(n, chave, chaveV);
        C<ui::DBRadioGroup>(n)->Columns = 4;
    }
    // Has to come after the loop: the groups filled there received copies with four key types, and
    // the fifth is added for Banrisul alone.
    chave.push_back("Dados Bancários");
    chaveV.push_back("05");
    grupo("ckb_Banrisul_tipo_chave_pix", chave, chaveV);
    C<ui::DBRadioGroup>("ckb_Banrisul_tipo_chave_pix")->Columns = 5;
    grupo("rgpBanrisulCamaraCompensacao", {"DOC", "TED", "PIX"}, {"700", "018", "009"});
    grupo("rgpSofisaCamaraCompensacao", {"DOC", "TED"}, {"700", "018"});
    grupo("RdGCamaraCompensacaoSicoob", {"DOC", "TED"}, {"700", "018"});
    grupo("rgCompensacaoHSBC", {"DOC", "TED"}, {"700", "018"});
    grupo("rgCamaraCompensacaoReal", {"DOC", "TED"}, {"700", "018"});
    // Unibanco uses one-digit chamber codes where the groups above store 700 for DOC and 018 for
    // TED. The 5 is also what SelecionaForma writes into CODIGO_COMPENSACAO for a new Unibanco
    // row, which corresponds to DOC in this list.
    grupo("rgCamaraCompensacaoUnb", {"DOC", "TED", "TED Especial"}, {"5", "7", "8"});
    grupo("rgpSafraCamaraCompensacao", {"DOC", "TED", "CC"}, {"01", "02", "03"});
    // The 700 that Santander's transfer item sets is DOC in this list. The 000 set by its
    // credit-in-account item matches none of the four values, as such a credit passes through no
    // chamber.
    grupo("rgCamaraCompensacaoSantander", {"TED CIP", "TED STR", "DOC", "TED CIP ou STR"}, {"018", "810", "700", "888"});
    C<ui::DBRadioGroup>("rgCamaraCompensacaoSantander")->Columns = 4;
    grupo("rgTipoServicoUnb",
          {"Pagamento Salários", "Pagamento de Fornecedores", "Pagamento de Terceiros", "Seviços", "Ordem de Pagamento",
           "Cheque Administrativo"},
          {"1", "2", "3", "4", "7", "8"});
    grupo("rgTipoServicoReal", {"Pagamento Fornecedores", "Pagamentos Diversos"}, {"20", "98"});
    const std::vector<std::string> docs = {"Nota Fiscal", "Fatura", "Nota Fiscal/Fatura", "Duplicata", "Contrato", "Outros"},
                                   docsV = {"NF", "FAT", "NFF", "DUP", "CON", "OUT"};
    grupo("rgpSafraTipoDocumento", docs, docsV);
    grupo("rgpSafraTituloTipoDocumento", docs, docsV);
    grupo("rgpSafraOcorrencia", {"Inclusão", "Alteração", "Exclusão"}, {"01", "02", "03"});
    grupo("rgpSafraTituloOcorrencia", {"Inclusão", "Alteração", "Exclusão"}, {"01", "02", "03"});
    grupo("AdrockRadioGroup5", {"Nota Fiscal / Fatura", "Fatura", "Nota Fiscal", "Duplicata", "Outros"},
          {"01", "02", "03", "04", "05"});
    grupo("rgTipoDocumentoBradescoDDA", {"Nota Fiscal / Fatura", "Fatura", "Nota Fiscal", "Duplicata", "Outros"},
          {"01", "02", "03", "04", "05"});
    grupo("rgTipoContaBradescoDDA", {"Conta Corrente", "Poupança"}, {"1", "2"});
    // The DOC's account types have two digits: the kind, held by one holder ("0") or jointly ("1").
    grupo("rgTipoContaBradescoDoc",
          {"Conta Corrente Individual", "Poupança Individual", "Depósito Judicial Individual", "Conta Corrente Conjunta",
           "Poupança Conjunta", "Depósito Judicial Conjunta"},
          {"01", "02", "03", "11", "12", "13"});
    grupo("AdrockRadioGroup2", {"C (Outra Titularidade)", "D (Mesma Titularidade)"}, {"C", "D"});
    // "Outros DOC" stores 13 and the last "Outros" stores 99, so the value cannot be worked out
    // from the position. AdrockRadioGroup2Click shows this group for another holder and the
    // two-item one below for the same holder; both give the judicial deposit the value 12.
    grupo("AdrockRadioGroup3",
          {"Crédito em Conta Corrente", "Pagamento de Aluguel", "Pagamento de Duplicatas", "Pagamento de Dividendos",
           "Pagamento de Mensalidades", "Pagamento de Salários", "Pagamento a Fornecedores", "Operações de Câmbio",
           "Repasse de Arrecadação", "Transferência Internacional", "DOC para Poupança", "DOC para Depósito Judicial",
           "Outros DOC", "Pensão Alimentícia", "Outros"},
          {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "99"});
    grupo("AdrockRadioGroup4", {"Crédito em Conta Corrente", "DOC para Depósito Judicial"}, {"1", "12"});
    grupo("AdrockDBRadioGroup12", {"Pagamento Fornecedores", "Pagamento Salários", "Pagamento da Guia da Previdência Social"},
          {"20", "30", "95"});
    grupo("rgTipoContaHSBC", {"Conta Corrente", "Poupança"}, {"1", "2"});
    // Contributor types: CNPJ and CPF take "1" and "2" on some sheets and the other way round on others.
    const std::vector<std::string> contrib = {"CNPJ", "CPF", "NIT / PIS / PASEP", "CEI", "NB", "Nº do Título", "DEBCAD", "REFERÊNCIA"};
    // The values skip 5, so "NB", the fifth label, stores 6. In this list 1 is CNPJ and 2 is CPF;
    // in the next one they change places. A stored 2 can therefore be read only with the sheet it
    // belongs to, and a group moved between the two loops would show stored rows with the wrong
    // type.
    for (const char* n : {"rgTipoContribuinteBB", "rgTipoContribuinteReal", "rgTipoContribuinteIpvaReal", "rgTipoContribuinteIpvaItau",
                          "rgTipoContribuinteIpvaSantander", "rgTipoContribuinteBradesco", "rgTipoContribuinteIpvaBradesco"})
        grupo(n, contrib, {"1", "2", "3", "4", "6", "7", "8", "9"});
    for (const char* n : {"rgTipoContribuinteUnb", "rgTipoContribuinteItau", "rgTipoContribuinteSantander", "rgSicoobTipoContribuinte",
                          "rgSofisaTipoContribuinte", "rgBanrisulTipoContribuinte"})
        grupo(n, contrib, {"2", "1", "3", "4", "6", "7", "8", "9"});
    // The FGTS boxes: ticked writes 1; untick writes 0 on the Sicoob, Sofisa and Banrisul sheets and no
    // value on the Banco do Brasil and Banco Real ones.
    for (const char* n : {"ckPagFGTSBB", "ckPagFGTSReal", "CkBPgtoFGTSSicoob", "cxDBCheckBox1", "cxDBCheckBox2"}) {
        // The name decides the unticked value: rfind starting at position 0 can match only at the
        // beginning, so it works as a prefix test. "ckPagFGTSReal" passes and gets the empty
        // value, "CkBPgtoFGTSSicoob" does not and gets "0". The comparison is case-sensitive, so
        // renaming a control can change what its untick stores.
        auto* k = C<ui::DBCheckBox>(n);
        k->ValueChecked = "1";
        k->ValueUnchecked = std::string(n).rfind("ckPagFGTS", 0) == 0 ? "" : "0";
        k->ImmediatePost = true;
    }
}

// --- the paying bank ---

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click(ui::Component*) {
    // Focus is moved only on a visible form with an edit that accepts it, so the handler can also
    // run while the form is hidden.
    if (Visible() && DBEdit2->CanFocus()) DBEdit2->SetFocus();
    if (!shell::forms::F_PesquisaGlobal) return;
    auto& p = *shell::forms::F_PesquisaGlobal;
    // Lists only banks set up for electronic payment remittance, the same condition DBEdit2Exit
    // uses when it reads the name and layout of the chosen bank.
    p.Query.SQL().SetText(
        "SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO\n"
        " WHERE NOME LIKE :wordsearch AND REMESSA_PAGAMENTO_ELETRONICO is not null");
    p.WordSearch = true;
    // Columns are counted from 1, so 2 is the bank code and not the name shown first. Changing the
    // order of the SELECT means changing this number.
    p.ResultField = 2;
    const data::Variant r = p.Open();
    // A search closed without a choice leaves the paying bank as it was.
    if (r.IsNull()) return;
    Atribui("CODIGO_BANCO_MODALIDADE", r.AsString());
    // The code was written from here and not typed, so the exit handling is called directly to
    // bring in the bank's name, its layout and its sheet.
    DBEdit2Exit(DBEdit2);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(ui::Component*) {
    // Reacts to the paying bank: proposes the supplier's bank, reads the name and PAGFOR layout,
    // then shows the bank's sheets. A bank of 0 skips straight to MostraTabBanco and leaves
    // leiaute_pagfor untouched.
    const double banco = Numero("CODIGO_BANCO_MODALIDADE");
    if (banco != 0) {
        if (Editando()) {
            const data::Variant padrao = BancoPadraoFornecedor(*this);
            if (!padrao.IsNull()) {
                data::Field& f = Campo("CODIGO_BANCO_FORNECEDOR");
                // On insert the default fills an empty field and respects a bank already typed. On
                // a stored row it is written over the current content, and as
                // BancoPadraoFornecedor looks first at the row in the database, a row stored with
                // 237 goes back to 237. A read-only field is left alone in both cases.
                if (Inserindo() ? (Vazio("CODIGO_BANCO_FORNECEDOR") && !f.ReadOnly) : !f.ReadOnly) Atribui("CODIGO_BANCO_FORNECEDOR", padrao.AsString());
            }
            NomeBancoCredito(*this);
        }
        const char* const condicao = "REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL";
        const data::Variant nome = shell::BuscaValorTabela("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", banco, condicao);
        Atribui("BANCO_MODALIDADE", nome.IsNull() ? "" : nome.AsString());
        const data::Variant leiaute = shell::BuscaValorTabela("KORVA_FIN.BANCO", "LEIAUTE_PAGFOR", "CODIGO_BANCO", banco, condicao);
        leiaute_pagfor = leiaute.IsNull() ? "" : leiaute.AsString();
        // Covers an unknown bank, one without electronic remittance and one whose layout is blank.
        // The bank sheets are hidden before the abort because the abort leaves the handler and
        // MostraTabBanco below is not reached.
        if (shell::AparaTexto(leiaute_pagfor).empty()) {
            ui::MessageDlg("Banco não Localizado! Por favor, verifique!", ui::mtError, {ui::mbOK});
            for (const char* n : {"TabBrasil", "TabSantander", "TabBradesco", "TabBradescoCNAB240", "TabItau", "TabReal", "TabHSBC",
                                  "TabUnibanco", "TabCitibank", "TbSSicoob", "tabSafra"})
                Aba(n)->TabVisible = false;
            ui::Abort();
        }
    }
    MostraTabBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton5Click(ui::Component*) {
    // The bank register is opened through a hook set from outside; while none is set, the button
    // does nothing.
    if (Encaixes.AbreCadastroBanco) Encaixes.AbreCadastroBanco();
}

// --- the selectors ---

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaFormaAnterior(const std::string& antes, const std::string& nova) {
    // Takes away what belonged to the form being left. Callers invoke it when the code really
    // changes, since it clears the slip data without comparing the two codes itself. A row that is
    // merely being viewed is not touched.
    if (!Editando()) return;
    // A slip is paid to the account its bar code names: the account, clearing chamber and TED purpose
    // of a credit the clerk typed and left would travel with the slip. The row takes the supplier's
    // registered account again, as when the slip is the first form picked.
    if (!nova.empty() && PagaBoleto(*this, nova) && !PagaBoleto(*this, antes)) {
        for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                              "DIGITO_CONTA_FORNECEDOR", "CODIGO_COMPENSACAO", "FINALIDADE_TED"})
            if (MainTable->FindField(c) && !Vazio(c)) Limpa(c);
        // Must follow the clearing above, so that the supplier's registered account meets empty
        // fields and not the account of the credit being left.
        PreencheContaDoFornecedor();
    }
    // Done for any change of form, also from one slip form to another: the bar code and all the
    // pieces taken from it belong to the slip entered before. CAMPO_LIVRE is among them, so steps
    // that write it have to run after this method.
    for (const char* c : {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO",
                          "CODIGO_BANCO", "MOEDA", "DIGITO_CODIGO_BARRA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "CAMPO_LIVRE",
                          "CARTEIRA", "NOSSO_NUMERO"})
        if (!Vazio(c)) Limpa(c);
    // Puts back the amount the row had before it was replaced, then forgets it, so that a second
    // change of form does not restore an old amount over one typed in between.
    if (valorAntesDaConta) {
        Campo("VALOR").SetValue(*valorAntesDaConta);
        valorAntesDaConta.reset();
    }
    // The field grid showed the pieces of the slip left: it would write them back as the row is stored.
    Q_Grid.Close();
    // The entries whose pieces were cleared show nothing either.
    for (const char* n : {"edtCodBarBB", "edtCodBarSantander", "edtBanrisulCodBarraTT", "ed_Codigo_Barra", "edtCodBarBradesco",
                          "edtCodBarItau", "edtCodBarReal", "edtCodBarHSBC", "edtCodBarUnb", "edtSafraCodBarraTT",
                          "edtSofisaCodBarraTT", "edtCodBarCtb", "EdtCodBarraSicoob", "edtCodBarraSantanderCtaTriComCodigoBarra"})
        if (TemControle(n)) Controle(n)->SetText("");
}

// Handles a pick in any of the fixed-list combos. First the data of the form left is cleared, then
// insert defaults are written, then code, text and the item's steps, and last the sheets and
// fields are adjusted. The order matters: steps are meant to override the defaults, and the
// clearing would erase what the steps write.
void TF_Titulo_Pagar_Detalhe_Modalidade::SelecionaForma(const std::string& nome) {
    const Seletor& s = SeletorDe(nome);
    // Records the form shown on whichever return is taken, also when a step throws;
    // ModalidadeListadaChange compares against it. The exception is swallowed because one leaving
    // a destructor would end the program; an empty value then means that no previous form is
    // known.
    struct Lembra {
        TF_Titulo_Pagar_Detalhe_Modalidade& f;
        ~Lembra() {
            try {
                f.formaMostrada = f.Codigo();
            } catch (...) {
                f.formaMostrada.clear();
            }
        }
    } lembra{*this};
    // The old code has to be read here, before escolhe overwrites it. A row without a code has no
    // previous form to clear.
    if (const std::string antes = Codigo(); !antes.empty()) {
        const int k = C<ui::DBComboBox>(nome)->ItemIndex();
        const auto& lista = s.itens();
        // Picking the same form again, or the blank item, keeps the bar code and account already
        // entered.
        if (k >= 0 && k < int(lista.size()) && *lista[size_t(k)].codigo && antes != lista[size_t(k)].codigo)
            LimpaFormaAnterior(antes, lista[size_t(k)].codigo);
    }
    auto* cb = C<ui::DBComboBox>(nome);
    const int i = cb->ItemIndex();
    const auto& itens = s.itens();
    // Null when nothing is selected or the position is outside the table; the branches below rely
    // on escolhe to test it.
    const Item* item = i >= 0 && i < int(itens.size()) ? &itens[size_t(i)] : nullptr;
    // Writes code and text together so they describe the same form, and answers false without
    // writing when there is no item or it has no code. Callers run the steps only after a true.
    auto escolhe = [&] {
        if (!item || !*item->codigo) return false;
        Atribui("MODALIDADE_PAGAMENTO", item->codigo);
        Atribui("DESCRICAO_MODALIDADE", item->texto);
        return true;
    };
    const std::string n = nome;
    if (n == "DBComboBox1") {
        // Bradesco PAGFOR and HSBC leave here with their own sheet handling, so
        // HabilitaCamposBanco at the end is not called from this method for them.
        if (!escolhe()) return;
        Aplica(*this, item->passos);
        FormShowBradescoSeletor();
        return;
    }
    if (n == "DBComboBox2") {
        if (!escolhe()) return;
        Aplica(*this, item->passos);
        FormShowHSBCSeletor(i);
        return;
    }
    if (n == "dbFormaLancamento") {
        // Only the text is written here; FormaLancamentoBB writes the code and runs the steps,
        // after the defaults below. With another paying bank neither is done.
        if (item && BancoModalidade() == 1) Atribui("DESCRICAO_MODALIDADE", item->texto);
        if (BancoModalidade() == 1) {
            LimpaInss(*this);
            if (Inserindo()) {
                Atribui("TIPO_PESSOA_FAVORECIDO", "F");
                Atribui("FINALIDADE_DOC", "20");
            }
        }
        FormaLancamentoBB();
        HabilitaCamposBanco();
        return;
    }
    bool obs = false;
    if (n == "dbFormaLancamentoReal") {
        LimpaInss(*this);
        if (Inserindo()) {
            Atribui("TIPO_PESSOA_FAVORECIDO", "F");
            AtribuiNumero("TIPO_CONTRIBUINTE", 2);
            Atribui("FINALIDADE_DOC", "20");
        }
        if (escolhe()) Aplica(*this, item->passos);
        // Undoes the person type "F" written above for taxes and authenticated payments, positions
        // 5 to 14 of ItensReal, and also when nothing is selected. It stands after the steps and
        // applies to stored rows too.
        if (i < 0 || (i >= 5 && i <= 14)) {
            Limpa("RAZAO_SOCIAL_FAVORECIDO");
            Limpa("TIPO_PESSOA_FAVORECIDO");
        }
    } else if (n == "dbFormaLancamentoUnb") {
        LimpaInss(*this);
        if (Inserindo()) {
            Atribui("TIPO_PESSOA_FAVORECIDO", "F");
            Atribui("CODIGO_COMPENSACAO", "5");
        }
        if (escolhe()) Aplica(*this, item->passos);
    } else if (n == "dbFormaLancamentoCtb") {
        LimpaInss(*this);
        // Purpose and clearing chamber are emptied on every pick, in any state, because no item of
        // the Citibank table sets them and values of another bank's form would remain.
        Limpa("FINALIDADE_DOC");
        Limpa("CODIGO_COMPENSACAO");
        if (Inserindo()) Atribui("TIPO_PESSOA_FAVORECIDO", "F");
        if (escolhe()) Aplica(*this, item->passos);
    } else if (n == "dbFormaLancamentoItau" || n == "DBCBFormaLancamentoBradesco") {
        const bool itau = n == "dbFormaLancamentoItau";
        if (Inserindo()) {
            Atribui("TIPO_PESSOA_FAVORECIDO", "F");
            AtribuiNumero("TIPO_CONTRIBUINTE", 2);
            // On a new row the service default depends on the bank's own coding, 20 for Itaú and
            // 01 for Bradesco. No later step in these two tables writes FINALIDADE_DOC by name,
            // but Itaú's PIX items pick a service type through their radio group.
            Atribui("FINALIDADE_DOC", itau ? "20" : "01");
        }
        if (escolhe()) {
            Aplica(*this, item->passos);
            const std::string codigo = item->codigo;
            // Both PIX codes share one sheet, whose name differs between the two banks.
            if (codigo == "45" || codigo == "47") SoAba(itau ? "tbPIX" : "TabPix");
        }
        // Codigo() is read after escolhe, so this is the form just picked: moving to DARF Normal
        // keeps the payment parameter, any other form drops it.
        if (Codigo() != "16") LimpaInss(*this);
        if (itau) Aba("TabCreditoCCItau")->TabVisible = false;
    } else if (n == "dbFormaLancamentoSantander") {
        LimpaInss(*this);
        // Position 0 is left out because its santander step requires bank 33 anyway. For the other
        // items the default and its name are set before the steps run. A supplier without a
        // default bank keeps what the row has.
        if (Editando() && BancoModalidade() == 33 && i > 0) {
            const data::Variant padrao = BancoPadraoFornecedor(*this);
            if (!padrao.IsNull()) {
                Atribui("CODIGO_BANCO_FORNECEDOR", padrao.AsString());
                NomeBancoCredito(*this);
            }
        }
        if (Inserindo()) Atribui("FINALIDADE_DOC", "20");
        if (escolhe()) obs = Aplica(*this, item->passos);
        // The observation is looked up in the title, not in the row. This is a warning and the
        // chosen form stands; it also appears when no item was chosen, as obs is then still false.
        if (!obs && !Titulo("OBSERVACAO_PAGFOR").IsNull() && !Titulo("OBSERVACAO_PAGFOR").AsString().empty())
            ui::MessageDlg("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não permite o envio.\r\n"
                           "Por Favor verificar.",
                           ui::mtWarning, {ui::mbOK});
    }
    HabilitaCamposBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormaLancamentoBB() {
    // Sets code and steps for Banco do Brasil from the combo's position or, when nothing is
    // selected there, from the stored description. "Tributo - DARJ" is found at position 12 and
    // gives code 21. A description that matches no text changes nothing.
    if (BancoModalidade() != 1) return;
    auto* cb = C<ui::DBComboBox>("dbFormaLancamento");
    int i = cb->ItemIndex();
    if (i < 0) {
        const std::string texto = Texto("DESCRICAO_MODALIDADE");
        for (size_t k = 0; k < cb->Items.size(); ++k)
            if (cb->Items[k] == texto) i = int(k);
    }
    const auto& itens = ItensBB();
    if (i < 0 || i >= int(itens.size())) return;
    Atribui("MODALIDADE_PAGAMENTO", itens[size_t(i)].codigo);
    Aplica(*this, itens[size_t(i)].passos);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco() {
    // Each list depends on the paying bank, and its parameter takes effect when the query is
    // opened, so they are closed, given the bank and opened again.
    for (data::Query* q : {&Q_ModalidadePagFor, &Q_FinalidadeDocPagto, &Q_CompTipoServicoPagto, &Q_FinalidadeTedPagto}) {
        q->Close();
        q->ParamByName("codigo_banco").SetAsFloat(Numero("CODIGO_BANCO_MODALIDADE"));
        q->Open();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ModalidadeListadaChange(ui::Component* sender) {
    // The list has written its code already: the form shown before is the one last picked.
    if (!formaMostrada.empty() && Codigo() != formaMostrada) LimpaFormaAnterior(formaMostrada, Codigo());
    // Updated after the comparison above, so that a repeated event for the same code clears
    // nothing. The order cannot be reversed: the old code would be lost.
    formaMostrada = Codigo();
    // The text can be taken only from a lookup combo; a call from another control, or on a row not
    // being edited, leaves the description alone.
    if (auto* l = dynamic_cast<ui::DBLookupComboBox*>(sender); l && Editando()) Atribui("DESCRICAO_MODALIDADE", l->Text());
    HabilitaCamposBanco();
}

// --- Bradesco PAGFOR and HSBC sheets chosen by the selector ---

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShowBradescoSeletor() {
    // The selector shows one of all five sheets; the show handling keeps the tracking sheet's state.
    Aba("TabDDA")->TabVisible = false;
    // Runs before the check for code 30, so that the tracking sheet is shown last, over what the
    // general show handling has chosen.
    FormShowBradesco();
    if (Codigo() == "30") {
        SoAba("TabDDA");
        Aba("TabDDA")->SetCaption("Rastreamento de Titulos (DDA)");
        // The panel appears for a supplier bank other than Bradesco: with 341 it shows, with 237
        // or no bank it is hidden. dbeCodBancoFornBradescoDDAExit repeats this rule when the bank
        // changes.
        Controle("Panel14")->SetVisible(!Vazio("CODIGO_BANCO_FORNECEDOR") && Numero("CODIGO_BANCO_FORNECEDOR") != 237);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShowHSBCSeletor(int i) {
    // The position comes from ItensHSBC and lies between 0 and 7, because the caller returns
    // before this for no selection and for the blank item.
    const bool credito = i <= 5;
    if (credito) {
        // A DOC (position 2) goes to another bank, so HSBC is not proposed for it. The other
        // credits take 399 when the bank is empty and keep one already given.
        if (i != 2) {
            if (Vazio("CODIGO_BANCO_FORNECEDOR")) Atribui("CODIGO_BANCO_FORNECEDOR", "399");
            HSBCBancoExit(this);
        }
        // Position 5 is the collection of federal taxes, which needs the INSS payment parameter;
        // the other credits drop it.
        if (i != 5) LimpaInss(*this);
    } else if (i == 6) {
        if (Vazio("CODIGO_BANCO_FORNECEDOR")) Atribui("CODIGO_BANCO_FORNECEDOR", "399");
    } else if (i == 7) {
        // A slip of another bank cannot name HSBC, so a 399 left by an earlier pick is emptied
        // while any other bank is kept.
        if (Numero("CODIGO_BANCO_FORNECEDOR") == 399) Limpa("CODIGO_BANCO_FORNECEDOR");
    }
    // The sheet, its caption and the editable fields are those of the show handling; of the two
    // liquidation items only the HSBC one runs that sheet's bank exit.
    FormShowHSBC(i != 7);
    // Set after FormShowHSBC, which gives the sheet its own caption and would otherwise overwrite
    // this one.
    if (i == 7) Aba("TabSheet2")->SetCaption("Liquidação de Títulos em Carteira de Cobrança em outros Bancos");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::HSBCBancoExit(ui::Component*) {
    try {
        // With no bank on the row the lookup is skipped and the name stays, unlike DBEdit19Exit,
        // which looks up whatever the field holds.
        if (Numero("CODIGO_BANCO_FORNECEDOR") != 0) NomeBancoCredito(*this);
    } catch (const std::exception&) {
        // The name stays as it was.
    }
}

// --- Bradesco PAGFOR sheet handlers ---

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit19Exit(ui::Component*) {
    // A code that no bank has empties the name through NomeBancoCredito; a lookup that fails with
    // an error keeps it.
    try {
        NomeBancoCredito(*this);
    } catch (const std::exception&) {
        // A bank that cannot be read leaves the name as it was.
    }
}

// Shared by the supplier-bank search buttons. It answers true only when a bank was chosen and
// written, so the caller knows whether to run its sheet's exit handling; without the search form
// or without a choice the row is unchanged.
bool TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaBancoFornecedor(ui::Control* edit) {
    if (Visible() && edit->CanFocus()) edit->SetFocus();
    if (!shell::forms::F_PesquisaGlobal) return false;
    auto& p = *shell::forms::F_PesquisaGlobal;
    // No remittance condition here, in contrast to the search for the paying bank: the supplier's
    // bank only receives the money.
    p.Query.SQL().SetText(
        "SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO\n"
        " WHERE NOME LIKE :wordsearch");
    p.WordSearch = true;
    p.ResultField = 2;
    const data::Variant r = p.Open();
    if (r.IsNull()) return false;
    AtribuiNumero("CODIGO_BANCO_FORNECEDOR", r.AsFloat());
    return true;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton2Click(ui::Component*) {
    if (PesquisaBancoFornecedor(Controle("DBEdit19"))) DBEdit19Exit(this);
}

// The DOC sheet shows the credit sheet's field: the credit sheet's exit names the bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::psqBancoBradescoDocClick(ui::Component*) {
    if (PesquisaBancoFornecedor(Controle("dbeCodBancoFornBradescoDoc")) && !Controle("DBEdit19")->Text().empty())
        DBEdit19Exit(this);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqBancoBradescoDDAClick(ui::Component*) {
    if (PesquisaBancoFornecedor(Controle("dbeCodBancoFornBradescoDDA"))) dbeCodBancoFornBradescoDDAExit(this);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeCodBancoFornBradescoDDAExit(ui::Component*) {
    // The name is read first, so if that fails the panel keeps its state too and the sheet does
    // not change halfway.
    try {
        NomeBancoCredito(*this);
        Controle("Panel14")->SetVisible(!Vazio("CODIGO_BANCO_FORNECEDOR") && Numero("CODIGO_BANCO_FORNECEDOR") != 237);
    } catch (const std::exception&) {
        // A bank that cannot be read leaves the sheet as it was.
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton8Click(ui::Component*) {
    if (PesquisaBancoFornecedor(Controle("DBEdit6"))) HSBCBancoExit(this);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup2Click(ui::Component*) {
    // Position 1 is "D", the same holder, which has just two purposes and its own group. With
    // nothing selected the position is not 1 and the longer list for another holder is shown.
    const bool mesma = C<ui::DBRadioGroup>("AdrockRadioGroup2")->ItemIndex() == 1;
    Controle("AdrockRadioGroup3")->SetVisible(!mesma);
    Controle("AdrockRadioGroup4")->SetVisible(mesma);
}

// --- Citibank branch ---

void TF_Titulo_Pagar_Detalhe_Modalidade::psqFilialCitiBankClick(ui::Component*) {
    auto* e = C<ui::DBEdit>("dbeFilialCitiBank");
    if (Visible() && e->CanFocus()) e->SetFocus();
    if (!shell::forms::F_PesquisaGlobal) return;
    auto& p = *shell::forms::F_PesquisaGlobal;
    p.Query.SQL().SetText(SQL_FilialCitiBank);
    p.WordSearch = false;
    // The branch code is the first column of the Citibank branch query, whereas the bank searches
    // return their second.
    p.ResultField = 1;
    const data::Variant r = p.Open();
    if (r.IsNull()) return;
    Atribui("CODIGO_FILIAL", r.AsString());
    dbeFilialCitiBankExit(e);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit(ui::Component*) {
    auto* rotulo = Controle("lblFilialCitiBank");
    // The checks run from left to right, so the table is asked whether it is open only when there
    // is one, and the field is read only from an open table.
    if (!MainTable || !MainTable->Active() || Vazio("CODIGO_FILIAL")) {
        rotulo->SetCaption("");
        return;
    }
    data::Query q("Q_Filial");
    // Wraps the search's own query and filters on its quoted column, so search and label cannot
    // disagree about which branches exist. SQL_FilialCitiBank must therefore keep the column names
    // "Código" and "Filial".
    q.SQL().SetText("select /*PRG #6018 */ * from (" + SQL_FilialCitiBank + ") where \"Código\" = :codigo_filial");
    q.ParamByName("codigo_filial").SetAsString(Texto("CODIGO_FILIAL"));
    q.Open();
    // A code the query does not know shows an empty label instead of the name of the branch
    // before.
    rotulo->SetCaption(q.IsEmpty() ? "" : q.FieldByName("Filial").AsString());
}

// --- write-back to the supplier ---

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(ui::Component*) {
    if (ui::MessageDlg("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?",
                       ui::mtInformation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // Writes to the supplier's register, not to the row, after the clerk confirms. For PIX at one
    // of the four banks below the key is written; everything else writes bank, agency and account.
    // Bank 341 with code 45 updates the key, 341 with code 41 or bank 1 with any code updates the
    // account.
    const int banco = BancoModalidade();
    const std::string codigo = Codigo();
    const bool bancoPix = banco == 341 || banco == 237 || banco == 41 || banco == 637;
    try {
        if (!bancoPix || (codigo != "45" && codigo != "47")) {
            AtualizaContaFornecedor();
            ui::MessageDlg("Dados atualizados!", ui::mtInformation, {ui::mbOK});
            return;
        }
        // The hook checks the key before it reaches the supplier, and a false answer ends the
        // update without a message from here. With no hook set the update goes on.
        if (Encaixes.DBM_chave_pixExit && !Encaixes.DBM_chave_pixExit()) return;
        // Only a key type or key the row holds is written: an empty one keeps the supplier's.
        data::Query q("Q_AtualizaPix");
        q.SQL().SetText(
            "UPDATE /*PRG #6018 */ KORVA_MAT.FORNECEDOR SET TIPO_CHAVE = NVL(:TIPO_CHAVE, TIPO_CHAVE),"
            " CHAVE_PIX = NVL(:CHAVE_PIX, CHAVE_PIX) WHERE CODIGO_FORNECEDOR = :FORNECEDOR");
        // An empty field is sent as null, which makes NVL in the statement keep the stored value;
        // key and type are treated separately.
        for (const char* k : {"TIPO_CHAVE", "CHAVE_PIX"}) {
            if (Vazio(k)) q.ParamByName(k).SetValue(data::Variant());
            else q.ParamByName(k).SetAsString(Texto(k));
        }
        q.ParamByName("FORNECEDOR").SetValue(Titulo("CODIGO_FORNECEDOR").Value());
        q.ExecSQL();
    } catch (const data::EAbort&) {
        // An abort is a quiet stop and is passed on as it is. This handler must stay before the
        // general one, which would report it as a failed update.
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg("Não foi possível atualizar os dados no cad. do forncedor!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
}

// Writes the row's bank, agency and account into the supplier. A field the row leaves empty keeps the
// supplier's value (a PIX row, whose account the form clears, must not erase the stored account).
void TF_Titulo_Pagar_Detalhe_Modalidade::AtualizaContaFornecedor() {
    data::Query q("Q_AtualizaConta");
    // The supplier's column names are not always the row's: DIGITO_CONTA_CORRENTE, for instance,
    // is filled from DIGITO_CONTA_FORNECEDOR. The parameters carry the supplier's names and the
    // calls below pair them with the row's fields.
    q.SQL().SetText(
        "UPDATE /*PRG #6018 */ KORVA_MAT.FORNECEDOR SET\n"
        "  CODIGO_BANCO = NVL(:CODIGO_BANCO, CODIGO_BANCO),\n"
        "  CODIGO_AGENCIA = NVL(:CODIGO_AGENCIA, CODIGO_AGENCIA),\n"
        "  DIGITO_AGENCIA = NVL(:DIGITO_AGENCIA, DIGITO_AGENCIA),\n"
        "  CONTA_CORRENTE_FORNECEDOR = NVL(:CONTA_CORRENTE_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR),\n"
        "  DIGITO_CONTA_CORRENTE = NVL(:DIGITO_CONTA_CORRENTE, DIGITO_CONTA_CORRENTE)\n"
        " WHERE CODIGO_FORNECEDOR = :FORNECEDOR");
    // For the fields stored as numbers. An empty one becomes null and not 0, since a 0 would pass
    // NVL and overwrite the supplier's value. The cast drops any fraction.
    auto numero = [&](const char* param, const char* campo) {
        if (Vazio(campo)) q.ParamByName(param).SetValue(data::Variant());
        else q.ParamByName(param).SetAsInteger((long long)Numero(campo));
    };
    numero("CODIGO_BANCO", "CODIGO_BANCO_FORNECEDOR");
    numero("CODIGO_AGENCIA", "CODIGO_AGENCIA_FORNECEDOR");
    // The check digits go as text, so one that is a letter is kept as typed.
    auto texto = [&](const char* param, const char* campo) {
        if (Vazio(campo)) q.ParamByName(param).SetValue(data::Variant());
        else q.ParamByName(param).SetAsString(Texto(campo));
    };
    texto("DIGITO_AGENCIA", "DIGITO_AGENCIA_FORNECEDOR");
    numero("CONTA_CORRENTE_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR");
    texto("DIGITO_CONTA_CORRENTE", "DIGITO_CONTA_FORNECEDOR");
    q.ParamByName("FORNECEDOR").SetValue(Titulo("CODIGO_FORNECEDOR").Value());
    // Errors are not handled here; B_AtualizaCadFornClick turns them into its warning, and its
    // success message appears only after this returns.
    q.ExecSQL();
}

}  // namespace payables
