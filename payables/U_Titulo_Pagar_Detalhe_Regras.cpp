// The editing states of the detail form: which controls the user may change, decided at every show
// from the title's state, the opener, the approval, the origin and a few settings. The rules run in
// their show order and a later one overrides an earlier one on the same control.
#include <initializer_list>

#include "payables/AuxiliaresTitulo.h"
#include "payables/CabecalhoNotaAberta.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"

namespace payables {

namespace {

using Controles = std::initializer_list<ui::Control*>;

void habilita(Controles cs, bool v) {
    for (ui::Control* c : cs) c->SetEnabled(v);
}

// The flag says whether the user may write, so it is the inverse of ReadOnly. Enabled is a
// separate switch, and a control needs both to be editable.
void escreve(Controles cs, bool v) {
    for (ui::Control* c : cs) c->ReadOnly = !v;
}

// An empty setting counts as not 1.
bool configuracaoUm(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return !v.IsNull() && v.AsString() == "1";
}

bool metodoC() {
    const data::Variant v = shell::LerConfiguracao("CALCULO_FATURAMENTO");
    return !v.IsNull() && v.AsString() == "METODO_C";
}

}  // namespace

// Sets the company field both ways, not just to locked. Whatever an earlier rule decided for
// DBEdit20 and b_Empresa is therefore replaced by the replication setting.
void TF_Titulo_Pagar_Detalhe::EmpresaPorReplicacao() {
    const bool livre = !configuracaoUm("utiliza_replicacao_dados");
    habilita({DBEdit20, b_Empresa}, livre);
    DBEdit20->ReadOnly = !livre;
}

// Uses the same three origins as RG_OrigemChange, and the two must agree, or the tab would differ
// between showing the form and changing the origin.
void TF_Titulo_Pagar_Detalhe::AbaNotaPorOrigem() {
    const std::string o = Origem();
    const bool nota = o == "M" || o == "T" || o == "A";
    Label32->SetVisible(nota);
    mostraAba(*TabSheet6, nota);
}

// While an invoice header is open the group is left exactly as it is, so neither a request to
// enable nor one to disable has any effect.
void TF_Titulo_Pagar_Detalhe::OrigemHabilitada(bool v) {
    if (!ExisteCabecalhoAberto()) RG_Origem->SetEnabled(v);
}

// Opens the basic fields of a new title. Stored titles are handled by the rules that follow.
void TF_Titulo_Pagar_Detalhe::R1() {
    if (browse_.Q_TituloPagar.State() != data::DataSetState::Insert) return;
    OrigemHabilitada(true);
    habilita({DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7, DBEdit2,
              b_Fornecedor},
             true);
    AbaNotaPorOrigem();
}

// Applies to stored titles, and only where approval of payments is switched on. The codes "A" and
// "V" count as approved, and any other value, including an empty one, as not approved.
void TF_Titulo_Pagar_Detalhe::R2() {
    data::Query& t = browse_.Q_TituloPagar;
    if (t.State() != data::DataSetState::Edit && t.State() != data::DataSetState::Browse) return;
    if (!configuracaoUm("APROVACAO_PAGAMENTO")) return;
    const std::string situacao = t.FieldByName("SITUACAO_APROVACAO").AsString();
    const bool aprovado = situacao == "A" || situacao == "V";
    // An unapproved title is still open to change. The return also skips the employee query at the
    // end, so altera_distribuicao keeps its value in this case.
    if (!aprovado) {
        OrigemHabilitada(true);
        habilita({DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7, DBEdit2, b_Fornecedor,
                  AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4},
                 true);
        DBComboBox1->Color_ = ui::clWindow;
        AbaNotaPorOrigem();
        EmpresaPorReplicacao();
        return;
    }
    // Approval locks the supplier, dates and value of a title unless its origin is "P". DBEdit1
    // and the two observation fields remain usable, and the invoice tab is shown whatever the
    // origin.
    if (Origem() != "P") {
        habilita({DBEdit13, B_Local, DBEdit15, B_Especie, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7,
                  DBEdit2, b_Fornecedor, AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4},
                 false);
        OrigemHabilitada(false);
        DBComboBox1->Color_ = ui::clMenu;
        DBEdit1->SetEnabled(true);
        mostraAba(*TabSheet6, true);
        escreve({edmObservacao, edmObservacaoPagEletronico}, true);
    } else {
        OrigemHabilitada(true);
        habilita({DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7}, true);
        mostraAba(*TabSheet6, false);
    }
    EmpresaPorReplicacao();
    // Reads the permission of the connected database user. Without an employee row, both the flag
    // and the distribution buttons stay as they were. AtivaDesativaControle uses the flag later,
    // which makes this more than a local setting.
    db::ResultSet r = db::database("Data_Base").query("SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KORVA_RH.FUNCIONARIO\nWHERE USERNAME = USER");
    if (r.empty()) return;
    altera_distribuicao = r.rows[0][0].asDouble() != 0;
    habilita({b_adiciona, b_modifica, b_exclui}, altera_distribuicao);
}

// A title that has an integration date and a nonzero NUMERO_RECNO_DATAFLEX gets its origin group
// enabled again, which undoes a lock set by R2.
void TF_Titulo_Pagar_Detalhe::R3() {
    data::Query& t = browse_.Q_TituloPagar;
    if (!t.FieldByName("DATA_INTEGRACAO").IsNull() && num(t.FieldByName("NUMERO_RECNO_DATAFLEX").Value()) != 0)
        OrigemHabilitada(true);
}

// AtivaOuDesativa selects between two full sets of states. The open branch returns early, and the
// rest of the method is the locked form, with the exceptions that ALTERA_TITULO_PAGAR allows.
void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle() {
    const bool cabecalho = ExisteCabecalhoAberto();
    if (AtivaOuDesativa) {
        EmpresaPorReplicacao();
        habilita({DBEdit13, B_Local}, true);
        // With an open invoice header, neither the origin nor the commands for a new title are
        // released.
        if (!cabecalho) {
            RG_Origem->ReadOnly = false;
            B_Novo->SetVisible(true);
            Novo1->Enabled = true;
        }
        habilita({b_parcela, b_adiciona, b_modifica, b_exclui, DBEdit4, dbMultaPerc, dbMoraPerc, DBEdit12, DBEdit8, DBEdit9,
                  DBEdit16, DBEdit10, DBEdit11, DBEdit14, b_indice, b_Banco, b_add_ocorrencia, b_del_ocorrencia, DBEdit1,
                  b_Matricula, dbEdtTaxaBoleto, cxGridAnexos},
                 true);
        for (ui::MenuItem* m : {Adiciona1, Modifica1, Exclui1}) m->Enabled = true;
        escreve({edmObservacao, edmObservacaoPagEletronico}, true);
        return;
    }
    habilita({DBEdit13, B_Local}, false);
    if (!cabecalho) RG_Origem->ReadOnly = true;
    // Generating instalments stays possible on a locked title. b_parcelaClick does its own check
    // and does not save when AtivaOuDesativa is false.
    b_parcela->SetEnabled(true);
    // A user who may change the distribution keeps the buttons in their present state. The three
    // menu items are disabled regardless.
    if (!altera_distribuicao) habilita({b_adiciona, b_modifica, b_exclui}, false);
    for (ui::MenuItem* m : {Novo1, Adiciona1, Modifica1, Exclui1}) m->Enabled = false;
    habilita({B_Novo, DBEdit4, dbMultaPerc, dbMoraPerc, DBEdit12, DBEdit8, DBEdit9, DBEdit16, DBEdit10, DBEdit11, DBEdit14,
              b_indice, b_Banco, dbEdtTaxaBoleto},
             false);
    // All three conditions are needed: an open query, a row in it and a nonzero flag. If one
    // fails, the title counts as not changeable.
    const bool altera = browse_.Q_BloqueiaAlteracaoTitulo.Active() && !browse_.Q_BloqueiaAlteracaoTitulo.IsEmpty() &&
                        num(browse_.Q_BloqueiaAlteracaoTitulo.FieldByName("ALTERA_TITULO_PAGAR").Value()) != 0;
    EmpresaPorReplicacao();
    if (altera) {
        habilita({DBEdit15, DBEdit2, B_Especie, b_Fornecedor, DBDateEdit2, DBDateEdit3, DBEdit7, AdrockDBCalcEdit4, DBComboBox1,
                  DBDateEdit4, DBEdit1, b_Matricula},
                 true);
        DBComboBox1->Color_ = ui::clWindow;
        // The exception opens the general observation only, and the one for electronic payment
        // remains read-only.
        edmObservacao->ReadOnly = false;
        edmObservacaoPagEletronico->ReadOnly = true;
    } else {
        habilita({DBEdit15, DBEdit2, B_Especie, b_Fornecedor, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit7, AdrockDBCalcEdit4,
                  DBComboBox1, DBDateEdit4, DBEdit1, b_Matricula},
                 false);
        DBComboBox1->Color_ = ui::clMenu;
        escreve({edmObservacao, edmObservacaoPagEletronico}, false);
    }
}

// Under METODO_C, a stored title that has a numero_recno_dataflex gets its collection place and
// supplier back, even if the previous rules locked them.
void TF_Titulo_Pagar_Detalhe::R5() {
    if (!metodoC()) return;
    const db::Value recno = db::database("Data_Base")
                                .scalar("SELECT /*PRG #4044*/ numero_recno_dataflex, data_integracao FROM korva_fin.titulo_pagar "
                                        " Where sequencial_titulo_pagar = :sequencial_titulo_pagar ",
                                        {{"sequencial_titulo_pagar",
                                          num(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    if (recno.isNull()) return;
    habilita({DBEdit13, B_Local, DBEdit2, b_Fornecedor}, true);
    DBEdit2->Color_ = ui::clWindow;
}

// Decides on the collection place while a title is being edited under METODO_C. The first test may
// open or close it, and the two tests at the end can only open it.
void TF_Titulo_Pagar_Detalhe::R6() {
    data::Query& t = browse_.Q_TituloPagar;
    if (!EmEdicao() || !metodoC()) return;
    const data::Variant original = t.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value();
    // The days are counted by the database from its own date. With today the 10th, a due date on
    // the 12th gives 2 and one on the 11th gives 1. The date comes from the row on screen, the
    // other columns from the stored title.
    db::ResultSet r = db::database("Data_Base").query(
        " Select /*PRG #4044*/ sequencial_titulo_pagar, (trunc(:data_vencimento_original) - trunc(sysdate)) dias, "
        "numero_recno_dataflex, data_integracao, situacao_aprovacao    From korva_fin.titulo_pagar  Where "
        "sequencial_titulo_pagar = :sequencial_titulo_pagar ",
        {{"data_vencimento_original", original.IsNull() ? db::Value() : db::Value::dateTime(original.AsFloat())},
         {"sequencial_titulo_pagar", num(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    // A title not found in the table counts as 0 days with no record number and no approval state.
    const double dias = r.empty() ? 0 : r.rows[0][1].asDouble();
    const std::string recno = r.empty() ? "" : r.rows[0][2].asString();
    const std::string situacao = r.empty() ? "" : r.rows[0][4].asString();
    const bool edicao = t.State() == data::DataSetState::Edit;
    // A record number opens the place whatever the date. Otherwise an edited title needs more than
    // one day left, so 2 opens it and 1 closes it, while an insert is not changed here.
    if (!recno.empty())
        habilita({DBEdit13, B_Local}, true);
    else if (edicao)
        habilita({DBEdit13, B_Local}, dias > 1);
    if (edicao && browse_.titulo) habilita({DBEdit13, B_Local}, true);
    if (edicao && situacao == "N") habilita({DBEdit13, B_Local}, true);
}

// Only narrows what earlier rules allowed: a value field that is already disabled is left alone.
// One payment row is enough to lock the value and its index.
void TF_Titulo_Pagar_Detalhe::R7() {
    if (!DBEdit4->Enabled()) return;
    const bool pago = Q_Baixa.Active() && !Q_Baixa.IsEmpty();
    habilita({DBEdit4, b_indice}, !pago);
    DBEdit4->Color_ = pago ? ui::clBtnFace : ui::clWindow;
}

// A new title needs a company, so this reopens the field even where the replication setting closed
// it. ReadOnly is reset as well, because EmpresaPorReplicacao may have set it.
void TF_Titulo_Pagar_Detalhe::R8() {
    if (browse_.Q_TituloPagar.State() != data::DataSetState::Insert) return;
    DBEdit20->SetEnabled(true);
    DBEdit20->ReadOnly = false;
    b_Empresa->SetEnabled(true);
}

// For origin "M", looks up the collection place fixed for the connected user and the title's
// company. If there is one it is imposed and locked, otherwise the user chooses freely.
void TF_Titulo_Pagar_Detalhe::AjustaLocalCobranca() {
    data::Query& t = browse_.Q_TituloPagar;
    if (Origem() != "M") return;
    db::ResultSet r = db::database("Data_Base").query(
        "SELECT /*PRG #4044*/ p.codigo_empresa_local, e.razao_social\n"
        "  FROM korva_fin.parametro_local_cobranca p,\n"
        "       korva_fis.empresa e\n"
        " WHERE p.codigo_empresa_local = e.codigo_empresa\n"
        "   AND p.codigo_empresa = :codigo_empresa\n"
        "   AND upper(p.usuario) = upper(USER)",
        {{"codigo_empresa", std::int64_t(num(t.FieldByName("codigo_empresa").Value()))}});
    if (r.empty()) {
        DBEdit13->SetEnabled(true);
        DBEdit13->Color_ = ui::clWindow;
        B_Local->SetEnabled(true);
        return;
    }
    // A read-only view is not changed; the place then shows as stored.
    if (EmEdicao() &&
        (t.State() == data::DataSetState::Insert || num(t.FieldByName("codigo_empresa_local").Value()) == 0)) {
        // A new title takes the fixed place in any case. An edited one takes it only while its own
        // place is 0, so a place already stored is not replaced, although the controls below are
        // locked either way.
        t.FieldByName("codigo_empresa_local").SetAsFloat(r.rows[0][0].asDouble());
        t.FieldByName("razao_social_local").SetAsString(r.rows[0][1].asString());
    }
    DBEdit13->SetEnabled(false);
    DBEdit13->Color_ = ui::clMenu;
    B_Local->SetEnabled(false);
}

// Closes the whole entry for origin "L" except the observation for electronic payment. That field
// needs both switches set, since an earlier rule may have made it read-only.
void TF_Titulo_Pagar_Detalhe::R10() {
    if (Origem() != "L") return;
    habilita({DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit18, DBEdit20, DBEdit4, DBEdit7, dbMultaPerc, dbMoraPerc, DBEdit12,
              DBEdit8, DBEdit9, DBEdit14, DBEdit11, DBEdit16, DBEdit10, dbEdtTaxaBoleto, dbdtDocumento, B_Local, b_Empresa,
              B_Especie, b_Fornecedor, B_Contrato, b_Matricula, b_indice, b_Banco, DBDateEdit1, DBDateEdit2, DBDateEdit3,
              DBDateEdit4, edmObservacao, DBComboBox1, AdrockDBCalcEdit4, RG_Origem},
             false);
    edmObservacaoPagEletronico->SetEnabled(true);
    edmObservacaoPagEletronico->ReadOnly = false;
}

// An advance keeps its origin and supplier, and no instalments can be generated from it.
void TF_Titulo_Pagar_Detalhe::R11() {
    if (Origem() != "A") return;
    habilita({RG_Origem, DBEdit2, b_Fornecedor, b_parcela}, false);
}

// Applies to a title whose invoice is closed or which has a SEQUENCIAL_TRIBUTACAO_ENTRADA. Both
// containers are disabled first and a few controls are then reopened, so the order cannot be
// reversed.
void TF_Titulo_Pagar_Detalhe::R12() {
    data::Query& t = browse_.Q_TituloPagar;
    if (!v_nota_entrada_fechado && t.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").IsNull()) return;
    shell::HabilitaControles(*Panel1, false);
    shell::HabilitaControles(*PageControl1, false);
    habilita({b_modifica, SpeedButton2}, true);
    habilita({b_adiciona, b_parcela, SpeedButton3, b_exclui}, false);
    if (v_nota_entrada_fechado) {
        habilita({AdrockDBCalcEdit4, DBComboBox1}, false);
    } else {
        escreve({edmObservacao, edmObservacaoPagEletronico}, true);
        // SpeedButton3 was disabled a few lines above and comes back for this case only. The
        // observations need enabling as well as write access.
        habilita({edmObservacao, edmObservacaoPagEletronico, SpeedButton3, TabSheet5, b_add_ocorrencia, b_del_ocorrencia}, true);
    }
}

void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao() {
    data::Query& t = browse_.Q_TituloPagar;
    if (t.State() != data::DataSetState::Edit) return;
    const std::string situacao = t.FieldByName("SITUACAO_APROVACAO").AsString();
    // Limited to choice 4 with approval state "N" or "V". Other titles keep what the earlier rules
    // decided.
    if (RG_Origem->ItemIndex() != 4 || (situacao != "N" && situacao != "V")) return;
    for (ui::Control* c : Controles{DBDateEdit2, DBDateEdit3, DBEdit7, DBEdit1, DBEdit15}) {
        c->SetEnabled(true);
        c->Color_ = ui::clWindow;
    }
    habilita({B_Especie, edmObservacao, edmObservacaoPagEletronico, b_adiciona, b_modifica, b_exclui, RG_Origem}, true);
    // Of the first seven choices a forecast may only become "Outras Despesas".
    for (int i : {0, 1, 2, 4, 5, 6}) RG_Origem->SetItemEnabled(i, false);
    // Enabling single choices complements the enabling of the whole group above. Choices after the
    // seventh are not touched.
    RG_Origem->SetItemEnabled(3, true);
}

void TF_Titulo_Pagar_Detalhe::R14() {
    if (Origem() != "T") return;
    // The bar closes up over the hidden button: Grava 0, Sair 76, the separator 152, Gerar Parcelas 160.
    B_Novo->SetVisible(false);
    B_Novo->SetEnabled(false);
    // Called once the button is hidden, so that the remaining ones are arranged without it. The
    // menu item then loses its shortcut too, which closes the keyboard route to the same command.
    shell::OrdenaBotoesToolBar(*ToolBar1);
    Novo1->Visible = false;
    Novo1->Enabled = false;
    Novo1->ShortCut_ = 0;
}

// For origin "M" the company and the supplier are fixed. Running after R8, it also closes the
// company that R8 opened for a new title.
void TF_Titulo_Pagar_Detalhe::R15() {
    if (Origem() != "M") return;
    habilita({DBEdit20, b_Empresa, DBEdit2, b_Fornecedor}, false);
}

// Has to run after the rules that enable or disable these controls, since it only translates their
// final state into a colour. It also replaces colours set along the way, such as the one R5 gives
// DBEdit2.
void TF_Titulo_Pagar_Detalhe::R16() {
    for (ui::Control* c : Controles{DBEdit20, DBEdit15, DBEdit1, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit7, DBEdit2, DBEdit4})
        c->Color_ = c->Enabled() ? ui::clWindow : ui::clBtnFace;
}

// The browse decides whether the issue date may be changed. The colour is set here as well, so the
// method can be called on its own without R16.
void TF_Titulo_Pagar_Detalhe::AjustaDataEmissao() {
    const bool livre = browse_.habilitarDataEmissao(browse_.Q_TituloPagar);
    DBDateEdit1->SetEnabled(livre);
    DBDateEdit1->Color_ = livre ? ui::clWindow : ui::clBtnFace;
}

void TF_Titulo_Pagar_Detalhe::OrigensAposGravar(const std::string& origem) {
    if (origem == "O") RG_Origem->SetEnabled(false);
    // By the choice's code: a group built without the academic choice has none to disable.
    const auto desabilita = [this](const char* codigo) {
        if (const int i = IndiceOrigem(codigo); i >= 0) RG_Origem->SetItemEnabled(i, false);
    };
    // With the academic setting on, "C" stays available and "O" and "L" are disabled. Without it,
    // "C" and "O" are disabled and "L" is left alone. "A" is disabled in both cases.
    if (configuracaoUm("utiliza_academico")) {
        desabilita("O");
        desabilita("L");
    } else {
        desabilita("C");
        desabilita("O");
    }
    desabilita("A");
    // The hook is optional, and an empty one is skipped.
    if (desabilita_origem_avulso) desabilita_origem_avulso();
}

}  // namespace payables
