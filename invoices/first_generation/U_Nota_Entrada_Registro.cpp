// The invoice record of the first-generation list: its update object, the dataset events that hold
// the record's rules (shared with the current list) and the complement chain's look-up.
#include <optional>
#include <string>

#include "invoices/first_generation/U_Nota_Entrada.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

// Columns the update object writes from the record's fields of the same names (the key, SENHA,
// VOUCHER and VOUCHER_UTILIZADO are written by the insert alone).
const char* const kColunasNota[] = {
    "CODIGO_FORNECEDOR", "CODIGO_EMPRESA", "NOTA_ENTRADA", "SERIE", "ESPECIE", "DATA_EMISSAO", "DATA_ENTRADA",
    "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "DESCONTOS", "TOTAL_PRODUTOS", "NOTA_SAIDA", "ORIGEM", "CONFERIDA", "VALOR_IPI",
    "OBSERVACOES", "FRETE", "SITUACAO", "SEQUENCIAL_CATEGORIA_ENTRADA", "CODIGO_OBJETO_CUSTO", "CODIGO_EMPENHO", "DOCUMENTO",
    "SUBSTITUICAO_ICMS", "CODIGO_CLIENTE", "VALOR_SERVICO", "NUMERO_COMPLEMENTO", "CODIGO_INDICE", "ID_PROPRIEDADE_RURAL",
    "UF_DESTINO", "NOTA_COMPLEMENTO", "SERIE_COMPLEMENTO", "CODIGO_FUNCIONARIO", "CHAVE_ACESSO_NFE",
    "ID_BOLETIM_OCORRENCIA_DEV", "PLACA_VEICULO", "UF_PLACA", "TIPO_FRETE", "ID_RECEPCAO_PRODUTO", "ID_MODALIDADE_TRANSPORTE",
    "ID_CONTA_CORRENTE_AGENTE", "PESO_BRUTO", "PESO_LIQUIDO", "ID_ORDEM_COMPRA_ANIMAL", "VALOR_IMPOSTO_IMPORTACAO",
    "ID_MODELO_DOCUMENTO_EFD", "ESPECIE_VOLUMES", "QUANTIDADE_VOLUMES", "ID_CONTROLE_TIMBRADO", "FORMA_PAGAMENTO", "IMPORTADA",
    "TIPO_DOCUMENTOS_RELACIONADOS", "RATEIO_MANUAL", "ID_CONTRATO", "SEQUENCIAL_TITULO_PAGAR", "VENCIMENTO_PARCELA",
    "CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO", "ID_CONTA_CORRENTE_ENTIDADE", "ORIGEM_FRETE", "DESTINO_FRETE",
    "REGRA_FINANCEIRA_DEVOLUCAO"};

// Exact, case-sensitive match against a short list; the column names have to be spelled as in
// kColunasNota.
bool entre(const std::string& c, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (c == n) return true;
    return false;
}

// The value an insert writes: party codes 0 as Null, Null amounts as 0, a Null CONFERIDA as 'N'.
std::string valorInsercao(const std::string& c) {
    // These functions return SQL text, not values. For CODIGO_CLIENTE the text is
    // DECODE(:CODIGO_CLIENTE, 0, NULL, :CODIGO_CLIENTE), so a field holding 0 is stored as Null
    // and 57 as 57.
    if (entre(c, {"CODIGO_FORNECEDOR", "CODIGO_CLIENTE"})) return "DECODE(:" + c + ", 0, NULL, :" + c + ")";
    // VALOR_TOTAL is not in this list, unlike the one for the modify: a Null total is inserted as
    // Null and becomes 0 when the record is next modified.
    if (entre(c, {"DESPESAS_ACESSORIAS", "DESCONTOS", "TOTAL_PRODUTOS", "VALOR_IPI", "FRETE", "SUBSTITUICAO_ICMS",
                  "VALOR_SERVICO"}))
        return "NVL(:" + c + ", 0)";
    if (c == "CONFERIDA") return "NVL(:CONFERIDA, 'N')";
    // Other columns take the field's value unchanged, so a column added to kColunasNota needs a
    // case here only if it has to be converted.
    return ":" + c;
}

// The value a modify writes: the customer code 0 as Null (the supplier's as it stands), Null amounts
// as 0, a Null CONFERIDA as 'N'; the typed access key only on an invoice the company does not issue
// and that was not imported (a category without the issue flag counts as not issuing).
std::string valorAlteracao(const std::string& c) {
    // CODIGO_FORNECEDOR has no case here and falls to the last return, so a supplier code of 0 is
    // written as 0.
    if (c == "CODIGO_CLIENTE") return "DECODE(:CODIGO_CLIENTE, 0, NULL, :CODIGO_CLIENTE)";
    if (entre(c, {"DESPESAS_ACESSORIAS", "VALOR_TOTAL", "DESCONTOS", "TOTAL_PRODUTOS", "VALOR_IPI", "FRETE", "SUBSTITUICAO_ICMS",
                  "VALOR_SERVICO"}))
        return "NVL(:" + c + ", 0)";
    if (c == "CONFERIDA") return "NVL(:CONFERIDA, 'N')";
    // IMPRIME_NOTA is a parameter from the record, but IMPORTADA without the colon is the value
    // already stored in the row, even though the same update also sets that column. With
    // IMPRIME_NOTA Null and IMPORTADA 0 the typed key is written; with IMPORTADA 1, or
    // IMPRIME_NOTA 1, the column is assigned to itself and the stored key stays.
    if (c == "CHAVE_ACESSO_NFE")
        return "DECODE(NVL(:IMPRIME_NOTA, 0), 0, DECODE(NVL(IMPORTADA, 0), 1, CHAVE_ACESSO_NFE, :CHAVE_ACESSO_NFE), CHAVE_ACESSO_NFE)";
    return ":" + c;
}

// Builds the column list and the value list side by side; the database pairs them by position, so
// whatever is added to one has to be added to the other at the same place.
std::string InsereNota() {
    std::string colunas = "SEQUENCIAL_NOTA_ENTRADA", valores = ":SEQUENCIAL_NOTA_ENTRADA";
    for (const char* c : kColunasNota) {
        colunas += std::string(", ") + c;
        valores += ", " + valorInsercao(c);
    }
    // These three are outside kColunasNota because AlteraNota walks the same array and would
    // otherwise write them on each modify.
    colunas += ", SENHA, VOUCHER, VOUCHER_UTILIZADO";
    valores += ", NVL(:SENHA, 0), :VOUCHER, :VOUCHER_UTILIZADO";
    return "insert /*PRG #1753*/ into KORVA_MAT.NOTA_ENTRADA (" + colunas + ")\nvalues (" + valores + ")";
}

std::string AlteraNota() {
    std::string set;
    // The separator goes before each assignment except the first, when the text is still empty.
    for (const char* c : kColunasNota) set += std::string(set.empty() ? "" : ",\n ") + c + " = " + valorAlteracao(c);
    // The three columns of the divergence clearance are written by the modify alone; InsereNota
    // does not name them.
    set += ",\n USUARIO_BAIXA_DIVERGENCIA = :USUARIO_BAIXA_DIVERGENCIA, DATA_BAIXA_DIVERGENCIA = :DATA_BAIXA_DIVERGENCIA,"
           " JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA_BAIXA_DIVERGEN";
    // The OLD_ prefix asks the update object for the key as it was before editing, so the row is
    // found by its stored key.
    return "update /*PRG #1753*/ KORVA_MAT.NOTA_ENTRADA set\n " + set +
           "\nwhere SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";
}

}  // namespace

// Prepares the record for editing and has to run before the first insert, post or delete. The
// handlers reach the rules through Regras(), which builds them on first use, so nothing here needs
// the header form yet.
void TF_Nota_Entrada::LigaRegrasRegistro() {
    Upd_Nota_Entrada.InsertSQL.SetText(InsereNota());
    Upd_Nota_Entrada.ModifySQL.SetText(AlteraNota());
    Upd_Nota_Entrada.DeleteSQL.SetText(
        "delete /*PRG #1753*/ from KORVA_MAT.NOTA_ENTRADA where SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
    // The dataset is given a pointer to a member of this list, so the two live and end together.
    Q_Nota_Entrada.UpdateObject = &Upd_Nota_Entrada;
    Q_Nota_Entrada.AfterInsert = [this](data::DataSet& d) { Q_Nota_EntradaAfterInsert(d); };
    Q_Nota_Entrada.BeforePost = [this](data::DataSet& d) { Q_Nota_EntradaBeforePost(d); };
    Q_Nota_Entrada.AfterPost = [this](data::DataSet& d) { Q_Nota_EntradaAfterPost(d); };
    Q_Nota_Entrada.BeforeDelete = [this](data::DataSet& d) { Q_Nota_EntradaBeforeDelete(d); };
    // The text is set once here; ProximaNFOrigem only changes the parameters and reopens the
    // query.
    Q_BuscaNFOrigem.SQL().SetText(kSqlBuscaNFOrigem);
}

// Gives the one rules object of this list, built at the first call. The local class adapts the
// list and its header form to the interface that the shared rules read, which keeps the rules free
// of either form's type.
RegrasRegistroNota& TF_Nota_Entrada::Regras() {
    // What the shared rules read of this list and of its header form.
    class Contexto : public ContextoRegrasNota {
    public:
        explicit Contexto(TF_Nota_Entrada& l) : l_(l) {}
        // The header form is looked up at each call and not stored, so a form created later is the
        // one used. It has to exist by the time a rule asks for anything of the header's.
        CabecalhoNotaEntradaDetalhe& h() const { return *l_.F_Nota_Entrada_Detalhe; }
        bool Mostrando() const override { return h().Mostrando(); }
        std::string ErroChaveAcessoSefaz() const override { return h().ErroChaveAcessoSefaz(); }
        int vNFE_Produtor_Rural() const override { return h().vNFE_Produtor_Rural(); }
        int contrato_despesa() const override { return h().contrato_despesa(); }
        int plano_contas_unificado() const override { return h().plano_contas_unificado(); }
        shell::ContaContabil verifica_conta_contabil(const db::Value& e) override { return h().verifica_conta_contabil(e); }
        bool valida_ordem_compra_animais() const override { return h().valida_ordem_compra_animais(); }
        int QuantidadeOrdensCompraAnimais() const override { return h().QuantidadeOrdensCompraAnimais(); }
        std::string CaptionConferirNota() const override { return h().CaptionConferirNota(); }
        std::string RotuloFornecedorCliente() const override { return h().CaptionLabel1(); }
        bool ChaveAcessoHabilitada() const override { return h().ChaveAcessoHabilitada(); }
        void Foca(const std::string& c) override { h().Foca(c); }
        void MostraAbaModelo() override { h().MostraTabSheetDados(); }
        void AntesSituacaoNfe(data::DataSet& ds, bool novo) override { h().AntesSituacaoNfe(ds, novo); }
        // What the supplier edit shows, whatever the way the invoice was made.
        bool ParteInformada(data::DataSet&) override {
            // Judged by the text on screen and not by the field: blanks alone count as not
            // informed, while " 12" counts as informed.
            return h().TextoDBEdit1().find_first_not_of(' ') != std::string::npos;
        }
        // The invoice's own company.
        data::Variant EmpresaDocumento(data::DataSet& ds) override { return ds.FieldByName("CODIGO_EMPRESA").Value(); }
        std::string vFluxoEntrada() const override { return l_.vFluxoEntrada; }
        int utiliza_nfe() const override { return l_.utiliza_nfe; }
        int tipo_ambiente() const override { return l_.tipo_ambiente; }
        double codigo_pais_empresa() const override {
            // Opened on first need and left open for later calls. An empty result or a Null
            // country gives 0, so callers cannot tell a missing country from code 0.
            auto& q = l_.Q_ConfigKorva;
            if (!q.Active()) q.Open();
            return q.IsEmpty() || q.FieldByName("CODIGO_PAIS_EMPRESA").IsNull() ? 0
                                                                                 : q.FieldByName("CODIGO_PAIS_EMPRESA").AsFloat();
        }
        double EmpresaLista() override {
            // The company query is loaded before the combo is read, as the rules may ask before
            // the list has opened it.
            if (!l_.Q_Empresa.Active()) l_.ReabreEmpresas();
            return l_.EmpresaCombo();
        }
        // One step of the complement chain: finds the invoice that the given number, series,
        // company and party point to. An empty optional means that there is no further link; if
        // several rows match, only the first is read.
        std::optional<TRetornoNFOrigem> ProximaNFOrigem(double empresa, double nota, const std::string& serie, int devolucao,
                                                        double parte) override {
            auto& q = l_.Q_BuscaNFOrigem;
            // Closed first so that Open runs the query again with the new parameters instead of
            // keeping the rows of the previous step.
            q.Close();
            q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
            q.ParamByName("NOTA_COMPLEMENTO").SetAsFloat(nota);
            q.ParamByName("SERIE_COMPLEMENTO").SetAsString(serie);
            q.ParamByName("DEVOLUCAO").SetAsInteger(devolucao);
            q.ParamByName("COD_CLI_FOR").SetAsFloat(parte);
            q.Open();
            std::optional<TRetornoNFOrigem> r;
            // The fields are copied into the result before the query is closed, so the caller's
            // record does not depend on the dataset.
            if (!q.IsEmpty()) {
                TRetornoNFOrigem o;
                o.sequencial_nota_entrada = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
                o.codigo_empresa = q.FieldByName("CODIGO_EMPRESA").AsFloat();
                o.Nota_Entrada = q.FieldByName("NOTA_ENTRADA").AsFloat();
                o.Serie = q.FieldByName("SERIE").AsString();
                o.Nota_Complemento = q.FieldByName("NOTA_COMPLEMENTO").AsFloat();
                o.Serie_Complemento = q.FieldByName("SERIE_COMPLEMENTO").AsString();
                o.cod_cli_for = q.FieldByName("COD_CLI_FOR").AsFloat();
                o.devolucao = int(q.FieldByName("DEVOLUCAO").AsInteger());
                r = o;
            }
            q.Close();
            return r;
        }

    private:
        // A plain reference, not ownership: the list holds this context in contextoRegras_, so the
        // reference is valid for as long as the context exists.
        TF_Nota_Entrada& l_;
    };
    // The context is made first because the rules are constructed from it. Both are kept, so later
    // calls return the same object with whatever state the rules hold. The profile passed here is
    // what sets this list's rules apart from those of other users of the class.
    if (!regras_) {
        contextoRegras_ = std::make_unique<Contexto>(*this);
        regras_ = std::make_unique<RegrasRegistroNota>(*contextoRegras_, PerfilRegrasPrimeiraGeracao());
    }
    return *regras_;
}

void TF_Nota_Entrada::Q_Nota_EntradaAfterInsert(data::DataSet& ds) { Regras().AfterInsert(ds); }

void TF_Nota_Entrada::Q_Nota_EntradaBeforePost(data::DataSet& ds) { Regras().BeforePost(ds); }

void TF_Nota_Entrada::Q_Nota_EntradaAfterPost(data::DataSet& ds) {
    // The rules know nothing of the form's controls, so the locking of category and company is
    // handed to them as a callback that passes both flags on to the header form.
    Regras().AfterPost(ds, [this](bool categoria, bool empresa) { F_Nota_Entrada_Detalhe->BloqueiaCategoriaEmpresa(categoria, empresa); });
}

void TF_Nota_Entrada::Q_Nota_EntradaBeforeDelete(data::DataSet& ds) { Regras().BeforeDelete(ds); }

// The record is taken by value, so the caller's copy is left unchanged and the answer is in the
// returned one.
TRetornoNFOrigem TF_Nota_Entrada::BuscaNFOrigem(TRetornoNFOrigem NF) { return Regras().BuscaNFOrigem(NF); }

// Answers for the record on which Q_Nota_Entrada currently stands.
bool TF_Nota_Entrada::ModeloExigeChaveAcesso() { return Regras().ModeloExigeChaveAcesso(Q_Nota_Entrada); }

}  // namespace invoices
