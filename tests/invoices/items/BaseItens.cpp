/*
 * Lays the ground every item test stands on: a test database registered under the name
 * "Data_Base", an application handler that collects error messages, and builders that write rows
 * through the fixture. The builders start from default columns and let junta lay the test's own
 * values over them, so a test names just what differs. The screen helpers find controls by name on
 * a form and act through ui::user or the application's dispatcher. The constructor installs
 * process-wide hooks that the destructor takes back, so a scene must be gone before the next one
 * starts.
 */
#include "BaseItens.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

namespace itens_teste {

// `padrao` comes by value, so the caller's list stays as it was. {A=1, B=2} with {B=3, C=4} gives
// {A=1, B=3, C=4}. A name repeated in `valores` keeps its last value, because an added column is
// found again on the next turn.
db::Params junta(db::Params padrao, const db::Params& valores) {
    for (const auto& v : valores) {
        bool trocou = false;
        for (auto& p : padrao)
            if (p.name == v.name) {
                p.value = v.value;
                trocou = true;
            }
        if (!trocou) padrao.push_back(v);
    }
    return padrao;
}

void clica(ui::Form& tela, const std::string& controle) {
    auto* c = dynamic_cast<ui::Control*>(ui::user::find(tela, controle));
    // The cast gives null for a component that is not a ui::Control, so such a name fails here
    // before anything is dispatched.
    if (!c || !ui::user::reachable(c)) throw ui::AgentFailure("'" + controle + "' is out of reach");
    ui::application().Dispatch(c, [c] {
        // A control that already has the focus is left alone, so clicking it twice does not set
        // the focus again.
        if (!c->Focused()) c->SetFocus();
    });
}

void aperta(ui::Form& tela, const std::string& controle) { ui::user::press(tela, controle); }

// The key goes to the form without naming a control, so the focus has to be moved first.
void tecla(ui::Form& tela, const std::string& controle, const std::string& k) {
    clica(tela, controle);
    ui::user::key(tela, k);
}

BaseItens::BaseItens() {
    db::registerDatabase("Data_Base", t.session());
    t.session().setCompany(1);
    ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
        // EAbort is the silent exception that cancels an action, so it is not recorded as an
        // error; other messages pile up in `erros` in the order they came.
        if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
    });
    fixture.row("KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO", {{"CODIGO", 1}, {"DESCRICAO", "Retido anteriormente"}});
    fixture.row("KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO", {{"CODIGO", 2}, {"DESCRICAO", "Retido pelo remetente"}});
    // The codes the rules and items of the tests carry: taxed ICMS, IPI and PIS/COFINS of entry.
    fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"DESCRICAO", "TRIBUTADA INTEGRALMENTE"},
                                                  {"CODIGO_TIPO_TRIBUTACAO", 1}, {"SUBSTITUICAO_TRIBUTARIA", 0},
                                                  {"CODIGO_TIPO_REDUCAO", 0}, {"DIFERIMENTO", 0}});
    fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "50"}, {"DESCRICAO", "SAIDA TRIBUTADA"},
                                                      {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
                                                      {"TRIBUTADO_ALIQUOTA_ZERO", 0}});
    fixture.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
                {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"DESCRICAO", "CREDITO VINCULADO"}, {"OPERACAO", "E"},
                 {"CODIGO_TIPO_TRIBUTACAO", 1}, {"TRIBUTADO_ALIQUOTA_ZERO", 0}, {"PERMITE_PESSOA_FISICA", 1},
                 {"INCIDE_CUSTO_MEDIO", 1}});
}

BaseItens::~BaseItens() {
    // The handler holds `this` and must go before `erros` does. Both steps run while the session
    // still exists, since members are destroyed after this body.
    ui::application().SetOnException({});
    db::unregisterDatabase("Data_Base");
}

double BaseItens::regra(const std::string& tabela, const std::string& id, db::Params padrao, const db::Params& valores) {
    // One counter serves the three rule tables, so an ICMS rule followed by an IPI rule get 1 and
    // 2, and a returned number points to a single rule of the scene.
    const double n = proximaRegra_++;
    padrao.insert(padrao.begin(), db::Param{id, n});
    fixture.row(tabela, junta(std::move(padrao), valores));
    return n;
}

double BaseItens::regraIcms(const db::Params& valores) {
    return regra("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_ICMS",
                 {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"UF_ORIGEM", "SP"}, {"UF_DESTINO", "SP"}}, valores);
}

double BaseItens::regraIpi(const db::Params& valores) {
    return regra("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_IPI", {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}},
                 valores);
}

double BaseItens::regraPisCofins(const db::Params& valores) {
    return regra("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
                 {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}}, valores);
}

void BaseItens::material(double codigo, const db::Params& valores) {
    fixture.row("KORVA_MAT.MATERIAL", junta({{"CODIGO_MATERIAL", codigo},
                                             {"NOME", "MATERIAL " + std::to_string(int(codigo))},
                                             {"CODIGO_UNIDADE_MEDIDA", "UN"},
                                             {"SITUACAO", "D"},
                                             {"TIPO_MATERIAL", "M"},
                                             {"UTILIZA_LOTE_VALIDADE", "N"}},
                                            valores));
}

void BaseItens::categoria(double codigo, const db::Params& valores) {
    fixture.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA",
                junta({{"SEQUENCIAL_CATEGORIA_ENTRADA", codigo}, {"DESCRICAO", "COMPRA"}, {"ATIVA", 1}, {"DEVOLUCAO", 0}},
                      valores));
}

void BaseItens::almoxarifado(double codigo, double empresa, double material, const std::string& ativo) {
    // The room is stored once. A second material in room 5 adds just its stock row, and the room
    // keeps the company given in the first call.
    if (s().scalar("SELECT 1 FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :C", {{"C", codigo}}).isNull())
        fixture.row("KORVA_MAT.ALMOXARIFADO",
                    {{"CODIGO_ALMOXARIFADO", codigo}, {"NOME", "ALMOX " + std::to_string(int(codigo))},
                     {"CODIGO_EMPRESA", empresa}});
    fixture.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", codigo}, {"CODIGO_MATERIAL", material}, {"ATIVO", ativo}});
}

}  // namespace itens_teste
