/*
 * Answers small questions about notes, coupons, CT-e and cattle orders, mostly by one scalar query
 * whose null result becomes 0, an empty text or a default. The billing-date check instead ends the
 * running operation through a dialog and an abort. Coupon questions go through a shared table of
 * functions that has to be filled first. The CT-e writer turns its parties' addresses into a
 * single line and logs the parties that have none.
 */
#include "edoc/tx2/ServicosTX2.h"

#include <stdexcept>

#include "edoc/manager/Ganchos.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace {

db::Session& banco() { return db::database("Data_Base"); }

// Never returns: Abort leaves by exception once the user closes the dialog, so the checks that
// call this need no else branch or return.
[[noreturn]] void recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

double numero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }
std::string texto(const db::Value& v) { return v.isNull() ? "" : v.asString(); }

// Unlike the other helpers this one has no default: text that does not parse raises
// std::invalid_argument, so a bad date cannot pass a comparison as 0.
double data(const std::string& t) {
    const auto d = data::TryStrToDateTime(shell::AparaTexto(t));
    if (!d) throw std::invalid_argument("'" + t + "' is not a valid date");
    return d->serial;
}

// Returns a copy of the installed function, which the callers invoke at once. An empty one raises
// an error naming the missing look-up instead of the std::bad_function_call that calling it would
// give.
template <typename F>
F instalada(const F& f, const char* nome) {
    if (!f) throw ui::Error(std::string("A consulta ") + nome + " do ponto de venda não faz parte desta versão do módulo.");
    return f;
}

}  // namespace

void validarDataFaturamento(const std::string& DataFaturamento, const std::string& DataMovimento,
                            double CodigoEmpresa) {
    // The status is looked up by day and company together, so a date opened for one company does
    // not count for another.
    const std::string situacao = texto(banco().scalar(
        "SELECT SITUACAO FROM KORVA_FIS.CONTROLE_DATA_FATURAMENTO"
        " WHERE DATA_FATURAMENTO = TO_DATE(:DATA, 'DD/MM/YYYY') AND CODIGO_EMPRESA = :EMPRESA",
        {{"DATA", shell::AparaTexto(DataFaturamento)}, {"EMPRESA", CodigoEmpresa}}));
    // An absent status is treated like "P", not opened. "F" is refused next, and any other value
    // goes on to the date comparison.
    if (situacao.empty() || situacao == "P")
        recusa("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    if (situacao == "F") recusa("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
    const double faturamento = data(DataFaturamento);
    const double movimento = data(DataMovimento);
    // Together the two comparisons let only equal dates through: a movement one day before the
    // billing date stops here, one day after stops at the next test.
    if (movimento < faturamento)
        recusa("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
               "principal! (Data Saída Nota: " +
               DataMovimento + " Data de Faturamento: " + DataFaturamento + ")");
    if (movimento > faturamento)
        recusa("A Data Movimento " + DataMovimento + " maior que a Data do Faturamento " + DataFaturamento);
}

bool existeGuiaRecolhimento(double IdOrdemCompraGado, double CodigoEmpresa) {
    const db::Value informa = banco().scalar(
        "SELECT NVL(INFORMAR_GUIA_RECOLHIMENTO, 0) FROM KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO WHERE CODIGO_EMPRESA = :E",
        {{"E", CodigoEmpresa}});
    // The guides are counted only when the company's parameter is exactly 1; a company without a
    // parameter row gets false whatever the order holds.
    if (informa.isNull() || informa.asInt() != 1) return false;
    // COUNT over a column skips nulls, so a guide row without a number does not count as a guide.
    return numero(banco().scalar(
               "SELECT COUNT(NUMERO_GUIA) FROM KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS WHERE ID_ORDEM_COMPRA_GADO = :O",
               {{"O", IdOrdemCompraGado}})) > 0;
}

void InstalaGuiaRecolhimento() {
    manager::ganchos().existeGuiaRecolhimento = [](double ordem, double empresa) {
        return existeGuiaRecolhimento(ordem, empresa);
    };
}

std::string modeloDocumentoNota(double IdNota) {
    // The outer join keeps the note's row when it has no model, so that case arrives as a null
    // code and takes the same "55" as a missing note.
    const db::Value v = banco().scalar(
        "SELECT M.CODIGO FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.MODELO_DOCUMENTO_EFD M"
        " WHERE M.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD AND N.ID_NOTA_FISCAL = :ID",
        {{"ID", IdNota}});
    return v.isNull() || v.asString().empty() ? "55" : v.asString();
}

double tipoDocumentoNota(double IdNota) {
    const db::Value v =
        banco().scalar("SELECT TIPO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID", {{"ID", IdNota}});
    // A missing note or a null type gives 0, the same value as an entry note, so the caller cannot
    // tell them apart here.
    return v.isNull() ? 0 : v.asDouble();
}

double empresaDaNota(double IdNota) {
    return numero(banco().scalar("SELECT CODIGO_EMPRESA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA",
                                 {{"NOTA", IdNota}}));
}

std::string cnpjIntermediadorNota(double IdNota) {
    // This is an inner join: a note whose category is null or not registered yields no row, hence
    // an empty text.
    return texto(banco().scalar(
        "SELECT C.CNPJ_INTERMEDIADOR FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.CATEGORIA_PEDIDO C"
        " WHERE N.ID_NOTA_FISCAL = :NOTA AND C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA",
        {{"NOTA", IdNota}}));
}

std::string perfilCategoriaNota(double IdNota) {
    return texto(banco().scalar(
        "SELECT C.IDENTIFICACAO_PERFIL FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.CATEGORIA_PEDIDO C"
        " WHERE N.ID_NOTA_FISCAL = :NOTA AND C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA",
        {{"NOTA", IdNota}}));
}

std::string formatoLayoutArquivo(double IdLayout) {
    return texto(banco().scalar(
        "SELECT FORMATO FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :LAYOUT",
        {{"LAYOUT", IdLayout}}));
}

double documentoEmitidoForaSistema(double IdCte) {
    return numero(banco().scalar(
        "SELECT NVL(C.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) FROM KORVA_FIS.CTE T, KORVA_FIS.CATEGORIA_CTE C"
        " WHERE T.ID_CTE = :CTE AND C.ID_CATEGORIA_CTE = T.ID_CATEGORIA_CTE",
        {{"CTE", IdCte}}));
}

ConsultasCupom& consultasCupom() {
    // One instance serves the whole program. The wrappers below read it on each call, so a
    // function installed later takes effect from the next look-up.
    static ConsultasCupom c;
    return c;
}

double empresaDoCupom(double IdCupom) { return instalada(consultasCupom().empresaDoCupom, "empresaDoCupom")(IdCupom); }
double categoriaDoCupom(double IdCupom) {
    return instalada(consultasCupom().categoriaDoCupom, "categoriaDoCupom")(IdCupom);
}
std::string cnpjIntermediadorCategoria(double Categoria) {
    return instalada(consultasCupom().cnpjIntermediadorCategoria, "cnpjIntermediadorCategoria")(Categoria);
}
std::string perfilCategoriaCupom(double Categoria) {
    return instalada(consultasCupom().perfilCategoriaCupom, "perfilCategoriaCupom")(Categoria);
}

void incluirEmailDestinatarioCTe(TCTe& CTe, const LogTX2& log) {
    // The left join keeps parties without an "FA" address so that they can be reported below.
    // Grouping drops repeated rows of one party and address, but an address shared by two roles
    // appears twice. The order is payer, sender, recipient, receiver and then dispatcher.
    const db::ResultSet r = banco().query(
        "SELECT DECODE(P.PAPEL, 4, 'Tomador', 0, 'Remetente', 3, 'Destinatario', 2, 'Recebedor', 1, 'Expedidor')"
        " ENTIDADE, E.ID_ENTIDADE, NVL(E.NOME, E.RAZAO_SOCIAL) NOME, EE.EMAIL"
        " FROM KORVA_FIS.CTE_PARTICIPANTE P JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
        " LEFT JOIN KORVA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE AND EE.TIPO_MAIL = 'FA'"
        " WHERE P.ID_CTE = :id_cte"
        " GROUP BY P.PAPEL, E.ID_ENTIDADE, E.NOME, E.RAZAO_SOCIAL, EE.EMAIL"
        " ORDER BY DECODE(P.PAPEL, 4, 1, 0, 2, 3, 3, 2, 4, 5), EE.EMAIL",
        {{"id_cte", CTe.id_cte}});
    std::string lista;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const std::string email = shell::AparaTexto(texto(r.at(i, "EMAIL")));
        if (!email.empty()) {
            const std::string aparada = shell::AparaTexto(lista);
            // The first address stands alone and later ones follow a comma, so "a" and then "b"
            // give "a,b" with no leading separator.
            lista = aparada.empty() ? email : aparada + "," + email;
            continue;
        }
        if (!log) continue;
        const std::string entidade = texto(r.at(i, "ENTIDADE"));
        log("Email não enviado ao " + entidade, ui::clRed);
        log("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"", ui::clRed);
        log(entidade + ": " + texto(r.at(i, "ID_ENTIDADE")) + " - " + texto(r.at(i, "NOME")), ui::clRed);
    }
    CTe.CTe.push_back(linhaTX2("emaildestinatario", lista));
}

}  // namespace edoc::tx2
