/*
 * Checks whether the settings printed on a bank slip still match those approved for its account
 * and collection kind. ValidaHomologacaoBoleto joins the settings into one "|"-separated key and
 * reads the control record into HomologacaoBoletoAtual. While approval is pending it stores the
 * scrambled key; once approved it unscrambles the stored key and compares it position by position,
 * writing a row for each difference. The store, compare and insert functions take account, kind
 * and title from that global record, so they work only while it is filled. The divergence rows
 * remain afterwards for ExisteDivergenciaHomologacao and the report.
 */
#include "bankslips/run/U_ValidacaoHomologacaoBoleto.h"

#include <cstdlib>

#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Embaralha.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::screen {

// Shared by the functions below instead of being passed along. ValidaHomologacaoBoleto fills it
// and empties it again on exit, so outside a running check it holds defaults.
THomologacaoBoleto HomologacaoBoletoAtual;

namespace {

// Where a position of the key comes from.
enum class Fonte {
    Boleto,                // a column of the slip query's current row
    ParametrosFinanceiro,  // of Q_ParametrosFinanceiro
    Parametros,            // of Q_Parametros (sales parameters)
    Observacao,            // V_ObservacaoBoleto
    Posto,                 // V_PostoAgencia
    Agencia,               // V_DadosAgenciaBoleto, itself six values joined by "|"
    ParteAgencia,          // a further value of that text
};

// One row of the key's layout. Stored keys carry no names, only order, so moving, adding or
// removing a row makes keys stored earlier disagree with new ones. The column is null where the
// value does not come from a query.
struct Posicao {
    const char* rotulo;
    Fonte fonte;
    const char* coluna;
};

// The version-1 key, position by position.
const Posicao kChave[] = {
    {"Número Documento", Fonte::Boleto, "NUMERO_DOCUMENTO_BOLETO"},
    {"Impressão Vencimento", Fonte::Boleto, "IMPRESSAO_VENCIMENTO_FAT"},
    {"Complemento Cedente", Fonte::Boleto, "COMPLEMENTO_CEDENTE"},
    {"Valor Mínimo Boleto", Fonte::Boleto, "VALOR_MINIMO_BOLETO"},
    {"Não Imprimir/Enviar Boleto no Faturamento", Fonte::Boleto, "NAO_EMITE_BOLETO_FATURAMENTO"},
    {"Taxa Adicional", Fonte::Boleto, "TAXA_ADICIONAL"},
    {"Mora Diária", Fonte::Boleto, "PERCENTUAL_MORA_DIARIA"},
    {"Local Pagamento", Fonte::Boleto, "LOCAL_PAGAMENTO"},
    {"Carteira", Fonte::Boleto, "CARTEIRA"},
    {"Carteira Boleto", Fonte::Boleto, "CARTEIRA_IMPRESSAO"},
    {"Espécie Boleto", Fonte::Boleto, "ESPECIE_BOLETO"},
    {"Nome Cedente", Fonte::Boleto, "NOME_CEDENTE"},
    {"Imprime Endereço Cedente", Fonte::Boleto, "IMPRIME_ENDERECO_CEDENTE"},
    {"Endereço Cedente", Fonte::Boleto, "ENDERECO_CEDENTE"},
    {"Imprime Sacador Avalista", Fonte::Boleto, "IMPRIME_SACADOR_AVALISTA"},
    {"Uso Banco", Fonte::Boleto, "USO_BANCO_COBRANCA"},
    {"Imprime Dígito Verificador", Fonte::Boleto, "IMPRIME_DIGITO_VERIFICADOR"},
    {"Seguir Regra Padrão para o Nosso Número", Fonte::Boleto, "NOSSO_NUMERO_REGRA_PADRAO"},
    {"Aceite", Fonte::Boleto, "ACEITE_COBRANCA"},
    {"Código Cedente Formatado", Fonte::Boleto, "CODIGO_CEDENTE_FORMATADO"},
    {"Código Cedente", Fonte::Boleto, "CODIGO_CEDENTE"},
    {"Dígito Cedente", Fonte::Boleto, "DIGITO_CEDENTE"},
    {"Código Empresa Banco", Fonte::Boleto, "CODIGO_EMPRESA_BANCO"},
    {"Identificação Empresa", Fonte::Boleto, "IDENTIFICACAO_EMPRESA_COBRANCA"},
    {"Sequencial Conta Corrente Default", Fonte::Boleto, "SEQ_CONTA_CORRENTE_DEFAULT"},
    {"Conta Corrente Default", Fonte::Boleto, "CONTA_CORRENTE_DEFAULT"},
    {"Dígito Conta Corrente Default", Fonte::Boleto, "DIGITO_CONTA_CORRENTE_DEFAULT"},
    {"Tipo Conta", Fonte::Boleto, "TIPO_CONTA"},
    {"Multa", Fonte::Boleto, "MULTA"},
    {"Tipo Identificador Boleto", Fonte::Boleto, "TIPO_IDENTIFICADOR_BOLETO"},
    {"Cobrança Registrada", Fonte::Boleto, "COBRANCA_REGISTRADA"},
    {"Tipo Cobrança", Fonte::Boleto, "TIPO_COBRANCA_CARTEIRA"},
    {"CIP", Fonte::Boleto, "CIP"},
    {"Responsabilidade Boleto", Fonte::Boleto, "BOLETO_RESPONSABILIDADE"},
    {"Dias Protesto", Fonte::Boleto, "DIAS_PROTESTO"},
    {"Convênio Pagamento", Fonte::Boleto, "CODIGO_CONVENIO_PAGAMENTO"},
    {"Imprime Linha Digitável no Recibo do Pagador", Fonte::Boleto, "LINHA_DIGITAVEL_RECIB_PAGADOR"},
    {"Operação DAYCOVAL", Fonte::Boleto, "OPERACAO_DAYCOVAL"},
    {"Código Cedente DAYCOVAL", Fonte::Boleto, "CODIGO_CEDENTE_DAYCOVAL"},
    {"Dígito Cedente DAYCOVAL", Fonte::Boleto, "DIGITO_CEDENTE_DAYCOVAL"},
    {"Nome Beneficiário", Fonte::Boleto, "NOME_BENEFICIARIO"},
    {"Imprime Comprovante Entrega", Fonte::ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA"},
    {"Observação", Fonte::Observacao, nullptr},
    {"Posto Agência", Fonte::Posto, nullptr},
    {"Conta Correspondente", Fonte::Boleto, "SEQ_CONTA_CORRESPONDENTE"},
    {"Banco Correspondente", Fonte::Boleto, "BANCO_CORRESPONDENTE"},
    {"Agencia Default", Fonte::Agencia, nullptr},
    {"Dígito Agência Default", Fonte::ParteAgencia, nullptr},
    {"Agência Correspondente", Fonte::ParteAgencia, nullptr},
    {"Dígito Agência Correspondente", Fonte::ParteAgencia, nullptr},
    {"Conta Correspondente", Fonte::ParteAgencia, nullptr},
    {"Dígito Conta Correspondente", Fonte::ParteAgencia, nullptr},
    {"Desconto Abatimento Boleto", Fonte::Parametros, "DESCONTO_ABATIMENTO_BOLETO"},
    {"Início Faixa", Fonte::Boleto, "NOSSO_NUMERO_INI"},
    {"Fim Faixa", Fonte::Boleto, "NOSSO_NUMERO_FIM"},
    {"Prefixo/Código Convenio", Fonte::Boleto, "PREFIXO_BOLETO"},
    {"Quantidade para Aviso", Fonte::Boleto, "QUANTIDADE_RESTA_MSG"},
    {"Exibir Aviso de Término da Faixa", Fonte::Boleto, "FLAG_MENSAGEM"},
};
// 53 of the rows add a piece to the key; the other five are labels for the values that follow the
// first one inside the agency text.
static_assert(sizeof kChave / sizeof kChave[0] == 58, "a version-1 key has 58 positions");

// A closed query, one at its end and a null column give empty text, so in the key a null setting
// equals an empty one.
std::string TextoCampo(data::DataSet& q, const char* coluna) {
    if (!q.Active() || q.Eof()) return {};
    data::Field& f = q.FieldByName(coluna);
    return f.IsNull() ? std::string() : f.AsString();
}

// Values that are not text go through a double, so a numeric version column can be compared with
// "0" and "1" as text.
std::string TextoValor(const db::Value& v) {
    if (v.isNull()) return {};
    return data::Variant(v.type() == db::ValueType::Text ? data::Variant(v.asString()) : data::Variant(v.asDouble()))
        .AsString();
}

// Clears the global record when the check ends, whichever way.
struct LimpaAoSair {
    // A destructor covers the early returns and exceptions as well as the normal end of the check.
    ~LimpaAoSair() { LimpaHomologacaoAtual(); }
};

db::Session& Banco() { return db::database("Data_Base"); }

}  // namespace

// A label's index is its position in a full key, including the ones inside the agency text. The
// list is built on the first call and then reused.
const std::vector<std::string>& RotulosChaveHomologacao() {
    static const std::vector<std::string> r = [] {
        std::vector<std::string> v;
        for (const Posicao& p : kChave) v.emplace_back(p.rotulo);
        return v;
    }();
    return r;
}

void LimpaHomologacaoAtual() { HomologacaoBoletoAtual = THomologacaoBoleto{}; }

// Deletes without a filter, so the table holds the divergences of one check only, whichever
// account they belong to.
void LimpaDivergenciasHomologacao() { Banco().execute("delete korva_fin.divergencia_homologacao_boleto "); }

// Reads the current rows without moving any query. Values are added unescaped, which is what lets
// the agency text, with its own "|" separators, spread over six positions.
std::string MontaChaveHomologacao(TF_eDocImpressaoBoleto& Form) {
    std::string chave;
    // A flag rather than a test for an empty key: if the first value is empty and the second is 5,
    // the key must be "|5", or each later value would shift one position.
    bool primeiro = true;
    for (const Posicao& p : kChave) {
        std::string valor;
        switch (p.fonte) {
            case Fonte::Boleto: valor = TextoCampo(Form.Q_Impressao_Boleto_Laser, p.coluna); break;
            case Fonte::ParametrosFinanceiro: valor = TextoCampo(Form.Q_ParametrosFinanceiro, p.coluna); break;
            case Fonte::Parametros: valor = TextoCampo(Form.Q_Parametros, p.coluna); break;
            case Fonte::Observacao: valor = Form.V_ObservacaoBoleto; break;
            case Fonte::Posto: valor = Form.V_PostoAgencia; break;
            case Fonte::Agencia: valor = Form.V_DadosAgenciaBoleto; break;
            case Fonte::ParteAgencia: continue;  // inside the agency text
        }
        // Empty values get their separator too, so A, nothing and B become "A||B" and B stays
        // third.
        if (!primeiro) chave += '|';
        chave += valor;
        primeiro = false;
    }
    return chave;
}

// Gives a default record when the pair has no row, which the caller recognises by the zero id. The
// title number is not read here; it comes from the slip row.
THomologacaoBoleto LeHomologacaoBoleto(double SequencialContaCorrente, double IdEspecieCobranca) {
    THomologacaoBoleto h;
    const db::ResultSet r = Banco().query(
        "select h.id_homologacao_boleto, h.homologado, h.chave_boleto, h.data_chave_boleto,\n"
        "       h.usuario_chave_boleto, h.versao_chave_boleto, h.id_especie_cobranca, h.sequencial_conta_corrente\n"
        "  from korva_fin.homologacao_boleto h\n"
        " where h.id_especie_cobranca = :id_especie_cobranca\n"
        "   and h.sequencial_conta_corrente = :sequencial_conta_corrente",
        {{"id_especie_cobranca", db::Value(IdEspecieCobranca)},
         {"sequencial_conta_corrente", db::Value(SequencialContaCorrente)}});
    if (r.empty()) return h;
    // The indexes below follow the order of the select list, so the two must change together.
    const auto& l = r.rows[0];
    h.Id_homologacao_boleto = l[0].isNull() ? 0 : l[0].asDouble();
    // Null is kept as null instead of becoming text, because GravaChaveHomologacao sets the status
    // to 0 when there is none.
    h.Homologado = l[1].isNull() ? data::Variant() : data::Variant(TextoValor(l[1]));
    h.Chave_boleto = l[2].isNull() ? std::string() : l[2].asString();
    h.Data_chave_boleto = l[3].isNull() ? std::string() : data::Variant(data::DateTime{l[3].asDouble()}).AsString();
    h.Usuario_chave_boleto = l[4].isNull() ? std::string() : l[4].asString();
    h.Versao_chave_boleto = TextoValor(l[5]);
    h.Id_especie_cobranca = l[6].isNull() ? 0 : l[6].asDouble();
    h.sequencial_conta_corrente = l[7].isNull() ? 0 : l[7].asDouble();
    return h;
}

// Expects the slip query to stand on the slip to check, and the form's observation, post and
// agency texts to be filled already, since the key copies them as they are.
void ValidaHomologacaoBoleto(TF_eDocImpressaoBoleto& Form) {
    LimpaAoSair limpa;
    auto& R = Form.Q_Impressao_Boleto_Laser;
    // With no slip row it returns before the delete, so the divergences of the previous check stay
    // in the table.
    if (!R.Active() || R.Eof()) {
        LimpaHomologacaoAtual();
        return;
    }
    // Comes before the control record is looked up, so a slip outside homologation control also
    // leaves the table empty and does not inherit another slip's divergences.
    LimpaDivergenciasHomologacao();
    LimpaHomologacaoAtual();

    // The corresponding account takes precedence: with corresponding 30 and default 12 the record
    // of account 30 is used, and 12 only when the first is null.
    const double conta = R.FieldByName("SEQ_CONTA_CORRESPONDENTE").IsNull()
                             ? R.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat()
                             : R.FieldByName("SEQ_CONTA_CORRESPONDENTE").AsFloat();
    const double especie = R.FieldByName("ID_ESPECIE_COBRANCA").AsFloat();
    HomologacaoBoletoAtual = LeHomologacaoBoleto(conta, especie);
    if (HomologacaoBoletoAtual.Id_homologacao_boleto == 0) return;  // not under homologation control

    HomologacaoBoletoAtual.Sequencial_titulo_receber = R.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
    // A reference into the global record, so the default set below is also the version that gets
    // stored and compared.
    std::string& versao = HomologacaoBoletoAtual.Versao_chave_boleto;
    if (versao.empty() || versao == "0") versao.assign(1, '1');

    // Only version 1 has a layout here. Another version leaves the key empty, and
    // ComparaChaveHomologada then compares nothing.
    const std::string chave = versao == "1" ? MontaChaveHomologacao(Form) : std::string();
    std::string embaralhada;
    if (!chave.empty()) shell::EmbaralhaTexto("E", chave, "", embaralhada);

    // Null, empty and "0" count as still in homologation, where each check overwrites the stored
    // key with the current one. Any other value counts as approved, and the stored key is left
    // alone.
    const data::Variant& h = HomologacaoBoletoAtual.Homologado;
    if (h.IsNull() || h.AsString().empty() || h.AsString() == "0") {
        GravaChaveHomologacao(embaralhada);
        ui::MessageDlgCaption(".:: Advertência ::.", "ATENÇÃO! Conta Corrente em Homologação!", ui::mtWarning,
                              {ui::mbOK});
    } else {
        // Passes the plain key, because the comparison works on single positions and unscrambles
        // the stored key itself.
        ComparaChaveHomologada(chave);
    }
}

// Updates the record whose id is in HomologacaoBoletoAtual and adds a history row for it. It must
// run before that record is cleared.
void GravaChaveHomologacao(const std::string& ChaveEmbaralhada) {
    const THomologacaoBoleto& h = HomologacaoBoletoAtual;
    // Read once, so the control record and its history row carry the same moment.
    const double agora = shell::DataHoraServidor();
    const std::string usuario = shell::UsuarioBanco();
    char* fim = nullptr;
    const long versao = std::strtol(h.Versao_chave_boleto.c_str(), &fim, 10);
    // True only if the whole text parses as a number: "2" is stored as 2, while "2x" or an empty
    // version falls back to 1.
    const bool numero = !h.Versao_chave_boleto.empty() && fim && *fim == '\0';
    // The status is written only when there is none yet; an existing 0 is left as it is.
    const bool semSituacao = h.Homologado.IsNull() || h.Homologado.AsString().empty();
    Banco().execute(std::string("update korva_fin.homologacao_boleto                   \n"
                                "   set chave_boleto = :chave_boleto,\n") +
                        (semSituacao ? "       homologado = 0,\n" : "") +
                        "       data_chave_boleto = :data_chave_boleto,\n"
                        "       usuario_chave_boleto = :usuario_chave_boleto,\n"
                        "       versao_chave_boleto = :versao_chave_boleto\n"
                        " where id_homologacao_boleto = :id_homologacao_boleto",
                    {{"chave_boleto", db::Value(ChaveEmbaralhada)},
                     {"data_chave_boleto", db::Value::dateTime(agora)},
                     {"usuario_chave_boleto", db::Value(usuario)},
                     {"versao_chave_boleto", db::Value(numero ? double(versao) : 1.0)},
                     {"id_homologacao_boleto", db::Value(h.Id_homologacao_boleto)}});
    Banco().execute(
        "insert into korva_fin.historico_homologacao (id_historico_homologacao, sequencial_conta_corrente,\n"
        "  id_especie_cobranca, tipo, sequencial_titulo_receber, usuario, data)\n"
        "values (korva_fin.sq_historico_homologacao.nextval, :sequencial_conta_corrente, :id_especie_cobranca, 'B',\n"
        "  :sequencial_titulo_receber, :usuario, :data)",
        {{"sequencial_conta_corrente", db::Value(h.sequencial_conta_corrente)},
         {"id_especie_cobranca", db::Value(h.Id_especie_cobranca)},
         {"sequencial_titulo_receber", db::Value(h.Sequencial_titulo_receber)},
         {"usuario", db::Value(usuario)},
         {"data", db::Value::dateTime(agora)}});
}

// Takes the current key in plain text. The "D" call reverses the "E" scrambling done when the key
// was stored, and is skipped when no key was stored.
void ComparaChaveHomologada(const std::string& ChaveAtual) {
    std::string gravada;
    if (!HomologacaoBoletoAtual.Chave_boleto.empty())
        shell::EmbaralhaTexto("D", HomologacaoBoletoAtual.Chave_boleto, "", gravada);
    const std::vector<std::string> antigos = shell::SeparaTexto(gravada, "|");
    const std::vector<std::string> atuais = shell::SeparaTexto(ChaveAtual, "|");
    if (HomologacaoBoletoAtual.Versao_chave_boleto == "1") ComparaCamposChave(antigos, atuais);
}

// Compares exact text, so "2" and "2,0" count as a change even though the amounts are equal. The
// order of the arguments decides which value is recorded as old and which as new.
void ComparaCamposChave(const std::vector<std::string>& Gravada, const std::vector<std::string>& Atual) {
    if (Gravada.size() != Atual.size()) {
        // With different counts the positions can no longer be paired by index, so one row
        // describes the whole key and the comparison stops. The numbers recorded are one less than
        // the parts, thus the separators: 58 parts give 57. The cast to a signed type comes first,
        // so an empty list gives -1 instead of wrapping around.
        GravaDivergenciaHomologacao("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE",
                                    std::to_string(static_cast<long>(Gravada.size()) - 1),
                                    std::to_string(static_cast<long>(Atual.size()) - 1));
        ui::MessageDlgCaption(".:: Erro ::.", "Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                              ui::mtError, {ui::mbOK});
        return;
    }
    // Equal counts: the positions both keys have (a key without agency text has fewer than 58).
    const auto& rotulos = RotulosChaveHomologacao();
    // Bounding by both lists keeps a shorter key from being read past its end, and positions
    // beyond the last label are not compared. Gravada needs no bound of its own, as its size
    // equals that of Atual here.
    for (std::size_t i = 0; i < rotulos.size() && i < Atual.size(); ++i)
        if (Gravada[i] != Atual[i]) GravaDivergenciaHomologacao(rotulos[i], Gravada[i], Atual[i]);
}

// Adds one row per call, under the account, kind and title of the global record. With that record
// cleared, the row would carry default values and the report's join could find no account for it.
void GravaDivergenciaHomologacao(const std::string& Campo, const std::string& ValorAntigo, const std::string& ValorNovo) {
    const THomologacaoBoleto& h = HomologacaoBoletoAtual;
    Banco().execute(
        "insert into korva_fin.divergencia_homologacao_boleto (sequencial_conta_corrente, id_especie_cobranca,\n"
        "  sequencial_titulo_receber, campo_alterado, valor_antigo, valor_novo)\n"
        "values (:sequencial_conta_corrente, :id_especie_cobranca, :sequencial_titulo_receber, :campo_alterado,\n"
        "  :valor_antigo, :valor_novo)",
        {{"sequencial_conta_corrente", db::Value(h.sequencial_conta_corrente)},
         {"id_especie_cobranca", db::Value(h.Id_especie_cobranca)},
         {"sequencial_titulo_receber", db::Value(h.Sequencial_titulo_receber)},
         {"campo_alterado", db::Value(Campo)},
         {"valor_antigo", db::Value(ValorAntigo)},
         {"valor_novo", db::Value(ValorNovo)}});
}

// Counts the whole table without a filter, which works because each check that has a slip row
// empties it first. Call it after ValidaHomologacaoBoleto to learn that check's outcome.
bool ExisteDivergenciaHomologacao() {
    const db::Value n = Banco().scalar("select count(1)qtde from korva_fin.divergencia_homologacao_boleto");
    return !n.isNull() && n.asDouble() > 0;
}

}  // namespace bankslips::screen
