/*
 * Applies an entry-note category to the invoice header: from the category's row, the company's
 * parameters and the document model it sets the form's flags, fills the record's fields and
 * decides which tabs, panels and edits are shown or enabled. AplicaCategoria drives the pass in
 * numbered steps, whose order matters because later steps read or overwrite what earlier ones
 * left. The other functions cover return numbering, model defaults, transport controls, due-date
 * buttons and the requester and commission panels. Record, flags and controls are shared through
 * CabecalhoCategoria, and the small helpers that show, enable or colour a control skip null
 * pointers, so one pass can serve forms with different layouts.
 */
#include "invoices/rules/MotorCategoria.h"

#include <algorithm>
#include <cmath>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

db::Value valorDe(const data::Field& f) { return data::ToDbValue(f.Value()); }

using apoio::variante;

// An exact match on the code's text. It decides both whether step 15 shows the transport tab and
// whether the category's modality rule is looked up at all.
bool modeloTransporte(const std::string& m) { return m == "57" || m == "63" || m == "67"; }

// Writes the value only when it differs, so that re-applying a category leaves an unchanged invoice
// unmodified.
void atribui(data::Field& f, const data::Variant& v) {
    if (f.Value() == v) return;
    if (v.IsNull())
        f.Clear();
    else
        f.SetValue(v);
}

// A control the form lacks is passed over.
void visivel(ui::Control* c, bool v) {
    if (c) c->SetVisible(v);
}
void habilitado(ui::Control* c, bool h) {
    if (c) c->SetEnabled(h);
}
void aba(ui::TabSheet* t, bool v) {
    if (t) t->TabVisible = v;
}
// A missing tab counts as hidden, so AplicaModalidadeCategoria does nothing on a form without a
// transport tab.
bool abaVisivel(const ui::TabSheet* t) { return t && t->TabVisible; }
void cor(ui::Control* c, ui::Color k) {
    if (c) c->Color_ = k;
}

// Own-issue return numbered by the company: the raw-material series and species and, for a note
// without a number, the next one of that series.
void numeraDevolucaoPropria(CabecalhoCategoria& t) {
    data::Query& r = t.Registro();
    data::Query& p = t.ParametrosEmpresa();
    // Series and species must be on the record before the number is sought, because
    // ProximoNumeroDevolucao reads them from there. With no company parameters both fields are
    // cleared.
    atribui(r.FieldByName("SERIE"), p.IsEmpty() ? data::Variant() : p.FieldByName("SERIE_MATERIA_PRIMA").Value());
    atribui(r.FieldByName("ESPECIE"), p.IsEmpty() ? data::Variant() : p.FieldByName("ESPECIE_MATERIA_PRIMA").Value());
    // A number already on the record is kept, and then neither the assigned flag nor the
    // notification is touched.
    if (r.FieldByName("NOTA_ENTRADA").IsNull()) {
        r.FieldByName("NOTA_ENTRADA").SetAsFloat(ProximoNumeroDevolucao(t));
        // Step 19 of AplicaCategoria reads this flag to choose the record's ORIGEM.
        t.numeroDevolucaoAtribuido = true;
        t.DevolucaoNumerada();
    }
}

// Calls f on the panels, labels, buttons and texts of the transport area that the form has. The
// edits are walked separately by cadaEditTransporte because they are recoloured rather than
// disabled.
template <class F>
void cadaControleTransporte(CabecalhoCategoria& t, F&& f) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             t.pnlTransporte, t.pnlVolumes, t.pnlModalidade, t.lblTipoFrete, t.lblModalidade, t.lblTransportadora, t.lblPlaca,
             t.lblCidadeOrigem, t.lblCidadeDestino, t.lblEspecieVolumes, t.lblQuantidadeVolumes, t.btnModalidade,
             t.btnTransportadora, t.btnCidadeOrigem, t.btnCidadeDestino, t.txtModalidade, t.txtTransportadora,
             t.txtCidadeOrigem, t.txtCidadeDestino})
        if (c) f(c);
}

template <class F>
void cadaEditTransporte(CabecalhoCategoria& t, F&& f) {
    for (ui::DBEdit* e : {t.edtModalidade, t.edtTransportadora, t.edtPlaca, t.edtUFPlaca, t.edtCidadeOrigem,
                          t.edtCidadeDestino, t.edtEspecieVolumes, t.edtQuantidadeVolumes})
        if (e) f(e);
}

}  // namespace

// The defaults of the record's document model (species only when asked); a producer's note takes the
// company's producer series and species.
void AplicaPadroesModelo(CabecalhoCategoria& t, bool novo) {
    // The query is reopened first so that the defaults belong to the model now on the record, not
    // to the one it was last opened for.
    data::Query& m = t.EspecieSerieModelo();
    t.ReabreDaNota(m);
    data::Query& r = t.Registro();
    if (!m.IsEmpty()) {
        const data::Field& serie = m.FieldByName("SERIE_PADRAO");
        const data::Field& especie = m.FieldByName("ESPECIE_PADRAO");
        const data::Field& formato = m.FieldByName("FORMATO_SERIE");
        if (!serie.IsNull()) atribui(r.FieldByName("SERIE"), data::Variant(serie.AsString()));
        if (novo && !especie.IsNull()) atribui(r.FieldByName("ESPECIE"), especie.Value());
        // The formatted series replaces the plain default written just above, but only when the
        // model has both a format and a default series. With no format, SERIE_PADRAO stands.
        if (!formato.IsNull() && !serie.IsNull()) atribui(r.FieldByName("SERIE"), m.FieldByName("SERIE_FORMATADA").Value());
    }
    data::Query& p = t.ParametrosEmpresa();
    // Comes last so that the producer's species and series win over the model's. The parameters
    // are not opened here: if the query is closed or empty, the model's values stay.
    if (t.Flags().vNFE_Produtor_Rural_ == 1 && p.Active() && !p.IsEmpty()) {
        atribui(r.FieldByName("ESPECIE"), p.FieldByName("ESPECIE_NFE_ENT_PRODUTOR_RURAL").Value());
        atribui(r.FieldByName("SERIE"), p.FieldByName("SERIE_NFE_ENT_PRODUTOR_RURAL").Value());
    }
}

void AplicaCategoria(CabecalhoCategoria& t, ui::Component* Sender) {
    // Writing fields and moving focus can lead back into this function; a nested call returns at
    // once instead of starting a second pass over half-applied state.
    if (t.aplicandoCategoria) return;
    t.aplicandoCategoria = true;
    // Clears the guard on each way out, including the early return for a record not being edited
    // and an exception from a query. Otherwise no later category would be applied.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{t.aplicandoCategoria};
    data::Query& r = t.Registro();
    db::Session& s = r.Session();
    FlagsCategoria& g = t.Flags();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const db::Value categoria = valorDe(F("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // Taken once at the start: defaults guarded by it are written only on insertion, so reapplying
    // a category to a stored note does not replace them.
    const bool novo = r.State() == data::DataSetState::Insert;
    data::Query& P = t.ParametrosEmpresa();
    // Gives null when the parameters are closed, empty or lack the column. Passed on to atribui,
    // that null clears the field.
    auto parametro = [&P](const char* coluna) {
        const data::Field* f = P.Active() && !P.IsEmpty() ? P.FindField(coluna) : nullptr;
        return f ? f->Value() : data::Variant();
    };
    // 1.
    t.ReabreDaNota(P);
    // These three columns are read apart from the full category row because their flags are needed
    // even when the record is only being viewed. If the category is not found, the flags keep
    // their former values.
    const auto base = s.query("SELECT IMPRIME_NOTA_DEVOLUCAO, NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO FROM"
                              " KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                              {{"C", categoria}});
    if (!base.empty()) {
        // The sense is inverted: IMPRIME_NOTA_DEVOLUCAO 0 gives true and 1 gives false.
        g.v_atualiza_boletim = base.rows[0][0].asInt() == 0;
        g.NFE_transferenciaICMS = base.rows[0][1].asDouble();
        g.NFeEstorno = base.rows[0][2].asDouble();
    }
    // Past this point fields are written and the screen is rearranged, so a record that is merely
    // being browsed stops here.
    if (!editando(r)) return;
    // 2.
    aba(t.tsDocumentosRelacionados, false);
    const PerfilCategoria& perfil = t.perfilCategoria;
    // 3. The origin-note number of the record is not the category's complement flag: it stays.
    bool recusada = false;
    // The permission query runs only for a new note or a changed category, so a stored note keeps
    // its category name even if that category would no longer be returned.
    if (novo || F("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat() != g.v_sequencial_categoria_entrada_old) {
        const auto permitida =
            s.query(perfil.sqlNomeCategoria.empty() ? sql_cabecalho::CategoriaPermitida() : perfil.sqlNomeCategoria,
                    {{"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
        atribui(F("NOME_CATEGORIA"), permitida.empty() ? data::Variant() : variante(permitida.rows[0][0]));
        // A refusal stops the rules only under a profile with recusadaMantemTela. Under other
        // profiles the name is cleared but the category row is still applied.
        recusada = permitida.empty() && perfil.recusadaMantemTela;
    }
    // 4.
    const auto linha = s.query(perfil.sqlCategoria.empty() ? sql_cabecalho::CategoriaAplicada() : perfil.sqlCategoria,
                               {{"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    // Set outside the block below so that a missing or refused category, or another calculation
    // method, resets it to 0 instead of leaving the previous category's value.
    g.vInformarQtdeAuxMovEstoque_ = !linha.empty() && !recusada && t.CalculoFaturamento() == "METODO_M"
                                        ? int(linha.at(0, "INFORMAR_QTDE_AUX_MOV_ESTOQUE").asInt())
                                        : 0;
    // A missing or refused category skips steps 5 to 22, leaving those flags, fields and panels as
    // they were. Steps 23 to 29 still run.
    if (!linha.empty() && !recusada) {
        auto C = [&linha](const char* coluna) -> const db::Value& { return linha.at(0, coluna); };
        auto I = [&C](const char* coluna) { return int(C(coluna).asInt()); };
        // 5.
        g.vNFE_Produtor_Rural_ = I("NFE_PRODUTOR_RURAL");
        g.utiliza_registroc100 = I("EFD_REGISTROC100");
        g.vObrigatorioTituloPagar = I("OBRIGATORIO_TITULO_PAGAR");
        g.vRealizaApontamentoRetornoNotaRemessa_ = I("REALIZAR_APONTAMENTO_RET_REM");
        g.utilizaQuantidadeCaixa = I("UTILIZA_QUANTIDADE_CAIXA");
        g.Estoque_ = I("ESTOQUE");
        g.v_credito_icms_ativo_permanente = I("CREDITO_ICMS_ATIVO_PERMANENTE");
        g.valida_comissao = I("VALIDA_COMISSAO") == 1;
        g.valida_comissao_compra = I("VALIDA_COMISSAO_COMPRA") == 1;
        g.valida_fechamento_frete_compra = I("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
        g.FsolicitarBoletimOcorrencia_ = C("SOLICITAR_BOLETIM_OCORRENCIA").asDouble();
        const int frete = I("FRETE"), devolucao = I("DEVOLUCAO"), imprime = I("IMPRIME_NOTA_DEVOLUCAO");
        if (novo) {
            atribui(F("EH_FRETE"), variante(C("FRETE")));
            atribui(F("CREDITO_CIAP"), variante(C("CREDITO_CIAP")));
            atribui(F("EXIGE_OS_MNT_APLICACAO_DIRETA"), variante(C("EXIGE_OS_MNT_APLICACAO_DIRETA")));
        }
        // Unlike the defaults around it, this is also written on a stored note, so the record
        // follows the category's current setting.
        atribui(F("IMPRIME_NOTA"), data::Variant(double(imprime)));
        if (novo) {
            atribui(F("CODIGO_MODELO_DOCUMENTO"), variante(C("CODIGO_MODELO_DOCUMENTO_EFD")));
            atribui(F("DESCRICAO_MODELO_DOCUMENTO"), variante(C("DESC_MODELO_DOCUMENTO_EFD")));
            atribui(F("ID_MODELO_DOCUMENTO_EFD"), variante(C("ID_MODELO_DOCUMENTO_EFD")));
            // The profile names the column that holds the default series, so it must name one that
            // the category query returns.
            atribui(F("SERIE"), variante(C(perfil.colunaSeriePadrao.c_str())));
            // Brings the remembered model into line with the one just written.
            // AplicaModalidadeCategoria compares the two to tell whether the model has changed
            // since.
            g.v_codigo_modelo_documento_old = C("CODIGO_MODELO_DOCUMENTO_EFD").asString();
        }
        // 6.
        t.ExibeChaveAcesso();
        // Replaces the category's default series written in step 5, and applies to stored notes as
        // well as new ones.
        if (g.vNFE_Produtor_Rural_ == 1) {
            atribui(F("ESPECIE"), parametro("ESPECIE_NFE_ENT_PRODUTOR_RURAL"));
            atribui(F("SERIE"), parametro("SERIE_NFE_ENT_PRODUTOR_RURAL"));
        }
        // 7.
        ui::DBEdit* valores[] = {t.edtTotalProdutos, t.DBEdit8, t.edtDespesas, t.edtValorServico, t.edtValorTotal};
        const bool creditoAtivo = g.v_credito_icms_ativo_permanente == 1;
        // A category that takes the ICMS credit on fixed assets carries no amounts: the five
        // totals are zeroed and their edits greyed and disabled. Any other category enables them
        // again, which undoes an earlier choice.
        if (creditoAtivo)
            for (const char* c : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
                atribui(F(c), data::Variant(0.0));
        for (ui::DBEdit* e : valores) {
            habilitado(e, !creditoAtivo);
            cor(e, creditoAtivo ? ui::clMenu : ui::clWindow);
        }
        BotoesVencimento(t, !creditoAtivo);
        // The grid stays enabled even when the due-date buttons are not, so the instalments can
        // still be looked through.
        habilitado(t.grdTitulos, true);
        // 8.
        visivel(t.pnlRecepcao, I("SOLICITA_NUMERO_RECEPCAO") == 1);
        aba(t.TabSheetFrete, false);
        // 9.
        data::Query& estados = t.EstadosDestino();
        // Freight needs a destination state, so the list is reread from the database. Otherwise
        // the controls are hidden and UF_DESTINO is cleared, so that a state chosen under an
        // earlier category is not saved.
        if (frete == 1) {
            visivel(t.pnlCustoTopo, true);
            visivel(t.lblUFDestino, true);
            visivel(t.cbUFDestino, true);
            visivel(t.cbUFDestinoLista, true);
            estados.Close();
            estados.Open();
            if (t.cbUFDestino) {
                // The blank first entry lets the user leave the state unset.
                t.cbUFDestino->Items = {""};
                for (estados.First(); !estados.Eof(); estados.Next())
                    t.cbUFDestino->Items.push_back(estados.FieldByName("UF").AsString());
            }
        } else {
            visivel(t.lblUFDestino, false);
            visivel(t.cbUFDestino, false);
            visivel(t.cbUFDestinoLista, false);
            estados.Close();
            atribui(F("UF_DESTINO"), data::Variant());
        }
        // 10.
        const int livro = I("LIVRO_FISCAL"), debito = I("CONTA_DEBITO");
        aba(t.TabSheetImpostos, livro == 1 || debito == 1);
        if (livro == 1 || debito == 1) {
            // The two groups are set only while the tab is shown. For example, LIVRO_FISCAL 0 with
            // CONTA_DEBITO 1 shows the tab with GrOutros, and GrIcmsIpi appears only if
            // INCLUIR_ESC_PIS_COFINS is 1.
            visivel(t.GrIcmsIpi, livro == 1 || I("INCLUIR_ESC_PIS_COFINS") == 1);
            visivel(t.GrOutros, debito == 1);
        }
        // 11.
        aba(t.TabSheetEquipamento, I("INFORMAR_EQUIPAMENTO_ITEM") == 1);
        aba(t.TabInvoice, I("UTILIZA_INVOICE") == 1);
        // 12. The first group that applies.
        ui::Control* regra = t.grpRegraFinanceira ? t.grpRegraFinanceira : t.rgRegraFinanceira;
        // The order of the tests is the priority: a category that asks for both the occurrence
        // report and a fuelling order gets only the report's group.
        if (I("SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
            visivel(t.gbBoletim, true);
            visivel(t.GroupBox1, false);
            visivel(t.gbOrdemAbastecimento, false);
            g.solicita_boletim_ocorrencia_ = 1;
            g.exige_ordem_abastecimento = 0;
            const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
            // The financial rule shows only for entries dated on or after the configured start,
            // and stays hidden if either date is missing. floor compares whole days: an entry at
            // 45000.25 against a start at 45000.75 still qualifies.
            visivel(regra, !inicio.IsNull() && !F("DATA_ENTRADA").IsNull() &&
                               std::floor(F("DATA_ENTRADA").AsDateTime().serial) >= std::floor(inicio.AsDateTime().serial));
        } else if (I("EXIGE_ORDEM_ABASTECIMENTO") == 1) {
            visivel(t.gbOrdemAbastecimento, true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{t.gbBoletim, regra, t.GroupBox1}) visivel(c, false);
            g.solicita_boletim_ocorrencia_ = 0;
            g.exige_ordem_abastecimento = 1;
        } else if (I("CONTRATO_DESPESA") == 1) {
            visivel(t.gbContrato, true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{t.GroupBox1, t.gbBoletim, regra,
                                                                      t.gbOrdemAbastecimento, t.gbCartaFrete, t.gbOrdemCompraAnimais})
                visivel(c, false);
            g.solicita_boletim_ocorrencia_ = 0;
            g.exige_ordem_abastecimento = 0;
            g.contrato_despesa_ = 1;
        } else {
            // Without this profile option the contract group is left as it stands, and step 13
            // likewise leaves the animal order group alone.
            if (perfil.regrasOcultamContratoEGado) visivel(t.gbContrato, false);
            visivel(t.GroupBox1, true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{t.gbBoletim, regra, t.gbOrdemAbastecimento})
                visivel(c, false);
            g.solicita_boletim_ocorrencia_ = 0;
            g.exige_ordem_abastecimento = 0;
            g.contrato_despesa_ = 0;
        }
        // 13.
        if (I("EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
            // Must follow step 12, since it hides GroupBox1 again after the default branch has
            // shown it and brings back the animal order group that the contract branch hides.
            for (ui::Control* c : std::initializer_list<ui::Control*>{t.gbBoletim, regra, t.GroupBox1}) visivel(c, false);
            g.solicita_boletim_ocorrencia_ = 0;
            visivel(t.gbOrdemCompraAnimais, true);
        } else if (perfil.regrasOcultamContratoEGado) {
            visivel(t.gbOrdemCompraAnimais, false);
        }
        // 14.
        const data::Variant objetoCusto = shell::LerConfiguracao("UTILIZA_OBJETO_CUSTO_ENTRADA");
        aba(t.tsContabil, !objetoCusto.IsNull() && objetoCusto.AsFloat() == 1);
        // 15.
        const std::string modelo = F("CODIGO_MODELO_DOCUMENTO").AsString();
        const int importacao = I("IMPORTACAO");
        // The tab is hidden only when none of the conditions holds. The model is read from the
        // record after step 5, so on a new note it is the one the category has just supplied.
        if (I("REGISTRO_88_GRF") != 1 && importacao != 1 && I("NFE_ESTORNO") != 1 && !modeloTransporte(modelo) &&
            g.NFeEstorno != 1) {
            aba(t.tsTransporte, false);
            F("PLACA_VEICULO").EditMask.clear();
            visivel(t.pnlVolumes, false);
        } else {
            aba(t.tsTransporte, true);
            F("PLACA_VEICULO").EditMask = "LLL 0A00";
            if (importacao == 1 || g.NFeEstorno == 1) visivel(t.pnlVolumes, true);
        }
        ui::Control* transporte[] = {t.lblPlaca,          t.edtPlaca,      t.edtUFPlaca,    t.edtTransportadora,
                                     t.lblTransportadora, t.btnTransportadora, t.lblModalidade, t.btnModalidade,
                                     t.txtTransportadora, t.txtModalidade, t.edtModalidade};
        data::Query& tipos = t.TiposDeFrete();
        // Three outcomes: with the tab visible the freight types are reread and the transport
        // controls shown; with the tab hidden and no freight nothing changes; with the tab hidden
        // and freight, pnlTransporte is shown with the controls of this list hidden.
        if (frete != 1 || abaVisivel(t.tsTransporte)) {
            if (abaVisivel(t.tsTransporte)) {
                tipos.Close();
                tipos.Open();
                for (ui::Control* c : transporte) visivel(c, true);
            }
        } else {
            visivel(t.pnlTransporte, true);
            tipos.Close();
            tipos.Open();
            for (ui::Control* c : transporte) visivel(c, false);
        }
        // 16. The record's return flag is the category's, which the save checks read to ask for the customer.
        if (data::Field* d = r.FindField("DEVOLUCAO")) atribui(*d, data::Variant(double(devolucao)));
        bool numeradaPelaEmpresa = false;
        // The record keeps one party: a return drops the supplier's code, any other category drops
        // the customer's. Switching category therefore cannot leave the previous party behind.
        if (devolucao == 1) {
            t.HabilitaFornecedorOuCliente(1);
            atribui(F("CODIGO_FORNECEDOR"), data::Variant());
            // 17.
            if (novo && imprime == 1) {
                const data::Variant controla = parametro("CONTROLA_NUMERACAO_NOTA");
                numeradaPelaEmpresa = !controla.IsNull() && controla.AsFloat() == 1;
                // With company numbering the note takes the raw-material series and its next
                // number. Otherwise the model's defaults apply, unless the stored situation is F.
                if (numeradaPelaEmpresa)
                    numeraDevolucaoPropria(t);
                else if (t.SituacaoGravada() != "F")
                    AplicaPadroesModelo(t, true);
            }
        } else {
            t.HabilitaFornecedorOuCliente(0);
            atribui(F("CODIGO_CLIENTE"), data::Variant());
        }
        // 18.
        const bool complemento = I("NOTA_COMPLEMENTO") == 1;
        for (ui::Control* c : std::initializer_list<ui::Control*>{t.lblNotaComplemento, t.edtNotaComplemento, t.b_nota_complemento,
                                                                  t.lblSerieComplemento, t.edtSerieComplemento})
            visivel(c, complemento);
        if (!complemento) {
            atribui(F("NOTA_COMPLEMENTO"), data::Variant());
            atribui(F("SERIE_COMPLEMENTO"), data::Variant());
        }
        // 19.
        ui::Control* identidade[] = {t.edtEspecie, t.edtSerie, t.edtNotaEntrada, t.edtDocumento, t.edtNumeroComplemento};
        // A note issued electronically by the company gets its series, species and number from
        // here, and the identity edits are locked so they cannot be typed over. Any other note
        // leaves them open.
        if (t.UtilizaNfe() == 1 && imprime == 1) {
            t.ReabreDaNota(P);
            if (novo) {
                std::string tipo = devolucao == 1 ? "DS" : "NE";
                atribui(F("SERIE"), parametro(devolucao == 1 ? "SERIE_DEVOLUCAO_SAIDA" : "SERIE_MATERIA_PRIMA"));
                atribui(F("ESPECIE"), parametro(devolucao == 1 ? "ESPECIE_DEVOLUCAO_SAIDA" : "ESPECIE_MATERIA_PRIMA"));
                // The producer's type overrides both others: a return that is also a producer's
                // note asks for its number as NEP, not DS.
                if (g.vNFE_Produtor_Rural_ == 1) tipo = "NEP";
                F("NOTA_ENTRADA").SetAsFloat(t.NumeroNfe(tipo));
                // The number from step 17, if there was one, has just been replaced by the
                // electronic one, so it no longer counts as an assigned return number.
                t.numeroDevolucaoAtribuido = false;
                atribui(F("ORIGEM"), data::Variant("D"));
            }
            for (ui::Control* c : identidade) habilitado(c, false);
        } else {
            if (novo)
                atribui(F("ORIGEM"), data::Variant(perfil.numeroProprioEhEmissaoPropria && t.numeroDevolucaoAtribuido ? "D" : "M"));
            // Undoes the locking left by a category whose notes the company issues.
            for (ui::Control* c : identidade) habilitado(c, true);
            // The series a return was numbered in stays: the model's default would number it in another.
            if (t.SituacaoGravada() != "F" && !numeradaPelaEmpresa) AplicaPadroesModelo(t, novo);
        }
        // 20.
        aba(t.tsDocumentosRelacionados, I("RELACIONAR_DOCUMENTOS") == 1);
        // 21.
        const bool recepcao = I("POSSUI_RECEPCAO_FISICA") == 1 || I("SOLICITAR_BOLETIM_OCORRENCIA") == 1 ||
                              I("POSSUI_RECEPCAO_MATERIAL") == 1;
        visivel(t.gbRecepcaoFisica, recepcao);
        t.ColunasRecepcaoFisica(recepcao && I("POSSUI_RECEPCAO_MATERIAL") == 1);
        // 22.
        g.v_nf_importacao_cat108 = importacao == 1 && I("PORTARIA_CAT108_2013") == 1;
    }
    // 23.
    if (!linha.empty() && !linha.at(0, "OBRIGATORIO_ORDEM_COMPRA").isNull())
        g.obriga_ordem_compra = int(linha.at(0, "OBRIGATORIO_ORDEM_COMPRA").asInt());
    // Has to follow steps 12 and 23, because it reads contrato_despesa_ and obriga_ordem_compra. A
    // category whose OBRIGATORIO_ORDEM_COMPRA is null leaves the earlier value of the latter in
    // force.
    AplicaPainelSolicitante(t);
    // 24.
    if (t.Panel1) t.Panel1->Height = t.gbContrato && t.gbContrato->Visible() ? 320 : 220;
    // 25.
    AplicaPaineisComissao(t);
    // 26.
    habilitado(t.b_boletim, g.solicita_boletim_ocorrencia_ == 1);
    // Step 13 may have turned the flag off after step 12 set it, so both report buttons are
    // decided only once those steps are over.
    habilitado(t.b_exclui_boletim, g.solicita_boletim_ocorrencia_ == 1);
    // 27.
    if (novo && F("CODIGO_MODELO_DOCUMENTO").AsString() == "55") atribui(F("ESPECIE"), data::Variant("NFe"));
    // 28.
    if (Sender && Sender == t.DBEdit28) t.FocaAposCategoria();
    // 29.
    t.ExibeDadosEnergia();
    t.exibePageControlInferior();
    t.AplicaModalidade();
    // Updated only after the modality has been applied: done earlier, AplicaModalidadeCategoria
    // would take a new category for an unchanged one and would not write its freight type and
    // modality.
    g.v_sequencial_categoria_entrada_old = F("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat();
    t.AtualizaPainelChave();
}

void CabecalhoCategoria::AplicaModalidade() { AplicaModalidadeCategoria(*this); }

// The number comes from a database function, given the record's company and the note type.
// AplicaCategoria calls it only while inserting, so a stored note is not renumbered.
double CabecalhoCategoria::NumeroNfe(const std::string& tipoNota) {
    data::Query& r = Registro();
    return r.Session()
        .scalar("SELECT KORVA_MAT.GERAR_NUMERO_NFE(:E, :T) FROM DUAL", {{"E", valorDe(r.FieldByName("CODIGO_EMPRESA"))}, {"T", tipoNota}})
        .asDouble();
}

void CabecalhoCategoria::FocaAposCategoria() {
    PrimeiroQuePodeFocar({edtCNPJFornecedor, edtNotaEntrada, edtDocumento, edtNumeroComplemento, edtNotaComplemento,
                          edtSerieComplemento});
}

// Opens the category search from its edit and runs the given exit handler only if a category was
// chosen, so the handler sees the new code on the record.
void PesquisaCategoria(CabecalhoCategoria& t, const std::string& sqlPesquisa, ui::Component* Sender,
                       const std::function<void(ui::Component*)>& saida) {
    data::Query& r = t.Registro();
    if (editando(r)) {
        // Employee and name are emptied before the search opens, whatever its outcome, and only
        // while the record can be written.
        r.FieldByName("CODIGO_FUNCIONARIO").Clear();
        r.FieldByName("NOME").Clear();
    }
    // SetFocus must not be called on an edit that cannot take it; in that case no search opens.
    if (!t.DBEdit28->CanFocus()) return;
    t.DBEdit28->SetFocus();
    if (EscolheNoRegistro(r, "SEQUENCIAL_CATEGORIA_ENTRADA", sqlPesquisa, false)) saida(Sender);
}

// Uses the species and series currently on the record, so the caller must set them first, as
// numeraDevolucaoPropria does.
double ProximoNumeroDevolucao(CabecalhoCategoria& t) {
    data::Query& r = t.Registro();
    return ProximoNumeroDevolucao(r.Session(), valorDe(r.FieldByName("CODIGO_EMPRESA")), valorDe(r.FieldByName("ESPECIE")),
                                  valorDe(r.FieldByName("SERIE")));
}

// Outgoing notes and the company's own entry notes share one sequence per company, species and
// series, so both tables are consulted. Entries count only with ORIGEM 'D', which leaves out
// numbers given by other issuers.
double ProximoNumeroDevolucao(db::Session& s, const db::Value& empresa, const db::Value& especie, const db::Value& serie) {
    const db::Params p{{"E", empresa}, {"ESP", especie}, {"S", serie}};
    const double saida = s
                             .scalar("SELECT NVL(MAX(NOTA_SAIDA), 0) FROM KORVA_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :E"
                                     " AND ESPECIE = :ESP AND SERIE = :S",
                                     p)
                             .asDouble();
    const double entrada = s
                               .scalar("SELECT NVL(MAX(NOTA_ENTRADA), 0) FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E"
                                       " AND ESPECIE = :ESP AND SERIE = :S AND ORIGEM = 'D'",
                                       p)
                               .asDouble();
    // With 120 as the highest outgoing number and 118 as the highest entry number the result is
    // 121. NVL turns an unused series into 0 in both queries, so its first number is 1.
    return std::max(saida, entrada) + 1;
}

// Fits the transport controls to the modality rule found for the category. The rule applies only
// to transport models while the record is being edited; without one, the situation alone decides
// between locked and free.
void AplicaModalidadeCategoria(CabecalhoCategoria& t) {
    if (!abaVisivel(t.tsTransporte)) return;
    data::Query& r = t.Registro();
    FlagsCategoria& g = t.Flags();
    // 1.
    if (!modeloTransporte(r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString())) {
        LiberaTransporte(t);
        return;
    }
    // 2.
    data::Query& q = t.ModalidadeDaCategoria();
    bool achou = false;
    if (editando(r)) {
        // Everything is locked first, and each path below then reopens only what it allows.
        BloqueiaTransporte(t);
        t.ReabreDaNota(q);
        achou = !q.IsEmpty();
    }
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    if (!achou) {
        // 4.
        if (situacao == "F")
            BloqueiaTransporte(t);
        else
            LiberaTransporte(t);
        return;
    }
    // 3. What the user typed stays while neither the category nor the model changed.
    const bool inalterados = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat() == g.v_sequencial_categoria_entrada_old &&
                             r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() == g.v_codigo_modelo_documento_old;
    // A rule with a freight type fixes it: the choice is greyed and disabled, and the value is
    // written only when category or model changed. An empty type leaves the choice to the user.
    const data::Field& tipoFrete = q.FieldByName("TIPO_FRETE");
    if (!tipoFrete.IsNull() && !tipoFrete.AsString().empty()) {
        habilitado(t.lblTipoFrete, false);
        cor(t.cbTipoFrete, ui::clMenu);
        // This panel is not among the controls that LiberaTransporte enables, so the freight type
        // stays disabled even when the rest of the transport area is released below.
        habilitado(t.pnlTipoFrete, false);
        if (!t.TiposDeFrete().Active()) t.TiposDeFrete().Open();
        if (!inalterados) atribui(r.FieldByName("TIPO_FRETE"), tipoFrete.Value());
    } else {
        habilitado(t.pnlTipoFrete, true);
        habilitado(t.lblTipoFrete, true);
        cor(t.cbTipoFrete, ui::clWindow);
    }
    const data::Field& modalidade = q.FieldByName("ID_MODALIDADE_TRANSPORTE");
    if (!modalidade.IsNull()) {
        if (!inalterados) {
            atribui(r.FieldByName("ID_MODALIDADE_TRANSPORTE"), modalidade.Value());
            atribui(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE"), q.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").Value());
            // Called after both modality fields are written, so the exit step works on the new
            // values.
            t.SaidaModalidade();
        }
        // Notes in situation C, F or R keep the lock applied above; an empty situation counts as
        // open. The length is tested first because the code looks at the first character.
        if (situacao.empty() || (situacao[0] != 'C' && situacao[0] != 'F' && situacao[0] != 'R')) LiberaTransporte(t);
    } else {
        // The rule names no modality, so the user has to supply it: only the modality's label,
        // edit and panel are reopened, and the other transport controls stay locked.
        habilitado(t.lblModalidade, true);
        habilitado(t.edtModalidade, true);
        cor(t.edtModalidade, ui::clWindow);
        habilitado(t.pnlModalidade, true);
    }
}

// Disables the panels, labels and buttons but only greys the edits and the freight type combo,
// whose own enabled state is left alone.
void BloqueiaTransporte(CabecalhoCategoria& t) {
    cadaControleTransporte(t, [](ui::Control* c) { c->SetEnabled(false); });
    cor(t.cbTipoFrete, ui::clMenu);
    cadaEditTransporte(t, [](ui::DBEdit* e) { e->Color_ = ui::clMenu; });
}

void LiberaTransporte(CabecalhoCategoria& t) {
    cadaControleTransporte(t, [](ui::Control* c) { c->SetEnabled(true); });
    cor(t.cbTipoFrete, ui::clWindow);
    // The edits take the colour just given to the combo, or the normal window colour on a form
    // without one.
    const ui::Color combo = t.cbTipoFrete ? t.cbTipoFrete->Color_ : ui::clWindow;
    cadaEditTransporte(t, [combo](ui::DBEdit* e) { e->Color_ = combo; });
}

// Buttons and their menu equivalents are switched together, so that a disabled action cannot be
// reached through the menu.
void BotoesVencimento(CabecalhoCategoria& t, bool h) {
    for (ui::Control* b : std::initializer_list<ui::Control*>{t.b_add_vencimento, t.b_modifica_vencimento, t.b_exclui_vencimento})
        habilitado(b, h);
    for (ui::MenuItem* m : {t.AdicionaVencimento1, t.ModificaVencimento1, t.ExcluiVencimento1})
        if (m) m->Enabled = h;
}

// The requester is asked for only when the workflow is on and neither a purchase order nor an
// expense contract applies. The setting is read again on each call, and null counts as off.
void AplicaPainelSolicitante(CabecalhoCategoria& t) {
    FlagsCategoria& g = t.Flags();
    const db::Value ativo = t.Registro().Session().scalar(sql_cabecalho::Workflow());
    g.utiliza_workflow = ativo.isNull() ? 0 : int(ativo.asInt());
    visivel(t.panel_Solicitante, g.utiliza_workflow == 1 && g.obriga_ordem_compra == 0 && g.contrato_despesa_ == 0);
}

// The first matching flag wins: the commission check shows the current account panel even if the
// purchase or freight closing flags are also set. Those two share one panel and differ only in its
// caption, where purchase goes before freight.
void AplicaPaineisComissao(CabecalhoCategoria& t) {
    FlagsCategoria& g = t.Flags();
    if (g.valida_comissao) {
        visivel(t.PnlContaCorrente, true);
        visivel(t.Pnl_FechamentoComissaEntidade, false);
    } else if (g.valida_comissao_compra || g.valida_fechamento_frete_compra) {
        visivel(t.PnlContaCorrente, false);
        visivel(t.Pnl_FechamentoComissaEntidade, true);
        // Moves the panel to the top of its parent, since the current account panel has just been
        // hidden.
        if (t.Pnl_FechamentoComissaEntidade) t.Pnl_FechamentoComissaEntidade->Top = 0;
        if (t.lblPnl_FechamentoComissaEntidade)
            t.lblPnl_FechamentoComissaEntidade->SetCaption(g.valida_comissao_compra ? "Fechamento Comissão Compra"
                                                                                    : "Fechamento Frete Compra");
    } else {
        visivel(t.PnlContaCorrente, false);
        visivel(t.Pnl_FechamentoComissaEntidade, false);
    }
}

// Gives focus to the first control in the list that exists, is visible and can take it. If none
// qualifies, focus stays where it is, so the caller's order is the order of preference.
void PrimeiroQuePodeFocar(std::initializer_list<ui::Control*> controles) {
    for (ui::Control* c : controles)
        if (c && c->Visible() && c->CanFocus()) {
            c->SetFocus();
            return;
        }
}

}  // namespace invoices
