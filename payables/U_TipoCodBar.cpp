/*
 * Holds the rules for bar-code types and their layout fields as free functions that work on a
 * dataset or a key handed in by the forms. The New and Sai routines fill or check a row while it
 * is edited, the Confere routines run before a post and stop it with an abort, and the delete and
 * copy routines write to the database directly. NomeCampoValido is the one name check behind both
 * leaving the field and posting it. Delete and copy open a transaction when none is running and
 * otherwise work inside the caller's, which then has to finish it.
 */
#include "payables/U_TipoCodBar.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "platform/db/Session.h"
#include "shell/ValorBanco.h"

namespace payables {

namespace {

const char* const kAdvertencia = ".:: Advertência ::.";

// Null reads as 0, so a row without a key or bank is queried with 0 instead of null.
double numero(data::DataSet& ds, const char* campo) {
    data::Field& f = ds.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsFloat();
}

// The count comes first because a SELECT INTO that finds no row raises an error in Oracle; a
// source that does not exist therefore copies nothing and reports nothing. The insert of the type
// leaves out CODIGO_BARRA_PADRAO, so the source's default mark is not carried to the destination
// bank. V_ID links the copied fields to the new type.
const char* const kBlocoCopia =
    "DECLARE /*PRG #3564*/\n"
    "  V_EXISTE NUMBER;\n"
    "  V_ID NUMBER;\n"
    "  V_DESCRICAO VARCHAR2(60);\n"
    "BEGIN\n"
    "  SELECT COUNT(1) INTO V_EXISTE FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem;\n"
    "  IF V_EXISTE > 0 THEN\n"
    "    SELECT DESCRICAO INTO V_DESCRICAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem;\n"
    "    SELECT KORVA_FIN.SQ_TIPO_CODBAR.NEXTVAL INTO V_ID FROM DUAL;\n"
    "    INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO)\n"
    "    VALUES (V_ID, :Codigo_Banco_Destino, V_DESCRICAO);\n"
    "    FOR R IN (SELECT * FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem) LOOP\n"
    "      INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM, DESCRICAO,\n"
    "                                           NOME_CAMPO, POSICAO, TAMANHO, TIPO)\n"
    "      VALUES (KORVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, V_ID, :Codigo_Banco_Destino, R.ORDEM, R.DESCRICAO,\n"
    "              R.NOME_CAMPO, R.POSICAO, R.TAMANHO, R.TIPO);\n"
    "    END LOOP;\n"
    "  END IF;\n"
    "END;";

}  // namespace

// The type's own key is excluded, so saving the present default again does not count as a second
// one.
bool ExisteTipoCodBarPadrao(double banco, double idTipo) {
    return !shell::BancoDados()
                .query("SELECT /*PRG# 3467*/ CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR\n"
                       " WHERE CODIGO_BARRA_PADRAO = 1 AND CODIGO_BANCO = :CODIGO_BANCO AND ID_TIPO_CODBAR <> :ID_TIPO_CODBAR",
                       {{"CODIGO_BANCO", db::Value(banco)}, {"ID_TIPO_CODBAR", db::Value(idTipo)}})
                .empty();
}

void ConfereTipoCodBar(data::DataSet& tipo, bool padrao) {
    if (padrao && ExisteTipoCodBarPadrao(numero(tipo, "CODIGO_BANCO"), numero(tipo, "ID_TIPO_CODBAR"))) {
        ui::MessageDlgCaption(".:: Informação ::.",
                              "Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.",
                              ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
    // Reached only when the check passed; the stored flag comes from the argument, not from what
    // the field held.
    tipo.FieldByName("CODIGO_BARRA_PADRAO").SetAsFloat(padrao ? 1 : 0);
}

void NovoTipoCodBar(data::DataSet& tipo, double banco) {
    tipo.FieldByName("ID_TIPO_CODBAR").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_TIPO_CODBAR"));
    tipo.FieldByName("CODIGO_BANCO").SetAsFloat(banco);
    tipo.FieldByName("CODIGO_BARRA_PADRAO").SetAsFloat(0);
}

bool NomeCampoValido(const std::string& nome) {
    try {
        // ALL_TAB_COLUMNS lists only what the connected user may access, so a user without rights
        // on the table gets false for its columns too.
        return !shell::BancoDados()
                    .query("SELECT /*PRG# 3496*/ COLUMN_NAME FROM ALL_TAB_COLUMNS\n"
                           " WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE' AND COLUMN_NAME = :COLUMN_NAME",
                           {{"COLUMN_NAME", db::Value::text(nome)}})
                    .empty();
    } catch (const std::exception&) {
        return false;
    }
}

void SaidaNomeCampo(data::DataSet& campo) {
    data::Field& nome = campo.FieldByName("NOME_CAMPO");
    // An empty name may be left without a message here; ConfereCampoConfigBoleto checks it again
    // at the post.
    if (nome.IsNull() || nome.AsString().empty()) return;
    if (!NomeCampoValido(nome.AsString())) {
        ui::MessageDlg("Nome de Campo Inválido!", ui::mtError, {ui::mbOK});
        // No abort: the clerk can leave the field, and the post is what refuses the name.
        return;
    }
    data::Field& descricao = campo.FieldByName("DESCRICAO");
    // A row that is already stored keeps its description, even an empty one, and a typed
    // description is not replaced.
    if (campo.State() == data::DataSetState::Insert && (descricao.IsNull() || descricao.AsString().empty()))
        descricao.SetAsString(nome.AsString());
}

void ConfereCampoConfigBoleto(data::DataSet& campo) {
    data::Field& nome = campo.FieldByName("NOME_CAMPO");
    if (!NomeCampoValido(nome.IsNull() ? "" : nome.AsString())) {
        ui::MessageDlg("Nome de Campo Inválido!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

void NovoCampoConfigBoleto(data::DataSet& campo, double idTipo) {
    campo.FieldByName("SEQUENCIAL_CONFIG_BOLETO").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_CONFIG_BOLETO"));
    campo.FieldByName("ID_TIPO_CODBAR").SetAsFloat(idTipo);
    // Written back so that a null kind becomes 0 in the row, and the order query below then counts
    // under the same kind the row carries.
    const double tipo = numero(campo, "TIPO");
    campo.FieldByName("TIPO").SetAsFloat(tipo);
    // One past the highest order, gaps left alone: stored orders 1, 2 and 5 give 6, and a kind
    // without fields gives 1.
    const db::Value ordem = shell::BancoDados().scalar(
        "Select /*PRG# 3467*/ nvl(max(ordem),0)+1 ordem from Korva_Fin.Config_Boleto\n"
        " where id_tipo_codbar = :ID_TIPO_CODBAR and tipo = :TIPO",
        {{"ID_TIPO_CODBAR", db::Value(idTipo)}, {"TIPO", db::Value(tipo)}});
    campo.FieldByName("ORDEM").SetAsFloat(ordem.isNull() ? 1 : ordem.asDouble());
}

bool ExcluiTipoCodBar(data::DataSet& tipos) {
    if (!tipos.Active() || tipos.IsEmpty()) {
        ui::MessageDlgCaption(kAdvertencia, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!", ui::mtWarning,
                              {ui::mbOK});
        ui::Abort();
    }
    const double id = numero(tipos, "ID_TIPO_CODBAR");
    const data::Variant n = shell::BuscaValorTabela("KORVA_FIN.CONFIG_BOLETO", "COUNT(1)", "ID_TIPO_CODBAR", data::Variant(id));
    const bool temCampos = !n.IsNull() && n.AsFloat() > 0;
    // No to this question aborts, whereas No to the next one returns false; callers have to expect
    // both ways out.
    if (temCampos && ui::MessageDlgCaption(".:: Confirmação ::.",
                                           "Existem registros de campos para esse tipo de CodBar.\r"
                                           "Deseja excluir eles para poder continuar?",
                                           ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        ui::Abort();
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return false;
    db::Session& s = shell::BancoDados();
    // With a transaction already open, the commit and the rollback below are left to whoever
    // opened it.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // Fields go before their type, so no field row is left naming a type that is gone.
        s.execute(" DELETE KORVA_FIN.CONFIG_BOLETO\n  WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR", {{"ID_TIPO_CODBAR", db::Value(id)}});
        s.execute("DELETE FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR", {{"ID_TIPO_CODBAR", db::Value(id)}});
        if (propria) s.commit();
    } catch (...) {
        if (propria) s.rollback();
        // Passed on after the rollback, so the caller does not take a failed delete for a finished
        // one.
        throw;
    }
    return true;
}

bool CopiaTipoCodBar(double idTipoCodBarOrigem, const std::string& bancoDestino) {
    const std::string texto = shell::AparaTexto(bancoDestino);
    const double destino = shell::TextoParaFloat(texto, 0);
    // A blank text is not looked up, because it would convert to 0 and search for bank 0.
    const data::Variant achado =
        texto.empty() ? data::Variant() : shell::BuscaValorTabela("KORVA_FIN.Banco", "CODIGO_BANCO", "CODIGO_BANCO", data::Variant(destino));
    if (achado.IsNull() || achado.AsString().empty()) {
        ui::MessageDlgCaption(kAdvertencia,
                              "Banco Destino informado (" + bancoDestino + ") não encontrado !\rInforme um Banco válido!",
                              ui::mtWarning, {ui::mbOK});
        return false;
    }
    db::Session& s = shell::BancoDados();
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        s.execute(kBlocoCopia, {{"id_tipo_codbar_origem", db::Value(idTipoCodBarOrigem)},
                                {"Codigo_Banco_Destino", db::Value(destino)}});
    } catch (const std::exception& e) {
        ui::MessageDlgCaption(kAdvertencia, std::string("Problemas ao Copiar Tipo. Processo Cancelado!\r\r") + e.what(),
                              ui::mtWarning, {ui::mbOK});
        if (propria) s.rollback();
        // True says the destination was accepted, not that rows were copied; the message above has
        // already reported the failure.
        return true;
    }
    if (propria) s.commit();
    return true;
}

}  // namespace payables
