// The header's own fields: the document's identity (model, series, dates, energy data), its parties
// (issuer by code or CNPJ, company, rural property) and its values and coded look-up fields.
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Overlay.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;

// Compares whole strings, case included, so a code must carry its leading zero: "06" matches "06"
// but "6" does not.
bool umDe(const std::string& s, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (s == c) return true;
    return false;
}

using apoio::vazio;

db::Value valorDe(const data::Variant& v) { return data::ToDbValue(v); }

using apoio::variante;

// Wraps a value as an SQL string literal and doubles each quote inside it, so that D'OESTE becomes
// 'D''OESTE' and the quote does not end the literal early.
std::string citado(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// The warning of a refused exit: the focus goes back to the edit and the exit stops.

}  // namespace

// Joins the edits to their handlers and creates the controls this part of the form owns. The edits
// used without a cria call, such as edtModelo and edtEmpresa, must already exist when this runs.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosCampos() {
    edtModelo->OnExit = [this](ui::Component* s) { DBEdtModeloDocumentoExit(s); };
    edtSerie->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    edtDataEntrada->OnEnter = [this](ui::Component* s) { DBDateEdit1Enter(s); };
    edtDataEntrada->OnExit = [this](ui::Component* s) { DBDateEdit1Exit(s); };
    edtDataEmissao->OnEnter = [this](ui::Component* s) { dbDataEmissaoEnter(s); };
    // Both party edits share the enter and change handlers. Only their exits differ, as each has
    // to say which of the two was left.
    for (ui::DBEdit* e : {edtCodigoFornecedor, edtCNPJFornecedor}) {
        e->OnEnter = [this](ui::Component* s) { DBEdit1Enter(s); };
        e->OnChange = [this](ui::Component* s) { DBEdit1Change(s); };
    }
    edtCodigoFornecedor->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    edtCNPJFornecedor->OnExit = [this](ui::Component* s) { DBEdtCNPJPessoaExit(s); };
    // The placeholders lie over the party edits while both are empty.
    edtCodTransparente = cria<ui::Edit>(this, "edtCodTransparente", pnTopoEsquerdo);
    // Both placeholders must exist before AlternaCamposTransparentes first runs, because it passes
    // them on to the code that handles the marks.
    edtCNPJTransparente = cria<ui::Edit>(this, "edtCNPJTransparente", pnTopoEsquerdo);
    campos::LigaMarcasParte(*this, edtCodigoFornecedor, edtCNPJFornecedor, [this] { AlternaCamposTransparentes(); });
    // Without a list form there is no data source, and the edits created below get a null one.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    edtPropriedade = cria<ui::DBEdit>(this, "edtPropriedade", pnlPropriedadeRural);
    edtPropriedade->SetDataSource(ds);
    edtPropriedade->SetDataField("ID_PROPRIEDADE_RURAL");
    edtPropriedade->OnExit = [this](ui::Component* s) { DBEdit32Exit(s); };
    b_propriedade = cria<ui::SpeedButton>(this, "b_propriedade", pnlPropriedadeRural);
    txtPropriedade = textoDados(this, "txtPropriedade", pnlPropriedadeRural, ds, "DESC_PROPRIEDADE_RURAL");
    edtEmpresa->OnExit = [this](ui::Component* s) { DBEdit5Exit(s); };
    b_empresa->OnClick = [this](ui::Component* s) { b_empresaClick(s); };
    // VK_F1 + 2 is F3. The Enabled test keeps the key from opening the company search while its
    // button is disabled.
    edtEmpresa->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_empresa->Enabled()) b_empresa->Click();
    };
    // Values and coded fields.
    edtTotalProdutos->OnEnter = [this](ui::Component* s) { DBEdit7Enter(s); };
    edtTotalProdutos->OnExit = [this](ui::Component* s) { DBEdit7Exit(s); };
    DBEdit8->OnExit = [this](ui::Component* s) { DBEdit8Exit(s); };
    // Keeps the expenses as they stood when the focus arrived, since the record may hold a new
    // value by the time the edit is left.
    edtDespesas->OnEnter = [this](ui::Component*) {
        old_despesas_acessorias = Registro().FieldByName("DESPESAS_ACESSORIAS").AsFloat();
    };
    edtDespesas->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    edtTransportadora->OnExit = [this](ui::Component* s) { DBEdit13Exit(s); };
    edtRecepcao = cria<ui::DBEdit>(this, "edtRecepcao", pnlRecepcao);
    edtRecepcao->SetDataSource(ds);
    edtRecepcao->SetDataField("ID_RECEPCAO_PRODUTO");
    edtRecepcao->OnExit = [this](ui::Component* s) { DBEdit16Exit(s); };

    // The hooks receive the form as a parameter and capture nothing. This one shows or hides the
    // energy tab by document model and keeps the two energy codes in step with it.
    Ganchos.ExibeDadosEnergia = [](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& r = f.Registro();
        const bool edita = editando(r);
        // Writes only in an editing state and only over a nonzero code, so showing a record that
        // is merely being browsed does not change it.
        auto zera = [&](const char* campo) {
            if (edita && r.FieldByName(campo).AsFloat() != 0) r.FieldByName(campo).SetAsFloat(0);
        };
        if (!umDe(r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), {"06", "28", "29", "66"})) {
            zera("CODIGO_TIPO_LIGACAO");
            zera("CODIGO_GRUPO_TENSAO");
            f.tsEnergia->TabVisible = false;
            return;
        }
        f.tsEnergia->TabVisible = true;
        // The company's defaults are selected in the same order as the names in campos below,
        // because the loop uses one index for both. Reordering one list means reordering the
        // other.
        const auto p = r.Session().query(
            "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :E",
            {{"E", valorDe(r.FieldByName("CODIGO_EMPRESA").Value())}});
        // The tab is already visible here. With no parameter row, or outside editing, only the
        // defaults are skipped.
        if (p.empty() || !edita) return;
        const char* campos[] = {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"};
        for (std::size_t i = 0; i < 2; ++i) {
            data::Field& c = r.FieldByName(campos[i]);
            const db::Value& padrao = p.rows[0][i];
            // A default fills a gap and does not replace a choice: with a default of 3, a null or
            // 0 field becomes 3 while a field holding 2 stays 2. A null, zero or negative default
            // is ignored.
            if ((c.IsNull() || c.AsFloat() == 0) && !padrao.isNull() && padrao.asDouble() > 0) c.SetAsFloat(padrao.asDouble());
        }
    };
    Ganchos.AlternaCamposTransparentes = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.AlternaCamposTransparentes(); };
    Ganchos.VerificaPropriedadeRural = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.VerificaPropriedadeRural(); };
    Ganchos.SaidaModalidade = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.DBEdit17Exit(f.edtModalidade); };
    LigaPesquisasCampos();
    LigaEventosChave();
    LigaEventosFrete();
}

// Document identity.

void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit(ui::Component*) {
    // Works from the model held in the record. The steps run in order: description, energy data,
    // transport tab, carrier and finally the access key, which is handled for an empty model too.
    data::Query& r = Registro();
    const std::string modelo = r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString();
    // An empty model is accepted and only loses its description and id. The remembered model is
    // left alone, so typing the same code again afterwards does not rerun step 4.
    if (modelo.empty()) {
        // 1.
        r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").Clear();
        r.FieldByName("ID_MODELO_DOCUMENTO_EFD").Clear();
    } else {
        // 2.
        const auto m = r.Session().query(
            "SELECT DESCRICAO, ID_MODELO_DOCUMENTO_EFD FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :C", {{"C", modelo}});
        // The old description is cleared before the refusal because nothing after it runs. Step 3
        // reads rows[0], so it depends on recusaNoEdit not returning.
        if (m.empty()) {
            r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").Clear();
            r.FieldByName("ID_MODELO_DOCUMENTO_EFD").Clear();
            apoio::recusaNoEdit(edtModelo, "Modelo do Documento inválido ou não cadastrado!");
        }
        // 3.
        r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").SetValue(variante(m.rows[0][0]));
        r.FieldByName("ID_MODELO_DOCUMENTO_EFD").SetValue(variante(m.rows[0][1]));
        ExibeDadosEnergia();
        // 4.
        if (modelo != v_codigo_modelo_documento_old) {
            const bool transporte = umDe(modelo, {"57", "63", "67"});
            // Going from 55 to 57 shows the tab and applies the modality; 57 to 67 finds it
            // visible and leaves it; 57 to 55 hides it. When NFeEstorno is 1 the tab is shown
            // whatever the model.
            if (!transporte && NFeEstorno != 1) {
                tsTransporte->TabVisible = false;
                // The freight fields are cleared only when the previous model was a transport one.
                // A change from 01 to 55 hides the tab and keeps them.
                if (umDe(v_codigo_modelo_documento_old, {"57", "63", "67"}))
                    for (const char* c : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE", "DESCRICAO_MODALIDADE_TRANSP"})
                        r.FieldByName(c).Clear();
            } else if (!tsTransporte->TabVisible) {
                tsTransporte->TabVisible = true;
                AplicaModalidadeCategoria();
            }
            exibePageControlInferior();
        }
        // 5.
        PreencheTransportadoraEmitente();
        // Updated last, because step 4 compares against it. If an earlier step stops with an
        // exception, the previous model is still remembered and the next exit repeats the change.
        v_codigo_modelo_documento_old = modelo;
    }
    // 6.
    ExibeChaveAcesso();
    exibeConsultaChaveAcesso();
    if (PnConsultaChaveAcesso->Visible()) {
        // The remembered key and the error flag are reset first, so the key's exit handler starts
        // without what was left from the previous model.
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz_ = "N";
        DBEdit_ChaveAcessoNFeExit(edtChaveAcesso);
    }
    // Comes after the key handler so that it has the last word: whatever the handler set, the flag
    // ends as "N" for a model other than 55.
    if (modelo != "55") ErroChaveAcessoSefaz_ = "N";
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit(ui::Component*) {
    data::Query& r = Registro();
    // A series is reformatted only when the current species row carries a format; otherwise it
    // stays as typed.
    if (!Q_EspecieSerie.Active() || Q_EspecieSerie.IsEmpty() || Q_EspecieSerie.FieldByName("FORMATO_SERIE").IsNull()) return;
    const std::string serie = r.FieldByName("SERIE").AsString();
    if (serie.empty()) return;
    const db::Value formatada =
        r.Session().scalar("SELECT LTRIM(TO_CHAR(TO_NUMBER(:SERIE), FORMATO_SERIE)) FROM KORVA_FIS.MODELO_DOCUMENTO_EFD"
                           " WHERE CODIGO = :CODIGO",
                           {{"SERIE", serie}, {"CODIGO", r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString()}});
    // The database applies the model's format: with a format of 000, series 1 becomes " 001", and
    // LTRIM drops the blank that TO_CHAR reserves for the sign. A null result, as when the model
    // has no row, keeps the typed series.
    if (!formatada.isNull()) r.FieldByName("SERIE").SetAsString(formatada.asString());
}

namespace {

// The dates of an invoice with occurrence bulletins stay as the bulletins were made on.
void travaDataPorBoletim(TF_Nota_Entrada_Detalhe_Novo& f, ui::DBDateEdit* edit, const char* rotulo) {
    // When the form does not ask for bulletins, ReadOnly is left as it was, neither set nor
    // released.
    if (f.FsolicitarBoletimOcorrencia_ != 1) return;
    const bool comBoletim = f.Q_BO.Active() && !f.Q_BO.IsEmpty();
    // The lock needs both a bulletin row and IMPRIME_NOTA equal to 1. It is decided again on each
    // entry, so an edit locked earlier opens once either condition is gone.
    if (comBoletim && f.Registro().FieldByName("IMPRIME_NOTA").AsInteger() == 1) {
        ui::MessageDlg(std::string("Não é possível alterar a \"") + rotulo +
                           "\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ",
                       ui::mtWarning, {ui::mbOK});
        edit->ReadOnly = true;
    } else {
        edit->ReadOnly = false;
    }
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter(ui::Component*) { travaDataPorBoletim(*this, edtDataEntrada, "Data de Entrada"); }
void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter(ui::Component*) { travaDataPorBoletim(*this, edtDataEmissao, "Data de Emissão"); }

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit(ui::Component*) {
    // The financial rule choice appears from the configured start date on, that day included: with
    // a start serial of 45000, an entry at 45000 shows it and one at 44999 hides it. A null on
    // either side hides it, and is tested before the dates are read.
    const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    rgRegraFinanceira->SetVisible(!inicio.IsNull() && !entrada.IsNull() &&
                                  entrada.AsDateTime().serial >= inicio.AsDateTime().serial);
}

// Parties.

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter(ui::Component*) {
    // Despite its name this holds the supplier code, not the CNPJ. BuscaFornecedor later hands it
    // to the search as the value from before the edit.
    vCGCFornecedorold = Registro().FieldByName("CODIGO_FORNECEDOR").AsString();
    AlternaCamposTransparentes();
}

namespace {

// One exit serves both party edits, told apart by which was left and which is the other. The
// callbacks are positional: supplier search, client search, carrier, placeholders.
void saiDaParte(TF_Nota_Entrada_Detalhe_Novo& f, ui::DBEdit* deixado, ui::DBEdit* outro) {
    campos::SaiDaParte(f, f.Registro(), deixado, outro, f.edtCodigoFornecedor, f.ctrl, campos::PerfilCamposNovo(),
                       {[&f] { f.BuscaFornecedor(); }, [&f] { f.BuscaCliente(); }, [&f] { f.PreencheTransportadoraEmitente(); },
                        [&f] { f.AlternaCamposTransparentes(); }});
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit(ui::Component*) { saiDaParte(*this, edtCodigoFornecedor, edtCNPJFornecedor); }
void TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit(ui::Component*) {
    saiDaParte(*this, edtCNPJFornecedor, edtCodigoFornecedor);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change(ui::Component*) {
    // Changes count only while the code edit has the focus. Changes arriving from the record or
    // typed in the CNPJ edit clear nothing here.
    if (!edtCodigoFornecedor->Focused()) return;
    data::Query& r = Registro();
    if (!editando(r)) return;
    auto limpa = [&](const char* campo) {
        if (!r.FieldByName(campo).IsNull()) r.FieldByName(campo).Clear();
    };
    // A new code drops the linked accounts, each under its own flags: the agent's for commission,
    // the entity's for purchase commission or purchase freight closing.
    if (valida_comissao) limpa("ID_CONTA_CORRENTE_AGENTE");
    if (valida_comissao_compra || valida_fechamento_frete_compra) limpa("ID_CONTA_CORRENTE_ENTIDADE");
}

void TF_Nota_Entrada_Detalhe_Novo::BuscaFornecedor() {
    data::Query& r = Registro();
    // The search goes by CNPJ when ctrl is the CNPJ edit or its placeholder, and by code
    // otherwise, so ctrl must be set before this is called.
    campos::BuscaFornecedor{ctrl == edtCNPJFornecedor || ctrl == edtCNPJTransparente, campos::PerfilCamposNovo(),
                            [this](const std::string& cgc) {
                                data::Variant codigo, uf, nome;
                                // The dialog helper fills three values, but the search takes only
                                // the code; state and name are dropped here.
                                EscolheFornecedorCNPJ(cgc, codigo, uf, nome);
                                return codigo;
                            },
                            [this](bool visivel) { ExibePropriedadeRural(visivel); },
                            [this] { return lista_ ? lista_->mascara_numero_documento : std::string(); }}
        .Executa(r, vCGCFornecedorold);
}

void TF_Nota_Entrada_Detalhe_Novo::EscolheFornecedorCNPJ(const std::string& cnpj, data::Variant& codigo, data::Variant& uf,
                                                         data::Variant& nome) {
    // All three results start null, so a missing dialog or a cancelled choice returns nulls and
    // not the caller's earlier values.
    codigo = uf = nome = data::Variant();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    // The CNPJ comes from the supplier table, written as a literal for the dialog's own query.
    const data::Variant escolhido =
        p->Open("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", ENDERECO \"Endereço\", UF \"UF\""
                " FROM KORVA_MAT.FORNECEDOR WHERE CGC = " + citado(cnpj),
                1, 2, 3, shell::forms::pgWordSearch);
    if (escolhido.IsNull()) return;
    codigo = escolhido;
    // The dialog returns only the chosen code, so name and state are read back from the supplier
    // table by that code.
    nome = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", escolhido);
    uf = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "UF", "CODIGO_FORNECEDOR", escolhido);
}

void TF_Nota_Entrada_Detalhe_Novo::BuscaCliente() {
    // 1. to 3., then 4.
    const bool porCnpj = ctrl == edtCNPJFornecedor || ctrl == edtCNPJTransparente;
    // The rural property is checked again only when the client search reports success.
    if (campos::BuscaCliente(*this, Registro(), porCnpj, campos::PerfilCamposNovo())) VerificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe_Novo::PreencheTransportadoraEmitente() {
    data::Query& r = Registro();
    // Applies to model 57 only, and only with the transport tab visible. That is why the model's
    // exit calls this after it has settled the tab.
    if (r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() != "57" || !tsTransporte->TabVisible) return;
    const double cliente = r.FieldByName("CODIGO_CLIENTE").AsFloat(), fornecedor = r.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    // With both parties unchanged there is nothing to derive, and the user is not asked again
    // about a carrier already decided.
    if (cliente == v_codigo_cliente_old && fornecedor == v_codigo_fornecedor_old) return;
    // 1.
    const bool comCliente = !vazio(r.FieldByName("CODIGO_CLIENTE"));
    // The client takes precedence: with client 15 and supplier 80 both filled, 15 is the issuer
    // and the entity is read from the client table.
    const double emitente = comCliente ? cliente : fornecedor;
    data::Field& transportadora = r.FieldByName("SEQUENCIAL_TRANSPORTADORA");
    const bool inserindo = r.State() == data::DataSetState::Insert;
    // 2.
    if (emitente <= 0) {
        // Without an issuer, a note being inserted loses its carrier and the carrier's name, while
        // an existing note keeps them.
        if (inserindo && !transportadora.IsNull()) {
            transportadora.Clear();
            r.FieldByName("RAZAO_SOCIAL").Clear();
        }
        return;
    }
    // 3. The carrier whose entity is the issuer's.
    const db::Value entidade = r.Session().scalar(
        comCliente ? "SELECT ID_ENTIDADE FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C"
                   : "SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :C",
        {{"C", emitente}});
    // MIN picks one carrier when several share the entity: of 12 and 40 it gives 12. It also
    // returns a row when nothing matches, so "not found" shows as a null value. A null entity
    // matches nothing and ends the same way.
    const auto achada = r.Session().query(
        "SELECT MIN(T.SEQUENCIAL_TRANSPORTADORA) FROM KORVA_VEN.TRANSPORTADORA T"
        " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE WHERE E.ID_ENTIDADE = :E",
        {{"E", entidade}});
    const db::Value encontrada = achada.empty() ? db::Value() : achada.rows[0][0];
    if (encontrada.isNull()) {
        // No carrier belongs to the issuer's entity, so the field is emptied without asking, in
        // inserting and editing alike.
        transportadora.Clear();
    } else if (transportadora.IsNull() || transportadora.AsFloat() != encontrada.asDouble()) {
        // The conditions short-circuit, so the question appears only when an existing note already
        // has a different carrier. With 12 stored and 40 found, Yes writes 40 and No keeps 12; an
        // insert takes 40 at once.
        const bool troca =
            inserindo || transportadora.IsNull() ||
            ui::MessageDlg("Deseja alterar a Transportadora da aba de Transporte ?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) ==
                ui::mrYes;
        if (troca) transportadora.SetAsFloat(encontrada.asDouble());
    }
    // Runs the carrier edit's own exit as if the user had left it, whether the carrier was
    // changed, cleared or kept.
    DBEdit13Exit(edtTransportadora);
}

void TF_Nota_Entrada_Detalhe_Novo::AlternaCamposTransparentes() {
    campos::MarcasDaParte(Registro(), edtCodigoFornecedor, edtCNPJFornecedor, edtCodTransparente, edtCNPJTransparente);
    // The placeholders and the rural property panel depend on the same parties, so each refresh of
    // one also refreshes the other.
    VerificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe_Novo::VerificaPropriedadeRural() {
    ExibePropriedadeRural(campos::TemPropriedadeRural(Registro(), edtCodigoFornecedor, campos::PerfilCamposNovo()));
}

void TF_Nota_Entrada_Detalhe_Novo::ExibePropriedadeRural(bool Value) {
    pnlPropriedadeRural->SetVisible(Value);
    edtPropriedade->SetEnabled(Value);
    edtPropriedade->ReadOnly = !Value;
    b_propriedade->SetEnabled(Value);
    data::Query& r = Registro();
    // Hiding the panel is more than display: in an editing state it also empties the property and
    // its description, so no unseen value is saved. When browsing, the record is untouched.
    if (!Value && editando(r)) {
        if (!r.FieldByName("ID_PROPRIEDADE_RURAL").IsNull()) r.FieldByName("ID_PROPRIEDADE_RURAL").Clear();
        if (!r.FieldByName("DESC_PROPRIEDADE_RURAL").IsNull()) r.FieldByName("DESC_PROPRIEDADE_RURAL").Clear();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick(ui::Component* Sender) {
    // A company picked in the dialog goes through the same exit rules as a typed one. A cancelled
    // choice skips them.
    if (campos::EscolheEmpresa(Registro(), edtEmpresa, campos::PerfilCamposNovo())) DBEdit5Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit(ui::Component*) {
    // The company rules are shared code; the form supplies its two access key steps as callbacks,
    // first the query panel, then the key's exit.
    campos::SaiDaEmpresa(*this, Registro(), edtEmpresa, campos::PerfilCamposNovo(), [this] { exibeConsultaChaveAcesso(); },
                         [this] { DBEdit_ChaveAcessoNFeExit(edtChaveAcesso); });
}

}  // namespace invoices
