// Bank slips after a send: the remittance type of the titles' account chooses the module's own slip
// screen ("SM") or the slip-registration service ("PM", "PA"); the own slips go only to notes whose
// collection kind is not a card one, and only when every account of their titles may print slips.
#include <exception>

#include "bankslips/run/Gerenciador.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Permissoes.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/U_Preview.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVerde;
using manager::corLogVermelho;

namespace {

// What the slip run reads of the manager while the manager's slip step runs.
class PortaGerenciadorBoletos : public bankslips::run::GerenciadorDocumentos {
public:
    // The manager in force is remembered before this one replaces it, so that the destructor can
    // put it back and runs may nest.
    explicit PortaGerenciadorBoletos(manager::TF_eDoc& f) : f_(f), anterior_(bankslips::run::F_eDoc()) {
        bankslips::run::DefineGerenciador(this);
    }
    ~PortaGerenciadorBoletos() override { bankslips::run::DefineGerenciador(anterior_); }
    bool Visivel() const override { return f_.Visible(); }
    bool AbaNFeVisivel() const override { return f_.TabSheetNFe->TabVisible; }
    bool AbaNFSeVisivel() const override { return f_.TabSheetNFSe->TabVisible; }
    void exibirLog(const std::string& texto, ui::Color cor) override { f_.exibirLog(texto, cor); }

private:
    manager::TF_eDoc& f_;
    bankslips::run::GerenciadorDocumentos* anterior_;
};

// The module's own slip screen.
class TelaBoletosPropria : public TelaBoletos {
public:
    explicit TelaBoletosPropria(manager::TF_eDoc& f)
        : f_(f), porta_(f), tela_(ui::createForm<bankslips::screen::TF_eDocImpressaoBoleto>(&f)) {}
    void setEmpresa(double empresa) override { tela_->Empresa = empresa; }
    void setEnviaBoletoApenasSeNaoExistir(bool valor) override { tela_->SetEnviaBoletoApenasSeNaoExistir(valor); }
    bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool enviar, bool somenteLinhaDigitavel) override {
        using bankslips::screen::TOperacaoBoleto;
        // The two enums share their value names but are distinct types, so the operation is
        // translated by name and not cast. Inside this method the unqualified name means the
        // screen's enum, hence the shipment qualifier on the parameter's values.
        const TOperacaoBoleto op = operacao == shipment::TOperacaoBoleto::opEnviar      ? TOperacaoBoleto::opEnviar
                                   : operacao == shipment::TOperacaoBoleto::opReenviar ? TOperacaoBoleto::opReenviar
                                                                                       : TOperacaoBoleto::opVisualizar;
        return tela_->GerenciarGeracaoBoleto(op, enviar, somenteLinhaDigitavel);
    }
    bool visualizarDuplicatas() override {
        data::Query& q = tela_->Q_Duplicata;
        // Closing and opening again makes the query read the notes that key 8 holds now, not those
        // of an earlier run.
        q.Close();
        q.Open();
        // Returning here keeps an empty preview from being created and shown.
        if (q.IsEmpty()) return false;
        ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(&f_));
        previa->Execute(tela_->ppRpDuplicata());
        return true;
    }

private:
    manager::TF_eDoc& f_;
    // Must stay declared before tela_: members are built in this order and destroyed in reverse,
    // so the manager is installed before the screen exists and given back only after the screen is
    // gone.
    PortaGerenciadorBoletos porta_;
    ui::Freed<bankslips::screen::TF_eDocImpressaoBoleto> tela_;
};


// The order's collection kind wins over the note's: an order of kind 'CA' marks the note 'S' even
// if the note itself has another kind. The outer joins keep notes without an order or a kind,
// which come out as 'N'. Reads the notes of key 7, so that key must be filled first.
const char* kDocumentosFinanceiros =
    "SELECT /*PRG #9078*/ S.CODIGO_EMPRESA, S.SEQUENCIAL_ROMANEIO,"
    " CASE WHEN NVL(EP.TIPO, ES.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA, S.SEQUENCIAL_NOTA_SAIDA"
    " FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA EP, KORVA_FIN.ESPECIE_COBRANCA ES"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " AND P.SEQUENCIAL_PEDIDO(+) = S.SEQUENCIAL_PEDIDO AND EP.ID_ESPECIE_COBRANCA(+) = P.ID_ESPECIE_COBRANCA"
    " AND ES.ID_ESPECIE_COBRANCA(+) = S.ID_ESPECIE_COBRANCA"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC";

// The account of a title is its corresponding account, else its own, else the one of its bank.
// Grouping leaves one row per collection kind, account and authorization, so ten titles alike are
// checked once. The outer join on the account keeps titles without one, with CONTA_CORRENTE null.
const char* kContasBoleto =
    "SELECT /*PRG #9079*/ G.ID_ESPECIE_COBRANCA, G.CONTA_CORRENTE, G.SUPPLIER_CODIGO_AUTORIZACAO,"
    " C.NUMERO_CONTA || '-' || C.DIGITO CONTA"
    " FROM (SELECT T.ID_ESPECIE_COBRANCA,"
    " NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)) CONTA_CORRENTE,"
    " T.SUPPLIER_CODIGO_AUTORIZACAO"
    " FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA S,"
    " KORVA_FIN.BANCO B"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    " AND S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
    " AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " AND B.CODIGO_BANCO(+) = T.CODIGO_BANCO"
    " GROUP BY T.ID_ESPECIE_COBRANCA,"
    " NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)),"
    " T.SUPPLIER_CODIGO_AUTORIZACAO) G, KORVA_FIN.CONTA_CORRENTE C"
    " WHERE C.SEQUENCIAL_CONTA_CORRENTE(+) = G.CONTA_CORRENTE"
    " ORDER BY G.CONTA_CORRENTE, G.ID_ESPECIE_COBRANCA";

}  // namespace

std::unique_ptr<TelaBoletos> criaTelaBoletos(manager::TF_eDoc& f) { return std::make_unique<TelaBoletosPropria>(f); }

// A single instance for the whole process, created at the first call; a client put into it stays
// until it is replaced.
ClientesExpedicao& clientesExpedicao() {
    static ClientesExpedicao c;
    return c;
}

// Failures other than AgentFailure end here, as a log line or silently for an abort, so a slip
// problem does not reach the send that called it.
void processarBoletosAposEnvio(manager::TF_eDoc& f, data::Query& Q) {
    try {
        // Reopened so that the rows show the situation after the send.
        Q.Close();
        Q.Open();
        std::string tipo;
        tipoRemessaContaPlugBoleto(f, tipo);
        if (tipo == "SM") {
            // The row the query opens on decides for the whole batch: if it already has a typed
            // line, the slips are resent instead of generated. The emptiness and FindField tests
            // come first because Q may have no rows or lack the column.
            const bool comLinha = !Q.IsEmpty() && Q.FindField("LINHA_DIGITAVEL") &&
                                  !shell::AparaTexto(Q.FieldByName("LINHA_DIGITAVEL").AsString()).empty();
            gerarEnviarBoletos(f, Q, comLinha ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar);
        } else if (tipo == "PM" || tipo == "PA") {
            registrarBoletosPlugBoleto(f);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // A refusal already showed its box.
    } catch (const std::exception& e) {
        f.exibirLog(e.what(), corLogVermelho);
    }
}

// Works through two key lists in the shared CLAUSULA_IN table: key 7 takes the notes and feeds the
// queries on documents and accounts, key 9 takes the exit notes that get slips and feeds the slip
// screen.
void gerarEnviarBoletos(manager::TF_eDoc& f, data::Query& Q, TOperacaoBoleto Operacao) {
    auto limpa = [] {
        shell::LimpaClausulaIn(7);
        shell::LimpaClausulaIn(9);
    };
    try {
        // Both keys are emptied before use and again on each way out, since leftover rows would be
        // taken for notes of the next run.
        limpa();
        // Only documents whose SITUACAO starts with "A" enter key 7; the others get no slip.
        for (Q.First(); !Q.Eof(); Q.Next())
            if (Q.FieldByName("SITUACAO").AsString().rfind("A", 0) == 0)
                shell::InsereClausulaIn(7, data::Variant(Q.FieldByName("ID_NOTA_FISCAL").AsFloat()));

        data::Query docs("Q_Documentos_Financeiros");
        docs.SQL().SetText(kDocumentosFinanceiros);
        // Opened only now, because its statement reads the key 7 filled by the loop above.
        docs.Open();
        int comBoleto = 0;
        double empresa = 0;
        for (docs.First(); !docs.Eof(); docs.Next()) {
            empresa = docs.FieldByName("CODIGO_EMPRESA").AsFloat();
            // Card notes stay out of key 9 and out of the count, so a batch of card notes alone
            // never creates the screen.
            if (docs.FieldByName("DUPLICATA").AsString() == "S") continue;
            shell::InsereClausulaIn(9, data::Variant(docs.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat()));
            ++comBoleto;
        }
        // Asked again although processarBoletosAposEnvio has done so, because this function can
        // also be called directly.
        std::string tipo;
        tipoRemessaContaPlugBoleto(f, tipo);
        if (tipo == "SM" && comBoleto > 0) {
            // Lives until the end of this block, so the screen is gone and the previous manager is
            // back before the keys are cleared.
            std::unique_ptr<TelaBoletos> tela = criaTelaBoletos(f);
            tela->setEmpresa(empresa);
            tela->setEnviaBoletoApenasSeNaoExistir(true);
            f.exibirLog("", corLogPreto);
            // Needs key 7 still filled. A refusal skips the generation without a log line from
            // here.
            if (verificarContasBoleto(f)) {
                f.exibirLog("Iniciando geração e envio dos Boletos...", corLogPreto);
                if (tela->GerenciarGeracaoBoleto(Operacao, true, false))
                    f.exibirLog("Geração dos Boletos Concluída...", corLogVerde);
                else
                    f.exibirLog("Falha no Envio dos Boletos!", corLogVermelho);
            }
        }
        limpa();
    } catch (const ui::AgentFailure&) {
        // The keys are cleared before the failure goes on to the caller, which would not do it.
        limpa();
        throw;
    } catch (const std::exception& e) {
        limpa();
        f.exibirLog(e.what(), corLogVermelho);
    }
}

bool verificarContasBoleto(manager::TF_eDoc&) {
    const db::ResultSet grupos = banco().query(kContasBoleto);
    // No titles means nothing to print, so the answer is a refusal and not a trivially true "all
    // accounts pass".
    if (grupos.empty()) return false;
    for (std::size_t i = 0; i < grupos.rows.size(); ++i) {
        const db::Value& autorizacao = grupos.at(i, "SUPPLIER_CODIGO_AUTORIZACAO");
        // A group whose titles carry an authorization code skips the account check altogether.
        if (!autorizacao.isNull() && !autorizacao.asString().empty()) continue;
        const db::Value& conta = grupos.at(i, "CONTA");
        const db::Value& especie = grupos.at(i, "ID_ESPECIE_COBRANCA");
        const db::Value& contaCorrente = grupos.at(i, "CONTA_CORRENTE");
        // The first account that fails refuses the whole batch. A title without an account is
        // still checked, with an empty number and zero as its account.
        if (!shell::VerificaHomologacaoBoleto(conta.isNull() ? "" : conta.asString(), true,
                                              contaCorrente.isNull() ? 0 : contaCorrente.asDouble(),
                                              especie.isNull() ? 0 : especie.asDouble()))
            return false;
    }
    return true;
}

}  // namespace edoc::shipment
