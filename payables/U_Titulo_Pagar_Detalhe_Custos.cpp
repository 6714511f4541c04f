// The "Distribuição Financeira" tab of the detail form: the title's cost rows with their totals, the
// right to change them, adding, changing and deleting a row, the new row's defaults, the checks
// before a row is posted, the lock of costs an incoming invoice generated, the generation of the
// costs from the invoice and the apportionment check.
#include <cmath>
#include <optional>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/Direitos.h"

namespace payables {

namespace {

// Counts a run in progress while it lives: one more on entry, one less on leaving (also by an error).
struct EmCurso {
    int& n;
    // The prefix increment yields the counter itself, so n is bound to the caller's variable and
    // the destructor lowers that same one. Nested runs add up: two inside each other give 2, and 0
    // again at the end.
    explicit EmCurso(int& contador) : n(++contador) {}
    ~EmCurso() { --n; }
    // A copy would lower the counter a second time when destroyed, so copying is ruled out.
    EmCurso(const EmCurso&) = delete;
    EmCurso& operator=(const EmCurso&) = delete;
};

// Reads the title's value from the database table and not from the form's cache. Comparing it with
// the edited VALOR shows whether the value has changed since the title was last stored: 500 stored
// and 550 on the form means it has.
double valorGuardado(data::Query& t) {
    return num(shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "VALOR", "SEQUENCIAL_TITULO_PAGAR",
                                       t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()));
}

// Declared here and defined in the second unnamed namespace further down; both blocks are the same
// namespace within one source file.
bool custoDaNota(data::Query& t);

const char* const kCustoDaNota =
    "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, é "
    "necessário ajustar a Distribuição Financeira da Nota!";

// The user's active cost objects linked to a ledger account whose number is the row's account.
const char* const kObjetosContaUsuario =
    " FROM KORVA_GER.OBJETO_CUSTO O, KORVA_GER.OBJETO_CUSTO_FUNCIONARIO C, KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO E,\n"
    "      KORVA_FIS.CONTA_CONTABIL CC, KORVA_RH.FUNCIONARIO F, KORVA_GER.EMPENHO EM\n"
    " WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
    "   AND E.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
    "   AND F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO\n"
    "   AND F.USERNAME = USER\n"
    "   AND O.ATIVO = 1\n"
    "   AND CC.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL\n"
    "   AND EM.CODIGO_EMPENHO = CC.CONTA\n"
    "   AND NVL(EM.CODIGO_EMPENHO,:Empenho) = :Empenho\n";

// The user's cost objects linked to the account for the company (plain chart).
const char* const kObjetosEmpenhoUsuario =
    " FROM KORVA_GER.OBJETO_CUSTO O, KORVA_GER.OBJETO_CUSTO_FUNCIONARIO C, KORVA_RH.FUNCIONARIO F, KORVA_GER.EMPENHO_CONTA E\n"
    " WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
    "   AND E.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
    "   AND F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO\n"
    "   AND F.Username = user\n"
    "   AND E.Codigo_Empenho = :Empenho\n"
    "   AND E.Codigo_Empresa = :Empresa\n";

}  // namespace

// The parameter is taken from the current title, so the query has to be closed and opened again to
// follow it. This runs after a row is inserted, deleted or scrolled to, and when the cost form
// closes.
void TF_Titulo_Pagar_Detalhe::ReabreTotalCusto() {
    Q_Total_Custo.Close();
    Q_Total_Custo.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Total_Custo.Open();
}

void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen(data::DataSet& ds) {
    data::Query& t = Browse().Q_TituloPagar;
    const std::string mascara = t.FieldByName("MASCARA").AsString();
    // FindField is used instead of FieldByName, so a total the query does not return is passed
    // over. The title's own mask gives both totals the format of its currency field.
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = mascara;
    // A title without costs shows its whole value as still to distribute.
    const bool comLinha = !ds.IsEmpty();
    std::vector<ui::DBText*> textos{DBText12};
    // The dialog may not exist, or may be one whose form is not the cost form; the cast then gives
    // null and only this form's text is set.
    if (auto* custo = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo*>(Dialogo(DialogoTitulo::Custo) ? Dialogo(DialogoTitulo::Custo)->Tela() : nullptr))
        textos.push_back(custo->DBText12);
    for (ui::DBText* x : textos) {
        if (!x) continue;
        // A title of 500 without cost rows shows 500 from its own VALOR. As soon as the total
        // query has a row, the text goes back to A_DISTRIBUIR.
        x->SetDataSource(comLinha ? &DS_Total_Custo : &Browse().DS_TituloPagar);
        x->SetDataField(comLinha ? "A_DISTRIBUIR" : "VALOR");
    }
}

// The return value is true on each path that returns, and the callers do not look at it. A refusal
// has to leave through recusa, so a new rule that merely returned false would stop nothing.
bool TF_Titulo_Pagar_Detalhe::VerificaPermissaoDistribuicao(int operacao) {
    static const char* const palavras[] = {"adicionar", "alterar", "excluir"};
    // The index picks the verb of the message: 0 add, 1 change, 2 delete. A number outside that
    // range falls back to 0 and does not read past the array.
    const std::string palavra = palavras[operacao < 0 || operacao > 2 ? 0 : operacao];
    db::Session& banco = db::database("Data_Base");
    const db::Value permite =
        banco.scalar("SELECT /*PRG #4050*/ PERMITE_EXCLUIR_DISTRIB_FIN FROM KORVA_RH.FUNCIONARIO  WHERE USERNAME = USER");
    // Without a stored right the answer is no: a null counts the same as 0.
    if (permite.isNull() || permite.asDouble() == 0)
        recusa("Usuário não possui permissão para " + palavra + " a Distribuição Financeira !", ui::mtInformation);
    // The second right matters only while payment approval is set to 1 and the title's state is
    // "A" or "V". Titles of origin "P" are let through before it is read.
    if (num(shell::LerConfiguracao("APROVACAO_PAGAMENTO")) != 1) return true;
    data::Query& t = Browse().Q_TituloPagar;
    const std::string situacao = t.FieldByName("SITUACAO_APROVACAO").AsString();
    if (situacao != "A" && situacao != "V") return true;
    if (t.FieldByName("ORIGEM").AsString() == "P") return true;
    const db::ResultSet r = banco.query("SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KORVA_RH.FUNCIONARIO\nWHERE USERNAME = USER");
    // The default is the reverse of the first right: a missing user row or a null allows the
    // operation, and only a stored 0 refuses it.
    if (!r.empty() && !r.rows[0][0].isNull() && r.rows[0][0].asDouble() == 0)
        recusa("Usuário não possui permissão para " + palavra + " a Distribuição Financeira de Títulos Aprovados ou Vistados !",
               ui::mtInformation);
    return true;
}


void TF_Titulo_Pagar_Detalhe::b_adicionaClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    // The right is checked before anything else, so a refused user neither stores the title nor
    // starts a row.
    VerificaPermissaoDistribuicao(0);
    // True when the title on the form differs from the stored one: it is new, being edited, or its
    // value has changed. A cost row points at the title's key, so such a title has to be stored
    // before the row.
    const bool guarda = t.State() == data::DataSetState::Insert || t.State() == data::DataSetState::Edit ||
                        num(t.FieldByName("VALOR").Value()) != valorGuardado(t);
    if (Browse().utiliza_devolucao == 1) {
        // The cost form's own save stores the row; the title stays as the list's caller keeps it.
        Q_Custo_Titulo_Pagar.Insert();
        MostraCustoDevolucao();
    } else if (guarda) {
        // Storing comes before the new row, whose default value is worked out from the totals in
        // the database. The title is then put back into edit, because the save leaves it in browse
        // state.
        GravarComCusto();
        if (!emEdicao(t)) t.Edit();
        Dialogo(DialogoTitulo::Custo)->NovoRegistro(Q_Custo_Titulo_Pagar);
    }
    if (!emEdicao(t)) t.Edit();
    // The hook is optional and may be unset, so it is tested before the call.
    if (desabilita_origem_avulso) desabilita_origem_avulso();
}

void TF_Titulo_Pagar_Detalhe::b_modificaClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    VerificaPermissaoDistribuicao(1);
    // Keeps the row unchanged when the button is disabled but the handler is reached some other
    // way.
    if (!b_modifica->Enabled()) return;
    if (Browse().utiliza_devolucao == 1) {
        // Without the update right the row is only shown, as the normal road shows it.
        if (shell::forms::LerDireitos().NO_Update) {
            Dialogo(DialogoTitulo::Custo)->AlteraRegistro(Q_Custo_Titulo_Pagar);
            return;
        }
        // The row is put into edit before the form opens, because in the return mode the form
        // posts and applies whatever is being edited.
        Q_Custo_Titulo_Pagar.Edit();
        MostraCustoDevolucao();
        return;
    }
    // Other than when adding, a title that is merely in edit state is not stored here. It has to
    // be new or to carry another value, since the costs are measured against the value in the
    // database.
    if (t.State() == data::DataSetState::Insert || num(t.FieldByName("VALOR").Value()) != valorGuardado(t))
        GravarComCusto();
    Dialogo(DialogoTitulo::Custo)->AlteraRegistro(Q_Custo_Titulo_Pagar);
}

void TF_Titulo_Pagar_Detalhe::b_excluiClick(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    VerificaPermissaoDistribuicao(2);
    // An empty list has no row to delete: nothing is asked and nothing is said.
    if (!Q_Custo_Titulo_Pagar.Active() || Q_Custo_Titulo_Pagar.IsEmpty()) return;
    if (Browse().utiliza_devolucao == 1) ExcluiDireto(Q_Custo_Titulo_Pagar);
    else Dialogo(DialogoTitulo::Custo)->ExcluiRegistro(Q_Custo_Titulo_Pagar);
    // The totals have to be read again before the test below, or the warning would still count the
    // deleted row.
    ReabreTotalCusto();
    std::string falta;
    // With no row left the whole title value is missing. Otherwise only a positive remainder is
    // reported, so a title that is fully or over distributed gives no warning.
    if (Q_Total_Custo.IsEmpty())
        falta = t.FieldByName("VALOR").AsString();
    else if (num(Q_Total_Custo.FieldByName("A_DISTRIBUIR").Value()) > 0)
        falta = Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsString();
    if (!falta.empty())
        ui::MessageDlg("Atenção! Faltam " + falta + " a serem distribuídos na apuração dos custos!!!", ui::mtWarning, {ui::mbOK});
}

// A row the person closed without saving is not left half entered in the list.
void TF_Titulo_Pagar_Detalhe::MostraCustoDevolucao() {
    // ShowModal returns once the form is closed. A row saved there was posted by the form's own
    // save and is in browse state again, so the Cancel below passes it by.
    Dialogo(DialogoTitulo::Custo)->Tela()->ShowModal();
    if (emEdicao(Q_Custo_Titulo_Pagar)) Q_Custo_Titulo_Pagar.Cancel();
}

// Runs on each new row, whichever way it was started. The key is fetched here and not at the save,
// so the row has its identity before it is posted.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert(data::DataSet& ds) {
    data::Query& t = Browse().Q_TituloPagar;
    ds.FieldByName("ID_CUSTO_TITULO_PAGAR").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_CUSTO_TITULO_PAGAR"));
    ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The proposed value is what is still open: for a title of 1000 with 600 distributed that is
    // 400, and for one without cost rows the full 1000. The totals must be fresh for this, hence
    // the reopening first.
    ReabreTotalCusto();
    if (!Q_Total_Custo.IsEmpty())
        ds.FieldByName("VALOR").SetValue(Q_Total_Custo.FieldByName("A_DISTRIBUIR").Value());
    else
        ds.FieldByName("VALOR").SetValue(t.FieldByName("VALOR").Value());
}

// The costs an incoming invoice generated for its own title: from the system's cost date on, they are
// adjusted in the invoice, not here.
namespace {

// True only when each condition is met: the title is linked to an invoice and has origin "M", the
// invoice has origin "M" and an entry date, and the start date is configured. Anything missing
// means the costs may be changed here.
bool custoDaNota(data::Query& t) {
    if (t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull() || t.FieldByName("ORIGEM").AsString() != "M") return false;
    const db::ResultSet n = db::database("Data_Base")
                                .query(" select /*PRG #1754*/ n.origem, n.data_entrada from korva_mat.nota_entrada n\n"
                                       " where n.sequencial_nota_entrada = :sequencial_nota_entrada",
                                       {{"sequencial_nota_entrada", num(t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())}});
    if (n.empty() || n.rows[0][0].asString() != "M" || n.rows[0][1].isNull()) return false;
    const data::Variant desde = shell::LerConfiguracao("Data_Sistema_Custo_NE");
    if (desde.IsNull()) return false;
    // The fraction of a date value is its time of day, so both sides are cut to whole days. A
    // start of 45000 and an entry at 45000.6 compare as equal, and the invoice counts.
    return std::floor(desde.AsFloat()) <= std::floor(n.rows[0][1].asDateTime());
}

}  // namespace

// The checks run in the order of their numbers, and the first that fails stops the post through
// recusa. Step 7 may change the row's cost object, so the values read at the top describe the row
// only up to that point.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost(data::DataSet& ds) {
    data::Query& t = Browse().Q_TituloPagar;
    db::Session& banco = db::database("Data_Base");
    const bool unificado = plano_contas_unificado != 0;
    const db::Value empenho = valor(ds.FieldByName("CODIGO_EMPENHO").Value());
    const bool comObjeto = !ds.FieldByName("CODIGO_OBJETO_CUSTO").IsNull();
    // A row without a cost object is compared as 0. That fits the nvl(...,0) in step 3, where an
    // account linked without an object is found by exactly this 0.
    const db::Value objeto = comObjeto ? valor(ds.FieldByName("CODIGO_OBJETO_CUSTO").Value()) : db::Value(0.0);
    const db::Value empresa = valor(t.FieldByName("CODIGO_EMPRESA").Value());
    auto* custo = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo*>(Dialogo(DialogoTitulo::Custo) ? Dialogo(DialogoTitulo::Custo)->Tela() : nullptr);
    // How many cost objects the account's ledger account has, as the cost form last read it.
    const auto objetosDaConta = [custo]() -> double {
        // An account not yet read counts as having 0 objects. The unified checks below refuse only
        // above 1, so without the cost form's data they let the row pass.
        if (!custo || !custo->Q_ContaContabil.Active() || custo->Q_ContaContabil.IsEmpty()) return 0;
        return custo->Q_ContaContabil.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat();
    };
    const auto conta = [&banco](const std::string& sql, const db::Params& p) { return banco.scalar(sql, p).asDouble(); };
    // This setting skips steps 1 and 2 only. The user's link to the cost object is still asked for
    // in step 4.
    const bool metodoC = shell::LerConfiguracao("calculo_faturamento").AsString() == "METODO_C";
    // 1, 2: the account and the cost object allowed to the user.
    if (!metodoC) {
        if (!unificado) {
            // In the plain chart the user is not linked to the account directly: the count follows
            // the user's cost objects to the accounts they are tied to in this company. Zero means
            // none of them leads to this account.
            if (conta("select /*PRG #4044*/ count(*) from korva_ger.objeto_custo_funcionario c, korva_ger.empenho_conta e,\n"
                      "       korva_ger.empenho em, korva_rh.funcionario f\n"
                      " where c.codigo_objeto_custo = e.codigo_objeto_custo and e.codigo_empresa = :empresa\n"
                      "   and e.codigo_empenho = :empenho and em.codigo_empenho = e.codigo_empenho\n"
                      "   and f.codigo_funcionario = c.codigo_funcionario and f.username = user",
                      {{"empresa", empresa}, {"empenho", empenho}}) == 0)
                recusa("Empenho Inexistente ou não permitido para o usuário!", ui::mtWarning);
        } else if (conta(std::string("select /*PRG #4044*/ count(*)\n") + kObjetosContaUsuario, {{"Empenho", empenho}}) == 0 &&
                   objetosDaConta() > 1) {
            recusa("Conta Contábil Inexistente ou não permitida para o usuário!", ui::mtWarning);
        }
        if (comObjeto) {
            if (!unificado) {
                if (conta(std::string("select /*PRG #4044*/ count(*)\n") + kObjetosEmpenhoUsuario +
                              "   AND O.Codigo_Objeto_Custo = :objeto",
                          {{"Empenho", empenho}, {"Empresa", empresa}, {"objeto", objeto}}) == 0)
                    recusa("Objeto Custo Inexistente ou não permitido para o usuário!", ui::mtWarning);
            } else if (conta(std::string("select /*PRG #4044*/ count(*)\n") + kObjetosContaUsuario + "   AND O.Codigo_Objeto_Custo = :Objeto",
                             {{"Empenho", empenho}, {"Objeto", objeto}}) == 0 &&
                       objetosDaConta() > 1) {
                recusa("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no "
                       "Plano de Contas Unificado, aba Objeto Custo!",
                       ui::mtWarning);
            }
        }
    }
    // 3: the pair of account and cost object exists.
    if (!unificado) {
        // The account must also be active and financial here, which step 1 does not ask. The
        // company is part of the key, so a pair that exists for another company does not count.
        if (conta("select /*PRG #4044*/ count(*) from korva_ger.empenho_conta ec, korva_ger.empenho e\n"
                  " where e.codigo_empenho = ec.codigo_empenho and e.ativo = 1 and e.tipo_empenho_financeiro = 1\n"
                  "   and ec.codigo_empenho = :empenho and ec.codigo_empresa = :empresa\n"
                  "   and nvl(ec.codigo_objeto_custo,0) = :objeto",
                  {{"empenho", empenho}, {"empresa", empresa}, {"objeto", objeto}}) == 0)
            recusa("Empenho não cadastrado ou não permitido para o objeto de custo!", ui::mtWarning);
    } else if (conta("select /*PRG #4044*/ count(*) from korva_fis.conta_contabil_objeto_custo e, korva_fis.conta_contabil cc,\n"
                     "       korva_ger.empenho em\n"
                     " where e.codigo_objeto_custo = :objeto and cc.codigo_conta_contabil = e.codigo_conta_contabil\n"
                     "   and cc.conta = em.codigo_empenho and em.codigo_empenho = :empenho",
                     {{"objeto", objeto}, {"empenho", empenho}}) == 0 &&
               objetosDaConta() > 1) {
        recusa("Conta Contábil não cadastrada ou não permitida para o objeto de custo!", ui::mtWarning);
    }
    // 4: the cost object active, assigned to the user and valid for the account.
    if (comObjeto) {
        if (!unificado) {
            // The shared text for the plain chart has no test for an active object, so it is added
            // here. The one for the unified chart already contains it.
            if (conta(std::string("select /*PRG #4044*/ count(*)\n") + kObjetosEmpenhoUsuario +
                          "   AND C.Codigo_Objeto_Custo = :objeto AND O.Ativo = 1",
                      {{"Empenho", empenho}, {"Empresa", empresa}, {"objeto", objeto}}) == 0)
                recusa("Objeto Custo não cadastrado ou não permitido para o usuário!", ui::mtWarning);
        } else if (conta(std::string("select /*PRG #4044*/ count(*)\n") + kObjetosContaUsuario + "   AND O.Codigo_Objeto_Custo = :Objeto",
                         {{"Empenho", empenho}, {"Objeto", objeto}}) == 0 &&
                   objetosDaConta() > 1) {
            recusa("Objeto Custo não cadastrado ou não permitido para o usuário!", ui::mtWarning);
        }
    }
    // 5: the account's group holds expenses or non-operating items.
    if (banco.query("select /*PRG #4044*/ g.tipo from korva_ger.empenho e, korva_ger.grupo_empenho g\n"
                    " where g.codigo_grupo_empenho = e.codigo_grupo_empenho\n"
                    "   and e.codigo_empenho = :empenho\n   and g.tipo in ('D','I')",
                    {{"empenho", empenho}})
            .empty())
        recusa("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !", ui::mtError);
    // 6: the minimum due term of the company, or of the account.
    const auto data = [&t](const char* c) {
        return t.FieldByName(c).IsNull() ? db::Value() : db::Value::dateTime(num(t.FieldByName(c).Value()));
    };
    const db::ResultSet prazo = banco.query(
        "select /*PRG #4044*/ dias_minimo_vencimento, (trunc(:data_vencimento) - trunc(:data_emissao)) dias\n"
        "  from korva_fin.parametros\n where codigo_empresa = :empresa",
        {{"data_vencimento", data("DATA_VENCIMENTO")},
         {"data_emissao", data("DATA_EMISSAO")},
         {"empresa", valor(t.FieldByName("CODIGO_EMPRESA_LOCAL").Value())}});
    // No parameter row or a null means a minimum of 0, which turns the check off.
    double minimo = prazo.empty() || prazo.rows[0][0].isNull() ? 0 : prazo.rows[0][0].asDouble();
    // Days that cannot be worked out count as 0, and 0 days fall short of any positive minimum.
    const double dias = prazo.empty() || prazo.rows[0][1].isNull() ? 0 : prazo.rows[0][1].asDouble();
    // The aggregate returns a row even when nothing matches, and nvl turns its null into -1. That
    // keeps "no rule for this account" apart from a rule of 0 days.
    const double doEmpenho = banco
                                 .scalar("select /*PRG #4044*/ nvl(min(e.dias_minimo_vencimento),-1) dias_minimo_vencimento\n"
                                         "  from korva_fin.parametros_empenho e, korva_fin.parametros p\n"
                                         " where p.codigo_empresa = :empresa and p.id_parametro = e.id_parametro\n"
                                         "   and e.codigo_empenho = :empenho",
                                         {{"empresa", empresa}, {"empenho", empenho}})
                                 .asDouble();
    // The account's rule replaces the company's, also when it is lower. With 10 for the company,
    // an account rule of 0 switches the check off, while -1 leaves the 10 in force.
    if (doEmpenho >= 0) minimo = doEmpenho;
    // With a minimum of 10, a title due in 9 days is refused and one due in 10 passes. The release
    // is looked up only for a term that is too short, and any result other than 0 lets the title
    // through.
    if (minimo > 0 && dias < minimo &&
        shell::VerificaLiberacaoVencimento(num(t.FieldByName("CODIGO_EMPRESA").Value()), num(t.FieldByName("CODIGO_FORNECEDOR").Value()),
                                           t.FieldByName("NUMERO_TITULO").AsString(), usuarioMaiusculo(),
                                           num(t.FieldByName("DATA_VENCIMENTO").Value())) == 0)
        recusa("O prazo de vencimento deve ser maior que " + db::oracleNumberText(minimo) + " dias!", ui::mtInformation);
    // 7: the ledger account of the unified chart.
    if (custo && custo->plano_contas_unificado == 1) {
        // This acts on the very row being posted and may fill or clear its cost object. The
        // queries below therefore read the field again instead of using the variable objeto from
        // the top.
        custo->verifica_conta_contabil(empenho);
        const data::Query& q = custo->Q_ContaContabil;
        const bool comConta = q.Active() && !q.IsEmpty();
        const double objetos = comConta ? q.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() : 0;
        // As soon as the account has one object, the row must carry an active one that is linked
        // to it. A row without an object finds no match and is refused as well.
        if (objetos >= 1 &&
            conta("select /*PRG #1754*/ count(*) from korva_ger.objeto_custo o, korva_fis.conta_contabil_objeto_custo e\n"
                  " where o.codigo_objeto_custo = :objeto and o.ativo = 1\n"
                  "   and e.codigo_objeto_custo = o.codigo_objeto_custo and e.codigo_conta_contabil = :conta",
                  {{"objeto", valor(ds.FieldByName("CODIGO_OBJETO_CUSTO").Value())},
                   {"conta", comConta ? valor(q.FieldByName("CODIGO_CONTA_CONTABIL").Value()) : db::Value()}}) == 0)
            recusa("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ", ui::mtError);
        // An account that was not found, or whose POSSUI_CENTRO_CUSTO is 0, loses its cost object
        // without a message. Code and description are cleared together so the list shows no
        // leftover name.
        if ((!comConta || q.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat() == 0) && !ds.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) {
            ds.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
            ds.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
        }
        // The account has to be active and financial, in a group of type "D" or "I", and belong to
        // the title's company or to one that has it as a branch. POSSUI_FILHOS must return 0 for
        // it.
        if (!empenho.isNull() &&
            conta("select /*PRG #1754*/ count(*) from korva_ger.empenho e, korva_ger.grupo_empenho g, korva_fis.conta_contabil cc\n"
                  " where e.codigo_empenho = :empenho and e.ativo = 1 and e.tipo_empenho_financeiro = 1\n"
                  "   and g.codigo_grupo_empenho = e.codigo_grupo_empenho and g.tipo in ('D','I')\n"
                  "   and cc.conta = e.codigo_empenho\n"
                  "   and (cc.codigo_empresa = :empresa or cc.codigo_empresa in (select fi.codigo_empresa from korva_fis.filial fi\n"
                  "        where fi.codigo_empresa_filial = :empresa))\n"
                  "   and KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0",
                  {{"empenho", empenho}, {"empresa", empresa}}) == 0)
            recusa("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de "
                   "Contas! ",
                   ui::mtError);
    }
    // 8: the costs of an incoming invoice keep their account and cost object.
    if (custoDaNota(t)) {
        // Emptiness is compared before the numbers, so going from null to 5 or from 5 to null
        // counts as a change, while null to null and 5 to 5 do not.
        const auto mudou = [&ds](const char* c) {
            const data::Field& f = ds.FieldByName(c);
            return f.IsNull() != f.OldValue().IsNull() || (!f.IsNull() && f.AsFloat() != num(f.OldValue()));
        };
        // Rows of such a title may still be posted with another value, history or observation. New
        // rows and a different account or object are refused.
        if (ds.State() == data::DataSetState::Insert || mudou("CODIGO_EMPENHO") || mudou("CODIGO_OBJETO_CUSTO"))
            recusa(kCustoDaNota, ui::mtError);
    }
    // 9: the history by its code.
    ds.FieldByName("ID_HISTORICO")
        .SetValue(shell::BuscaValorTabela("KORVA_FIS.HISTORICO", "ID_HISTORICO", "Codigo_Historico", ds.FieldByName("CODIGO_HISTORICO").Value()));
}

// Deleting is refused for each row of such a title, whatever the row holds; the test looks at the
// title alone.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforeDelete(data::DataSet&) {
    if (custoDaNota(Browse().Q_TituloPagar)) recusa(kCustoDaNota, ui::mtError);
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterPost(data::DataSet&) {
    // The generation hook is optional, so a form on which it was not set just posts the row.
    if (GeraCustoTituloPagar) GeraCustoTituloPagar();
}

// Each move to another row asks the database for the totals again, so a loop over this dataset
// costs one query per step.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterScroll(data::DataSet&) { ReabreTotalCusto(); }


// The generation block of the invoice's costs for the title, inside the caller's transaction.
void TF_Titulo_Pagar_Detalhe::GeraBlocoCusto() {
    // This neither starts nor ends a transaction. Both callers open one if none is running and
    // roll it back if the block fails.
    data::Query& t = Browse().Q_TituloPagar;
    data::Query bloco("Q_GeraCusto");
    bloco.SQL().SetText(
        "BEGIN \n  KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR,"
        ":DATA_VENCIMENTO); \nEND; ");
    bloco.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    bloco.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The due date is passed as a whole day without its time; a null date stays null and is not
    // turned into day 0.
    const data::Variant vencimento = t.FieldByName("DATA_VENCIMENTO").Value();
    bloco.ParamByName("DATA_VENCIMENTO")
        .SetValue(vencimento.IsNull() ? data::Variant() : data::Variant(data::DateTime{std::floor(vencimento.AsFloat())}));
    bloco.ExecSQL();
    // The block writes the cost rows in the database, past this dataset. It has to be closed and
    // opened again to show them, with the title's key set anew.
    Q_Custo_Titulo_Pagar.Close();
    Q_Custo_Titulo_Pagar.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Custo_Titulo_Pagar.Open();
}

// The title stored from a sub-table button; a generation its post asked for runs after the apply,
// all in one transaction.
void TF_Titulo_Pagar_Detalhe::GravarComCusto() {
    data::Query& t = Browse().Q_TituloPagar;
    db::Session& banco = db::database("Data_Base");
    // Only the call that started the transaction may commit it or roll it back. Inside a caller's
    // transaction the error is passed on and the caller decides.
    const bool propria = !banco.inTransaction();
    // A rollback of its own gives the title's cache back what the save emptied, so the form still
    // holds the change the database gave up (a caller's transaction does that itself).
    std::optional<data::UpdatesJournal> aplicados;
    // The journal has to exist before the save empties the title's cache, or there would be
    // nothing to give back after a rollback.
    if (propria) {
        banco.startTransaction();
        aplicados.emplace();
    }
    // While this counter is above 0, a generation asked for by the title's post does not run at
    // once. GeraCustoTituloPagarNota sets geraCustoAposAplicar instead, and the request is met
    // below.
    const EmCurso salvando(salvandoTitulo);
    try {
        Gravar(t);
        // The title must be in the database before the block runs, as the block finds it there by
        // its key. The flag is lowered first, so one request leads to one generation.
        if (geraCustoAposAplicar) {
            geraCustoAposAplicar = false;
            GeraBlocoCusto();
        }
        if (propria) banco.commit();
    } catch (...) {
        // A request left standing after a failed save would make the next save generate costs that
        // nobody asked for.
        geraCustoAposAplicar = false;
        // The failure may already have ended the transaction, so it is tested again before the
        // rollback. The journal is restored after that, and the error then goes on to the caller.
        if (propria && banco.inTransaction()) banco.rollback();
        if (aplicados) aplicados->Restore();
        throw;
    }
}

// The framework's save of the title, known to the cost generation its post runs.
void TF_Titulo_Pagar_Detalhe::Grava() {
    // The counter stays raised until the framework's save returns or throws, so a post anywhere
    // inside it is recognised as part of this form's save.
    const EmCurso salvando(salvandoTitulo);
    TF_DetailGrid2::Grava();
}

// Generates the costs again when the title comes from an invoice and either has no costs yet or
// has a new value. Depending on the title's state it does so at once or leaves a request for the
// save that is running.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagarNota() {
    // The save further down posts the title, which can lead back into this method. The inner call
    // returns here, so the costs are not generated twice.
    if (geraCustoProfundidade > 0) return;
    const EmCurso guarda(geraCustoProfundidade);
    data::Query& t = Browse().Q_TituloPagar;
    // The value edit's own exit runs first.
    if (ActiveControl() == DBEdit7 && dbMultaPerc->CanFocus()) SetActiveControl(dbMultaPerc);
    if (!t.Active() || t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) return;
    // With costs present and the value unchanged there is nothing to do: 500 stored and 500 on the
    // form ends here, while 520 goes on. A title without costs goes on even when its value is the
    // same.
    const bool semCustos = !Q_Custo_Titulo_Pagar.Active() || Q_Custo_Titulo_Pagar.IsEmpty();
    if (!semCustos && num(t.FieldByName("VALOR").Value()) == valorGuardado(t)) return;
    const data::Variant desde = shell::LerConfiguracao("Data_Sistema_Custo_NE");
    // The title's own issue date is compared here, by whole days, whereas custoDaNota uses the
    // invoice's entry date. A title issued on the start day itself is included.
    if (desde.IsNull() || t.FieldByName("DATA_EMISSAO").IsNull() ||
        std::floor(desde.AsFloat()) > std::floor(num(t.FieldByName("DATA_EMISSAO").Value())))
        return;
    // Posted inside a save of this form but not applied yet: the save's commit step generates after the
    // apply. A title another screen posts and applies itself (the invoice header storing a title at
    // once) is generated for at its post, as the post asks: left for a later save of this form, the
    // generation would replace the cost rows that screen writes once the title is stored.
    if (t.State() == data::DataSetState::Browse && t.UpdatesPending() && salvandoTitulo > 0) {
        geraCustoAposAplicar = true;
        return;
    }
    db::Session& banco = db::database("Data_Base");
    const bool propria = !banco.inTransaction();
    // As in GravarComCusto: a refused generation leaves the title's change pending on the form.
    std::optional<data::UpdatesJournal> aplicados;
    if (propria) {
        banco.startTransaction();
        aplicados.emplace();
    }
    try {
        // A title still in edit is stored first, because the block reads it from the database. The
        // new value is written to the table directly and the rest of the row follows through the
        // normal save.
        if (t.State() == data::DataSetState::Edit) {
            banco.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = :VALOR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                          {{"VALOR", valor(t.FieldByName("VALOR").Value())},
                           {"SEQUENCIAL_TITULO_PAGAR", valor(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
            Gravar(t);
        }
        // The generation happens right here, so a request raised by the save just above is
        // dropped; a later save would otherwise repeat it.
        geraCustoAposAplicar = false;
        GeraBlocoCusto();
        if (propria) banco.commit();
    } catch (...) {
        if (propria && banco.inTransaction()) banco.rollback();
        if (aplicados) aplicados->Restore();
        throw;
    }
}

// Compares the stored costs with the title's value and refuses a difference. It is skipped while
// AtivaOuDesativa is off, for a title of value 0, and for a kind of title that does not require
// the apportionment.
void TF_Titulo_Pagar_Detalhe::VerificaRateioTitulo() {
    data::Query& t = Browse().Q_TituloPagar;
    if (!AtivaOuDesativa || num(t.FieldByName("VALOR").Value()) == 0) return;
    const data::Variant obrigatorio = shell::BuscaValorTabela("KORVA_FIN.ESPECIE_TITULO", "obrigatorio_rateio_custo_pagar",
                                                              "Codigo_especie", data::Variant(t.FieldByName("CODIGO_ESPECIE").AsString()));
    if (num(obrigatorio) != 1) return;
    const std::string titulo = data::FormatFloat("##,###,###,##0.00", num(t.FieldByName("VALOR").Value()));
    // The sum comes from the table, so cost rows that are still unsaved in the form do not count.
    // No rows give a null, which is taken as 0.
    const db::Value soma = db::database("Data_Base")
                               .scalar("SELECT /*PRG #4044*/ SUM(VALOR) TOTAL FROM KORVA_FIN.CUSTO_TITULO_PAGAR \n"
                                       " WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo ",
                                       {{"sequencial_titulo", valor(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    const std::string total = data::FormatFloat("##,###,###,##0.00", soma.isNull() ? 0 : soma.asDouble());
    // Both amounts are compared as texts with two decimals, so a tiny remainder from adding
    // fractions does not matter: 100.001 and 100 both read 100.00, while 99.99 is refused.
    if (total == titulo) return;
    // The reset and the return to edit have to come before recusa, which leaves the method. The
    // title is then open again for the user to correct its value or its costs.
    if (auto* g = GeradorParcelasDe(*this)) g->v_new_sequencial = 0;
    if (!emEdicao(t)) t.Edit();
    recusa("O total do rateio custo ( " + total + " ) não confere com o \r\nvalor do título ( " + titulo + " ) !", ui::mtError);
}

}  // namespace payables
