// One invoice per supplier document. Two clerks may map the same document at once, each on a screen
// that opened before the other stored it: the save looks for the document's invoice (by its access
// key) before it writes anything, and looks again under the lock of the invoice table, so that the one
// that comes second finds what the first committed and stores nothing. An invoice of the same party
// and number whose species differs only in letter case is asked about first, as the header's own save
// asks.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "xmlimport/save/Cabecalho.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

// The stored invoice a refusal names.
struct Existente {
    std::string numero, entrada, especie;
};

std::optional<Existente> primeira(const db::ResultSet& r) {
    if (r.empty()) return std::nullopt;
    const auto& l = r.rows[0];
    Existente e;
    e.numero = l[0].isNull() ? std::string() : l[0].asString();
    e.entrada = l[1].isNull() ? std::string() : data::FormatDateTime("dd/mm/yyyy", {l[1].asDateTime()});
    e.especie = l[2].isNull() ? std::string() : l[2].asString();
    return e;
}

double empresa(const TF_Mapeamento& tela) { return tela.CodigoEmpresa; }

// The invoice of the company that carries the document's access key.
std::optional<Existente> pelaChave(const TF_Mapeamento& tela) {
    const std::string chave = shell::TrimTexto(ChaveSemPrefixo(tela.ChaveAcessoNFe));
    if (chave.empty()) return std::nullopt;
    return primeira(Banco().query("SELECT N.NOTA_ENTRADA, N.DATA_ENTRADA, N.ESPECIE FROM KORVA_MAT.NOTA_ENTRADA N"
                                  " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.CHAVE_ACESSO_NFE = :CHAVE_ACESSO"
                                  " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA",
                                  {{"CODIGO_EMPRESA", empresa(tela)}, {"CHAVE_ACESSO", chave}}));
}

// The party the header row will carry: the issuer's supplier, or its customer for a return category.
struct Parte {
    bool fornecedor = true;
    db::Value codigo;
};

Parte parte(const TF_Mapeamento& tela) {
    const db::Params p = {{"ID_ENTIDADE", tela.IdEntidade}};
    if (FlagCategoria(tela, "DEVOLUCAO") != 1)
        return {true, Banco().scalar("SELECT MIN(CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE", p)};
    return {false, Banco().scalar("SELECT MIN(CODIGO_CLIENTE) FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE", p)};
}

// Another invoice of the company with the same party, number, series and origin whose species is the
// document's but for its letter case.
std::optional<Existente> peloNumero(const TF_Mapeamento& tela) {
    const Parte dono = parte(tela);
    if (dono.codigo.isNull()) return std::nullopt;
    const std::string especie = EspecieNota(tela.Especie);
    const std::string sql = std::string("SELECT N.NOTA_ENTRADA, N.DATA_ENTRADA, N.ESPECIE FROM KORVA_MAT.NOTA_ENTRADA N"
                                        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.NOTA_ENTRADA = :NOTA_ENTRADA"
                                        " AND N.SERIE = :SERIE AND N.ORIGEM = 'M' AND UPPER(N.ESPECIE) = UPPER(:ESPECIE)"
                                        " AND N.ESPECIE <> :ESPECIE") +
                            (dono.fornecedor ? " AND N.CODIGO_FORNECEDOR = :PARTE"
                                             : " AND N.CODIGO_FORNECEDOR IS NULL AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :PARTE") +
                            " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA";
    const std::string numero = shell::TrimTexto(tela.NumeroNota);
    const auto n = data::TryStrToFloat(numero);
    return primeira(Banco().query(sql, {{"CODIGO_EMPRESA", empresa(tela)},
                                        {"NOTA_ENTRADA", n ? db::Value(*n) : db::Value::text(numero)},
                                        {"SERIE", db::Value::text(tela.Serie)},
                                        {"ESPECIE", db::Value::text(especie)},
                                        {"PARTE", dono.codigo}}));
}

std::string textoChave(const TF_Mapeamento& tela, const Existente& e) {
    return "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: " + e.numero +
           "\nData de Entrada: " + e.entrada + "\nChave de Acesso: " + ChaveSemPrefixo(tela.ChaveAcessoNFe);
}

// The refusal: the document's invoice, by its access key.
void recusaExistente(TF_Mapeamento& tela) {
    if (const auto e = pelaChave(tela)) Recusa(tela, textoChave(tela, *e), kCaptionInformacao);
}

}  // namespace

void ChecaNotaExistente(TF_Mapeamento& tela) {
    recusaExistente(tela);
    if (!peloNumero(tela)) return;
    const int r = ui::MessageDlg(
        "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou "
        "minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?",
        ui::mtConfirmation, {ui::mbYes, ui::mbNo});
    if (r != ui::IDYES) Recusa(tela, " - Operação não realizada!", kCaptionInformacao);
}

void TravaNotaExistente(TF_Mapeamento& tela) {
    // Held until the save's transaction ends: a second save of the document waits here for the first
    // to commit or roll back, then reads what it left.
    Banco().execute("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE");
    recusaExistente(tela);
}

}  // namespace xmlimport::save
