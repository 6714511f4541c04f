// The entry category of an invoice, applied to the header (layout, defaults, flags, own-issue number,
// party kind, transport modality), and the nature of operation checked against the states.
#include <set>

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

bool emEdicao(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

// Turns a field into a bind value that keeps its type: a boolean becomes 0 or 1, a date goes by
// its serial and a null field gives an empty value, so the statement receives NULL.
db::Value valorDe(const data::Field& f) {
    const data::Variant v = f.Value();
    switch (v.Type()) {
        case data::VarType::Null: return {};
        case data::VarType::Boolean: return db::Value(std::int64_t(v.AsBoolean()));
        case data::VarType::Integer: return db::Value(std::int64_t(v.AsInteger()));
        case data::VarType::Float: return db::Value(v.AsFloat());
        case data::VarType::DateTime: return db::Value::dateTime(v.AsDateTime().serial);
        case data::VarType::String: return db::Value(v.AsString());
    }
    return {};
}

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

// Everything but text goes through a double, so an integer flag of 1 reaches the record as 1.0.
data::Variant variante(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.type() == db::ValueType::Text) return data::Variant(v.asString());
    return data::Variant(v.asDouble());
}

}  // namespace

// The kind of nature the look-up offers for the company's and the party's states; empty: every
// entry nature (freight invoices).
std::string TipoNaturezaPesquisa(const std::string& ufEmpresa, const std::string& ufParte, bool frete) {
    // Freight is tested first because it lifts the state rule altogether. Otherwise SP with SP
    // gives "DE", SP with EX gives "EI" and SP with RJ gives "FE", the same pairs Edit1Exit
    // demands of a typed code.
    if (frete) return "";
    if (ufEmpresa == ufParte) return "DE";
    return ufParte == "EX" ? "EI" : "FE";
}

void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick(ui::Component* Sender) {
    data::Query& r = Registro();
    if (emEdicao(r)) {
        // Both are cleared before the look-up opens, so they stay empty even when it is closed
        // without a choice.
        r.FieldByName("CODIGO_FUNCIONARIO").Clear();
        r.FieldByName("NOME").Clear();
    }
    if (!DBEdit28->CanFocus()) return;
    DBEdit28->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    p->Query.SQL().SetText(sql_cabecalho::PesquisaCategoria());
    p->ResultField = 2;
    p->WordSearch = false;
    const data::Variant escolhida = p->Open();
    if (escolhida.IsNull()) return;
    if (!emEdicao(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(escolhida);
    // Runs the exit directly so that a picked category is applied like a typed one. Sender is
    // passed on unchanged: step 28 moves the focus only when the edit itself was left.
    DBEdit28Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28KeyDown(ui::Component*, int& Key, unsigned) {
    // F1 plus two is F3. The key respects the button's state, so a locked category cannot be
    // changed from the keyboard.
    if (Key == ui::VK_F1 + 2 && b_categoria->Enabled()) b_categoria->Click();
}

// Applies the category in numbered steps that build on each other. It first reads three flags that
// are wanted even for an invoice only being viewed, and ends there unless the record is in edit.
// Then it loads the category's row, copies its flags to members, writes defaults (many only for a
// new invoice), and shows or hides panels. Later steps override earlier ones, and the closing
// steps read the members and visibility set before them.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(ui::Component* Sender) {
    // Moving the focus off the category edit (step 28) leaves it once more: that exit is this one.
    if (aplicandoCategoria_) return;
    aplicandoCategoria_ = true;
    // Lowers the mark on every way out, including the early return and an exception such as an
    // abort; otherwise the next exit of the edit would be ignored.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{aplicandoCategoria_};
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const db::Value categoria = valorDe(F("SEQUENCIAL_CATEGORIA_ENTRADA"));
    const bool novo = r.State() == data::DataSetState::Insert;
    // 1.
    ReabreDaNota(Q_Parametros);
    const auto base = s.query("SELECT IMPRIME_NOTA_DEVOLUCAO, NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO FROM"
                              " KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                              {{"C", categoria}});
    if (!base.empty()) {
        // The bulletin is updated only for a category that does not print its own note:
        // IMPRIME_NOTA_DEVOLUCAO 0 gives true, 1 gives false.
        v_atualiza_boletim = base.rows[0][0].asInt() == 0;
        NFE_transferenciaICMS = base.rows[0][1].asDouble();
        NFeEstorno = base.rows[0][2].asDouble();
    }
    if (!emEdicao(r)) return;
    // 2.
    tsDocumentosRelacionados->TabVisible = false;
    // 3. The origin-note number of the record is not the category's complement flag: it stays.
    if (novo || F("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat() != v_sequencial_categoria_entrada_old) {
        const auto permitida = s.query(sql_cabecalho::CategoriaPermitida(), {{"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
        // A category missing from the permitted ones clears the name. For a stored invoice this
        // runs only after a change, so a category no longer permitted keeps the name it was saved
        // with.
        atribui(F("NOME_CATEGORIA"), permitida.empty() ? data::Variant() : variante(permitida.rows[0][0]));
    }
    // 4.
    const auto linha = s.query(sql_cabecalho::CategoriaAplicada(), {{"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    vInformarQtdeAuxMovEstoque_ = 0;
    // Without a row, steps 5 to 22 are skipped and the members they set keep their former values;
    // the steps after them still run.
    if (!linha.empty()) {
        auto C = [&linha](const char* coluna) -> const db::Value& { return linha.at(0, coluna); };
        auto I = [&C](const char* coluna) { return int(C(coluna).asInt()); };
        // 5.
        vNFE_Produtor_Rural_ = I("NFE_PRODUTOR_RURAL");
        utiliza_registroc100 = I("EFD_REGISTROC100");
        vObrigatorioTituloPagar = I("OBRIGATORIO_TITULO_PAGAR");
        vRealizaApontamentoRetornoNotaRemessa_ = I("REALIZAR_APONTAMENTO_RET_REM");
        utilizaQuantidadeCaixa = I("UTILIZA_QUANTIDADE_CAIXA");
        Estoque_ = I("ESTOQUE");
        v_credito_icms_ativo_permanente = I("CREDITO_ICMS_ATIVO_PERMANENTE");
        valida_comissao = I("VALIDA_COMISSAO") == 1;
        valida_comissao_compra = I("VALIDA_COMISSAO_COMPRA") == 1;
        valida_fechamento_frete_compra = I("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
        FsolicitarBoletimOcorrencia_ = C("SOLICITAR_BOLETIM_OCORRENCIA").asDouble();
        // The layout below follows these values of the category, not the record's EH_FRETE, which
        // on a stored invoice keeps what was saved.
        const int frete = I("FRETE"), devolucao = I("DEVOLUCAO"), imprime = I("IMPRIME_NOTA_DEVOLUCAO");
        if (novo) {
            atribui(F("EH_FRETE"), variante(C("FRETE")));
            atribui(F("CREDITO_CIAP"), variante(C("CREDITO_CIAP")));
            atribui(F("EXIGE_OS_MNT_APLICACAO_DIRETA"), variante(C("EXIGE_OS_MNT_APLICACAO_DIRETA")));
        }
        atribui(F("IMPRIME_NOTA"), data::Variant(double(imprime)));
        if (novo) {
            atribui(F("CODIGO_MODELO_DOCUMENTO"), variante(C("CODIGO_MODELO_DOCUMENTO_EFD")));
            atribui(F("DESCRICAO_MODELO_DOCUMENTO"), variante(C("DESC_MODELO_DOCUMENTO_EFD")));
            atribui(F("ID_MODELO_DOCUMENTO_EFD"), variante(C("ID_MODELO_DOCUMENTO_EFD")));
            atribui(F("SERIE"), variante(C("SERIE_PADRAO_MODELO")));
            // Marks the model as already seen, so on a new invoice AplicaModalidadeCategoria
            // decides by the category alone whether it may overwrite the transport fields.
            v_codigo_modelo_documento_old = C("CODIGO_MODELO_DOCUMENTO_EFD").asString();
        }
        // 6.
        if (Ganchos.ExibeChaveAcesso) Ganchos.ExibeChaveAcesso(*this);
        // Gives a company parameter, or null when the query is closed, empty or lacks the column.
        // Passed to atribui, that null clears the target field.
        auto P = [this](const char* coluna) {
            const data::Field* f = Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? Q_Parametros.FindField(coluna) : nullptr;
            return f ? f->Value() : data::Variant();
        };
        auto produtorRural = [&] {
            atribui(F("ESPECIE"), P("ESPECIE_NFE_ENT_PRODUTOR_RURAL"));
            atribui(F("SERIE"), P("SERIE_NFE_ENT_PRODUTOR_RURAL"));
        };
        // Comes after the model's defaults so that the producer's species and series replace them.
        if (vNFE_Produtor_Rural_ == 1) produtorRural();
        // 7.
        ui::DBEdit* valores[] = {edtTotalProdutos, DBEdit8, edtDespesas, edtValorServico, edtValorTotal};
        // At 1 the five amounts are set to zero and locked, and the due-date buttons go off. The
        // buttons need exactly 0, so a value of 2 would leave the amounts open but the buttons
        // disabled.
        if (v_credito_icms_ativo_permanente == 1) {
            for (const char* c : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
                atribui(F(c), data::Variant(0.0));
            for (ui::DBEdit* e : valores) {
                e->SetEnabled(false);
                e->Color_ = ui::clMenu;
            }
            BotoesVencimento(false);
        } else {
            for (ui::DBEdit* e : valores) {
                e->SetEnabled(true);
                e->Color_ = ui::clWindow;
            }
            BotoesVencimento(v_credito_icms_ativo_permanente == 0);
        }
        grdTitulos->SetEnabled(true);
        // 8.
        pnlRecepcao->SetVisible(I("SOLICITA_NUMERO_RECEPCAO") == 1);
        TabSheetFrete->TabVisible = false;
        // 9.
        if (frete == 1) {
            pnlCustoTopo->SetVisible(true);
            lblUFDestino->SetVisible(true);
            cbUFDestino->SetVisible(true);
            Q_Estado.Close();
            Q_Estado.Open();
            // The blank first entry lets the user leave the destination state empty.
            cbUFDestino->Items = {""};
            for (Q_Estado.First(); !Q_Estado.Eof(); Q_Estado.Next()) cbUFDestino->Items.push_back(Q_Estado.FieldByName("UF").AsString());
        } else {
            lblUFDestino->SetVisible(false);
            cbUFDestino->SetVisible(false);
            Q_Estado.Close();
            // A destination state belongs to freight only, so a change to another category must
            // not leave one on the record.
            atribui(F("UF_DESTINO"), data::Variant());
        }
        // 10.
        const int livro = I("LIVRO_FISCAL"), debito = I("CONTA_DEBITO");
        // INCLUIR_ESC_PIS_COFINS does not open the tab by itself. With debit 1 and the other two
        // 0, the tab shows only GrOutros; with debit 1 and INCLUIR_ESC_PIS_COFINS 1, it shows both
        // groups.
        TabSheetImpostos->TabVisible = livro == 1 || debito == 1;
        if (TabSheetImpostos->TabVisible) {
            GrIcmsIpi->SetVisible(livro == 1 || I("INCLUIR_ESC_PIS_COFINS") == 1);
            GrOutros->SetVisible(debito == 1);
        }
        // 11.
        TabSheetEquipamento->TabVisible = I("INFORMAR_EQUIPAMENTO_ITEM") == 1;
        TabInvoice->TabVisible = I("UTILIZA_INVOICE") == 1;
        // 12.
        if (I("SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
            // The tests of this chain are ranked: a category flagged for both the bulletin and the
            // fuel order gets the bulletin, and the expense contract counts only when neither is
            // set.
            gbBoletim->SetVisible(true);
            GroupBox1->SetVisible(false);
            gbOrdemAbastecimento->SetVisible(false);
            solicita_boletim_ocorrencia_ = 1;
            exige_ordem_abastecimento = 0;
            const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
            // Shown from the configured start on: an entry date equal to it counts, and a missing
            // setting or entry date hides the choice.
            rgRegraFinanceira->SetVisible(!inicio.IsNull() && !F("DATA_ENTRADA").IsNull() &&
                                          F("DATA_ENTRADA").AsDateTime().serial >= inicio.AsDateTime().serial);
        } else if (I("EXIGE_ORDEM_ABASTECIMENTO") == 1) {
            gbOrdemAbastecimento->SetVisible(true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{gbBoletim, rgRegraFinanceira, GroupBox1}) c->SetVisible(false);
            solicita_boletim_ocorrencia_ = 0;
            exige_ordem_abastecimento = 1;
        } else if (I("CONTRATO_DESPESA") == 1) {
            gbContrato->SetVisible(true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{GroupBox1, gbBoletim, rgRegraFinanceira, gbOrdemAbastecimento,
                                                                      gbCartaFrete, gbOrdemCompraAnimais})
                c->SetVisible(false);
            solicita_boletim_ocorrencia_ = 0;
            exige_ordem_abastecimento = 0;
            contrato_despesa_ = 1;
        } else {
            gbContrato->SetVisible(false);
            GroupBox1->SetVisible(true);
            for (ui::Control* c : std::initializer_list<ui::Control*>{gbBoletim, rgRegraFinanceira, gbOrdemAbastecimento})
                c->SetVisible(false);
            solicita_boletim_ocorrencia_ = 0;
            exige_ordem_abastecimento = 0;
            contrato_despesa_ = 0;
        }
        // 13.
        if (I("EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
            // Runs after step 12 and overrides it: the animal purchase order takes the place of
            // the bulletin, and the zero below also disables the bulletin buttons in step 26.
            for (ui::Control* c : std::initializer_list<ui::Control*>{gbBoletim, rgRegraFinanceira, GroupBox1}) c->SetVisible(false);
            solicita_boletim_ocorrencia_ = 0;
            gbOrdemCompraAnimais->SetVisible(true);
        } else {
            gbOrdemCompraAnimais->SetVisible(false);
        }
        // 14.
        const data::Variant objetoCusto = shell::LerConfiguracao("UTILIZA_OBJETO_CUSTO_ENTRADA");
        tsContabil->TabVisible = !objetoCusto.IsNull() && objetoCusto.AsFloat() == 1;
        // 15.
        const std::string modelo = F("CODIGO_MODELO_DOCUMENTO").AsString();
        const int importacao = I("IMPORTACAO");
        // One reason is enough to keep the transport tab: any of the three category flags, the
        // reversal flag read in step 1, or a transport model. Model "57" with every flag at 0
        // therefore keeps it.
        if (I("REGISTRO_88_GRF") != 1 && importacao != 1 && I("NFE_ESTORNO") != 1 && !modeloTransporte(modelo) &&
            NFeEstorno != 1) {
            tsTransporte->TabVisible = false;
            F("PLACA_VEICULO").EditMask.clear();
            pnlVolumes->SetVisible(false);
        } else {
            tsTransporte->TabVisible = true;
            F("PLACA_VEICULO").EditMask = "LLL 0A00";
            if (importacao == 1 || NFeEstorno == 1) pnlVolumes->SetVisible(true);
        }
        ui::Control* transporte[] = {lblPlaca,      edtPlaca,      edtUFPlaca,    edtTransportadora, lblTransportadora,
                                     btnTransportadora, lblModalidade, btnModalidade, txtTransportadora, txtModalidade,
                                     edtModalidade};
        // Three outcomes. With the tab visible, the freight types are read again and all its
        // controls show. Freight without the tab shows the panel but hides the controls listed
        // above. Any other category leaves them untouched.
        if (frete != 1 || tsTransporte->TabVisible) {
            if (tsTransporte->TabVisible) {
                Q_TipoFrete.Close();
                Q_TipoFrete.Open();
                for (ui::Control* c : transporte) c->SetVisible(true);
            }
        } else {
            pnlTransporte->SetVisible(true);
            Q_TipoFrete.Close();
            Q_TipoFrete.Open();
            for (ui::Control* c : transporte) c->SetVisible(false);
        }
        // 16. The record's return flag is the category's, which the save checks read to ask for the customer.
        if (data::Field* d = r.FindField("DEVOLUCAO")) atribui(*d, data::Variant(double(devolucao)));
        // Carries the outcome of step 17 to step 19, where the model's defaults must not replace
        // the series the number was taken from.
        bool numeradaPelaEmpresa = false;
        if (devolucao == 1) {
            HabilitaFornecedorOuCliente(1);
            // A return goes to a customer and any other entry comes from a supplier; the party
            // that does not apply is cleared so that the record never keeps both.
            atribui(F("CODIGO_FORNECEDOR"), data::Variant());
            // 17.
            if (novo && imprime == 1) {
                const data::Variant controla = P("CONTROLA_NUMERACAO_NOTA");
                numeradaPelaEmpresa = !controla.IsNull() && controla.AsFloat() == 1;
                // Called with false as well: it then applies the model's defaults instead of
                // numbering.
                NumeraDevolucaoPropria(numeradaPelaEmpresa);
            }
        } else {
            HabilitaFornecedorOuCliente(0);
            atribui(F("CODIGO_CLIENTE"), data::Variant());
        }
        // 18.
        const bool complemento = I("NOTA_COMPLEMENTO") == 1;
        for (ui::Control* c : std::initializer_list<ui::Control*>{lblNotaComplemento, edtNotaComplemento, b_nota_complemento,
                                                                  lblSerieComplemento, edtSerieComplemento})
            c->SetVisible(complemento);
        if (!complemento) {
            // The edits are hidden now, so a reference left from another category would be saved
            // unseen.
            atribui(F("NOTA_COMPLEMENTO"), data::Variant());
            atribui(F("SERIE_COMPLEMENTO"), data::Variant());
        }
        // 19.
        ui::Control* identidade[] = {edtEspecie, edtSerie, edtNotaEntrada, edtDocumento, edtNumeroComplemento};
        // The company issues the document itself: a new invoice gets its series, species and
        // number here, and the identity edits are locked even on a stored one. Without a list
        // behind the header the branch is not taken.
        if (lista_ && lista_->utiliza_nfe == 1 && imprime == 1) {
            ReabreDaNota(Q_Parametros);
            if (novo) {
                std::string tipo = devolucao == 1 ? "DS" : "NE";
                if (devolucao == 1) {
                    atribui(F("SERIE"), P("SERIE_DEVOLUCAO_SAIDA"));
                    atribui(F("ESPECIE"), P("ESPECIE_DEVOLUCAO_SAIDA"));
                } else {
                    atribui(F("SERIE"), P("SERIE_MATERIA_PRIMA"));
                    atribui(F("ESPECIE"), P("ESPECIE_MATERIA_PRIMA"));
                }
                // Replaces either kind, so a producer's return is numbered as "NEP" and not "DS".
                if (vNFE_Produtor_Rural_ == 1) tipo = "NEP";
                F("NOTA_ENTRADA").SetAsFloat(
                    s.scalar("SELECT KORVA_MAT.GERAR_NUMERO_NFE(:E, :T) FROM DUAL",
                             {{"E", valorDe(F("CODIGO_EMPRESA"))}, {"T", tipo}}).asDouble());
                // The number now comes from the database function, so the mark
                // NumeraDevolucaoPropria may have set in step 17 no longer holds.
                numeroDevolucaoAtribuido_ = false;
                // "D" is the origin ProximoNumeroDevolucao counts among the entry notes; entries
                // identified by hand get "M" below.
                atribui(F("ORIGEM"), data::Variant("D"));
            }
            for (ui::Control* c : identidade) c->SetEnabled(false);
        } else {
            if (novo) atribui(F("ORIGEM"), data::Variant("M"));
            for (ui::Control* c : identidade) c->SetEnabled(true);
            // The series a return was numbered in stays: the model's default would number it in another.
            if (SituacaoGravada() != "F" && !numeradaPelaEmpresa) AplicaPadroesModelo(novo);
        }
        // 20.
        tsDocumentosRelacionados->TabVisible = I("RELACIONAR_DOCUMENTOS") == 1;
        // 21.
        gbRecepcaoFisica->SetVisible(I("POSSUI_RECEPCAO_FISICA") == 1 || I("SOLICITAR_BOLETIM_OCORRENCIA") == 1 ||
                                     I("POSSUI_RECEPCAO_MATERIAL") == 1);
        // 22.
        v_nf_importacao_cat108 = importacao == 1 && I("PORTARIA_CAT108_2013") == 1;
    }
    // 23.
    if (!linha.empty() && !linha.at(0, "OBRIGATORIO_ORDEM_COMPRA").isNull())
        obriga_ordem_compra = int(linha.at(0, "OBRIGATORIO_ORDEM_COMPRA").asInt());
    AplicaPainelSolicitante();
    // 24.
    Panel1->Height = gbContrato->Visible() ? 320 : 220;
    // 25.
    AplicaPaineisComissao();
    // 26.
    b_boletim->SetEnabled(solicita_boletim_ocorrencia_ == 1);
    b_exclui_boletim->SetEnabled(solicita_boletim_ocorrencia_ == 1);
    // 27.
    if (novo && F("CODIGO_MODELO_DOCUMENTO").AsString() == "55") atribui(F("ESPECIE"), data::Variant("NFe"));
    // 28.
    if (Sender == DBEdit28)
        PrimeiroQuePodeFocar({edtCNPJFornecedor, edtNotaEntrada, edtDocumento, edtNumeroComplemento, edtNotaComplemento,
                              edtSerieComplemento});
    // 29.
    if (Ganchos.ExibeDadosEnergia) Ganchos.ExibeDadosEnergia(*this);
    exibePageControlInferior();
    // Needs the tab's visibility from step 15 and still the previous category in
    // v_sequencial_categoria_entrada_old, so it must stay before the next line.
    AplicaModalidadeCategoria();
    // Set last because step 3 and the transport step compare with the category applied before.
    // From here on, leaving the edit without a change counts as unchanged.
    v_sequencial_categoria_entrada_old = F("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat();
    if (Ganchos.AtualizaPainelChave) Ganchos.AtualizaPainelChave(*this);
}

// The defaults of the record's document model (species only for a new invoice); a producer's note
// takes the company's producer series and species.
void TF_Nota_Entrada_Detalhe_Novo::AplicaPadroesModelo(bool novo) {
    ReabreDaNota(Q_EspecieSerie);
    data::Query& r = Registro();
    if (!Q_EspecieSerie.IsEmpty()) {
        const data::Field& serie = Q_EspecieSerie.FieldByName("SERIE_PADRAO");
        const data::Field& especie = Q_EspecieSerie.FieldByName("ESPECIE_PADRAO");
        const data::Field& formato = Q_EspecieSerie.FieldByName("FORMATO_SERIE");
        // The plain default is written first and replaced below by SERIE_FORMATADA when the model
        // also has a format; without a default series the record's own stays.
        if (!serie.IsNull()) atribui(r.FieldByName("SERIE"), data::Variant(serie.AsString()));
        if (novo && !especie.IsNull()) atribui(r.FieldByName("ESPECIE"), especie.Value());
        if (!formato.IsNull() && !serie.IsNull())
            atribui(r.FieldByName("SERIE"), Q_EspecieSerie.FieldByName("SERIE_FORMATADA").Value());
    }
    // Last so that it wins over the model's defaults, and not limited to new invoices as the
    // species above is.
    if (vNFE_Produtor_Rural_ == 1 && Q_Parametros.Active() && !Q_Parametros.IsEmpty()) {
        atribui(r.FieldByName("ESPECIE"), Q_Parametros.FieldByName("ESPECIE_NFE_ENT_PRODUTOR_RURAL").Value());
        atribui(r.FieldByName("SERIE"), Q_Parametros.FieldByName("SERIE_NFE_ENT_PRODUTOR_RURAL").Value());
    }
}

// The company numbers its own returns: the raw-material series and species, and the number after the
// greatest the company used for them in its outgoing notes and its own returns.
void TF_Nota_Entrada_Detalhe_Novo::NumeraDevolucaoPropria(bool controlaNumeracao) {
    data::Query& r = Registro();
    if (!controlaNumeracao) {
        // True is right here because step 17 calls this method for new invoices only. A stored
        // status of "F" keeps the series and species.
        if (SituacaoGravada() != "F") AplicaPadroesModelo(true);
        return;
    }
    // Series and species go in before the number, since ProximoNumeroDevolucao reads both from the
    // record to find the sequence.
    atribui(r.FieldByName("SERIE"), Q_Parametros.IsEmpty() ? data::Variant() : Q_Parametros.FieldByName("SERIE_MATERIA_PRIMA").Value());
    atribui(r.FieldByName("ESPECIE"),
            Q_Parametros.IsEmpty() ? data::Variant() : Q_Parametros.FieldByName("ESPECIE_MATERIA_PRIMA").Value());
    // A number already there, typed or given by an earlier pass, is kept; the mark is raised only
    // for one assigned here.
    if (r.FieldByName("NOTA_ENTRADA").IsNull()) {
        r.FieldByName("NOTA_ENTRADA").SetAsFloat(ProximoNumeroDevolucao());
        numeroDevolucaoAtribuido_ = true;
    }
}

// Takes the greater of two maxima for the record's company, species and series, plus one. With 120
// as the last outgoing note and 118 as the last own return the answer is 121. With no notes, NVL
// gives 0 twice and the answer is 1, as it is for a null species or series, which equals no row.
double TF_Nota_Entrada_Detalhe_Novo::ProximoNumeroDevolucao() {
    data::Query& r = Registro();
    const db::Params p{{"E", valorDe(r.FieldByName("CODIGO_EMPRESA"))},
                       {"ESP", valorDe(r.FieldByName("ESPECIE"))},
                       {"S", valorDe(r.FieldByName("SERIE"))}};
    const double saida = r.Session()
                             .scalar("SELECT NVL(MAX(NOTA_SAIDA), 0) FROM KORVA_MAT.NOTA_SAIDA WHERE CODIGO_EMPRESA = :E"
                                     " AND ESPECIE = :ESP AND SERIE = :S",
                                     p)
                             .asDouble();
    const double entrada = r.Session()
                               .scalar("SELECT NVL(MAX(NOTA_ENTRADA), 0) FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E"
                                       " AND ESPECIE = :ESP AND SERIE = :S AND ORIGEM = 'D'",
                                       p)
                               .asDouble();
    return std::max(saida, entrada) + 1;
}

// Decides which transport fields the user may fill in. Models other than the three transport ones
// leave everything open. For those three, all is locked first and the modality row for the invoice
// is looked up: what the row fixes is written and what it leaves null is opened again. Without a
// row, only a finished invoice stays locked.
void TF_Nota_Entrada_Detalhe_Novo::AplicaModalidadeCategoria() {
    if (!tsTransporte->TabVisible) return;
    data::Query& r = Registro();
    // 1.
    if (!modeloTransporte(r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString())) {
        LiberaTransporte();
        return;
    }
    // 2.
    bool achou = false;
    if (emEdicao(r)) {
        // Locked before the look-up so that the branches below only have to open what the row
        // leaves free.
        BloqueiaTransporte();
        ReabreDaNota(Q_ModalidadeTransporte);
        achou = !Q_ModalidadeTransporte.IsEmpty();
    }
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    if (!achou) {
        // 4.
        if (situacao == "F")
            BloqueiaTransporte();
        else
            LiberaTransporte();
        return;
    }
    // 3. What the user typed stays while neither the category nor the model changed.
    const bool inalterados = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat() == v_sequencial_categoria_entrada_old &&
                             r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() == v_codigo_modelo_documento_old;
    const data::Field& tipoFrete = Q_ModalidadeTransporte.FieldByName("TIPO_FRETE");
    if (!tipoFrete.IsNull() && !tipoFrete.AsString().empty()) {
        // The row dictates the freight type, so the choice is locked even when the stored value is
        // left alone; it is written only after a change of category or model.
        lblTipoFrete->SetEnabled(false);
        cbTipoFrete->Color_ = ui::clMenu;
        pnlTipoFrete->SetEnabled(false);
        if (!Q_TipoFrete.Active()) Q_TipoFrete.Open();
        if (!inalterados) atribui(r.FieldByName("TIPO_FRETE"), tipoFrete.Value());
    } else {
        pnlTipoFrete->SetEnabled(true);
        lblTipoFrete->SetEnabled(true);
        cbTipoFrete->Color_ = ui::clWindow;
    }
    const data::Field& modalidade = Q_ModalidadeTransporte.FieldByName("ID_MODALIDADE_TRANSPORTE");
    if (!modalidade.IsNull()) {
        if (!inalterados) {
            atribui(r.FieldByName("ID_MODALIDADE_TRANSPORTE"), modalidade.Value());
            atribui(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE"),
                    Q_ModalidadeTransporte.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").Value());
            // Runs after both modality fields are set, so the hook finds the new id and code on
            // the record.
            if (Ganchos.SaidaModalidade) Ganchos.SaidaModalidade(*this);
        }
        // An empty status counts as open, and testing it first also keeps situacao[0] off an empty
        // text. Only the first letter matters: C, F or R stays locked.
        if (situacao.empty() || (situacao[0] != 'C' && situacao[0] != 'F' && situacao[0] != 'R')) LiberaTransporte();
    } else {
        // The row fixes no modality, so just these controls open again; the other transport
        // controls stay as BloqueiaTransporte left them.
        lblModalidade->SetEnabled(true);
        edtModalidade->SetEnabled(true);
        edtModalidade->Color_ = ui::clWindow;
        pnlModalidade->SetEnabled(true);
    }
}

namespace {
template <class F>
void cadaControleTransporte(TF_Nota_Entrada_Detalhe_Novo& t, F&& f) {
    // pnlTipoFrete is left out on purpose of the calls above: AplicaModalidadeCategoria switches
    // it separately, so LiberaTransporte does not reopen a freight type the row has fixed.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             t.pnlTransporte, t.pnlVolumes, t.pnlModalidade, t.lblTipoFrete, t.lblModalidade, t.lblTransportadora, t.lblPlaca,
             t.lblCidadeOrigem, t.lblCidadeDestino, t.lblEspecieVolumes, t.lblQuantidadeVolumes, t.btnModalidade,
             t.btnTransportadora, t.btnCidadeOrigem, t.btnCidadeDestino, t.txtModalidade, t.txtTransportadora,
             t.txtCidadeOrigem, t.txtCidadeDestino})
        f(c);
}
// The edits are walked apart from the other controls because they also change colour, which shows
// the user whether they are open.
template <class F>
void cadaEditTransporte(TF_Nota_Entrada_Detalhe_Novo& t, F&& f) {
    for (ui::DBEdit* e : {t.edtModalidade, t.edtTransportadora, t.edtPlaca, t.edtUFPlaca, t.edtCidadeOrigem,
                          t.edtCidadeDestino, t.edtEspecieVolumes, t.edtQuantidadeVolumes})
        f(e);
}
}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::BloqueiaTransporte() {
    cadaControleTransporte(*this, [](ui::Control* c) { c->SetEnabled(false); });
    cbTipoFrete->Color_ = ui::clMenu;
    cadaEditTransporte(*this, [](ui::DBEdit* e) { e->Color_ = ui::clMenu; });
}

void TF_Nota_Entrada_Detalhe_Novo::LiberaTransporte() {
    cadaControleTransporte(*this, [](ui::Control* c) { c->SetEnabled(true); });
    cbTipoFrete->Color_ = ui::clWindow;
    cadaEditTransporte(*this, [this](ui::DBEdit* e) { e->Color_ = cbTipoFrete->Color_; });
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click(ui::Component*) {
    if (Edit1->CanFocus()) Edit1->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    // The look-up offers only natures that fit the two states, so the party should be on the
    // record before it opens; for freight the kind is empty and nothing is narrowed.
    const std::string tipo = TipoNaturezaPesquisa(r.FieldByName("UF_EMPRESA").AsString(),
                                                  r.FieldByName("UF_CLIENTE_FORNECEDOR").AsString(),
                                                  r.FieldByName("EH_FRETE").AsInteger() == 1);
    const data::Variant escolhida = p->Open(sql_cabecalho::PesquisaNatureza(tipo), 2, 1, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    Edit1->SetText(escolhida.AsString());
    // Called directly so that a picked code goes through the same checks as a typed one.
    Edit1Exit(Edit1);
}

void TF_Nota_Entrada_Detalhe_Novo::Edit1KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == ui::VK_F1 + 2 && SpeedButton1->Enabled()) SpeedButton1->Click();
}

// Checks the typed nature code and, once it is accepted, shows its description and reopens the tax
// grid. An empty code only disables the processing button and ends; "0" disables it too but is
// still looked up. A refusal normally leaves by an abort, so the description and grid keep showing
// the former nature.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit(ui::Component*) {
    const std::string texto = Edit1->Text();
    // 1.
    btnProcessar->SetEnabled(texto != "0" && !texto.empty());
    // 2.
    if (texto.empty()) return;
    double codigo = 0;
    try {
        codigo = std::stod(texto);
    } catch (...) {
        // Text that does not start with a number makes stod throw; -1 then goes through the
        // look-up like any other code, instead of the exception leaving the handler.
        codigo = -1;
    }
    data::Query& r = Registro();
    // The refusals keep the focus in the combo; where it cannot take it, the checks end there.
    auto recusa = [this](const std::string& mensagem, bool abaImpostos) -> bool {
        // Raised before the message, so the divergence is on record even though the abort below
        // leaves the handler at once.
        encontrouDivergencia = true;
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        if (abaImpostos && TabSheetImpostos->TabVisible) PageControl1->SetActivePage(TabSheetImpostos);
        if (Edit1->CanFocus()) {
            // The focus is moved only when it is elsewhere, as after the switch to the tax tab;
            // the abort then stops the exit that was under way.
            if (ActiveControl() != Edit1) Edit1->SetFocus();
            ui::Abort();
        }
        return false;
    };
    // 3.
    const auto n = r.Session().query(sql_cabecalho::NaturezaOperacao(), {{"CODIGO", codigo}});
    if (n.empty()) {
        recusa("CFOP inexistente !", false);
        // Needed because recusa comes back when the edit cannot take the focus, and the next line
        // reads the first row of a result that is empty.
        return;
    }
    const std::string tipo = n.rows[0][1].asString();
    // 4.
    const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    const bool exterior = !pais.IsNull() && pais.AsFloat() == 5860;
    // Freight invoices and companies of country 5860 are exempt. For the others SP with SP
    // requires "DE", SP with EX requires "EI" and SP with RJ requires "FE"; only the last refusal
    // also brings the tax tab forward.
    if (r.FieldByName("EH_FRETE").AsInteger() == 0 && !exterior) {
        const std::string ufEmpresa = r.FieldByName("UF_EMPRESA").AsString();
        const std::string ufParte = r.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
        if (ufEmpresa == ufParte && tipo != "DE")
            recusa("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", false);
        else if (ufParte == "EX" && tipo != "EI")
            recusa("Não pode utilizar esta CFOP, pois não é Exportação/Importação !", false);
        else if (ufEmpresa != ufParte && ufParte != "EX" && tipo != "FE")
            recusa("Não pode utilizar esta CFOP, pois não é Fora do Estado!", true);
    }
    // 5.
    Label32->SetCaption(n.rows[0][0].asString());
    ReabreGridTributacao();
}

}  // namespace invoices
