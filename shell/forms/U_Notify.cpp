/*
 * Queues e-mail notifications in the database and runs the screen that composes them.
 * gerenciarNotificacoes prepares the screen and has to come before sending, because the later
 * steps read the process, table, company and entities it stores. Sending turns the ticked grid
 * rows into listaNotificacoes, validates that list, stores new addresses and then hands it to
 * notificar. notificar and validarListaDeEmail work on the list they are given, so they do not
 * need the grid. Attachments are kept in listaAnexos, from which the visible list is rebuilt after
 * each change.
 */
#include "shell/forms/U_Notify.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

namespace {

// The block commits by itself, so a notification row is already permanent when its attachments are
// inserted, and a failing attachment does not undo it. ENVIADO starts at 0, which marks the row as
// not sent.
const char* const kInsereNotificacao =
    "BEGIN "
    "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,"
    " REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
    " VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), :TIPO, :REMETENTE, :DESTINATARIO,"
    " :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA); "
    "COMMIT; "
    "END;";

// Keeps numbers as numbers and null as an empty database value; a variant of another type is bound
// as its text.
db::Value valorBanco(const data::Variant& v) {
    switch (v.Type()) {
        case data::VarType::Null: return {};
        case data::VarType::Integer: return db::Value(v.AsInteger());
        case data::VarType::Float: return db::Value(v.AsFloat());
        default: return db::Value(v.AsString());
    }
}

// Null stays null instead of becoming an empty string; other values are bound as text, whatever
// their type.
db::Value texto(const data::Variant& v) { return v.IsNull() ? db::Value() : db::Value(v.AsString()); }

// Reads the whole file into memory. A file that cannot be opened throws, which notificar catches
// and reports as a failed attachment.
std::vector<std::uint8_t> leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + caminho);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty pieces are kept, so there is one more piece than there are separators: "a;;b" gives "a",
// "" and "b", and an empty string gives one empty piece. Callers that do not want blanks must skip
// them, as gravaEnderecos does.
std::vector<std::string> pedacos(const std::string& s, char sep) {
    std::vector<std::string> r;
    size_t ini = 0;
    while (true) {
        const size_t p = s.find(sep, ini);
        r.push_back(s.substr(ini, p == std::string::npos ? std::string::npos : p - ini));
        if (p == std::string::npos) break;
        ini = p + 1;
    }
    return r;
}

}  // namespace

TF_Notify::TF_Notify(ui::Component* owner, std::string className) : TF_Single_Form5(owner, std::move(className)) {
    SetCaption("Notificação");
    // The fields have to be defined before alimentarGridDestinatario calls CreateDataSet, which
    // builds the table from them. EMAIL is wide because it holds all the addresses of a recipient,
    // joined with ";".
    for (auto [n, t, s] : {std::tuple{"SELECIONADO", data::FieldType::Integer, 0},
                           {"CODIGO_CLIENTE", data::FieldType::Float, 0},
                           {"RAZAO_SOCIAL", data::FieldType::String, 100},
                           {"ID_ENTIDADE", data::FieldType::Float, 0},
                           {"EMAIL", data::FieldType::String, 2000}})
        Q_Destinatario.AddFieldDef(n, t, s);
    DS_Destinatario.SetDataSet(&Q_Destinatario);
    cxGridDestinatario = ui::make<ui::DBGrid>(this, "cxGridDestinatario", this);
    cxGridDestinatario->SetDataSource(&DS_Destinatario);
    ui::GridColumn sel{"", "SELECIONADO"};
    sel.CheckBox = true;
    cxGridDestinatario->Columns = {sel, {"Código", "CODIGO_CLIENTE"}, {"Razão Social", "RAZAO_SOCIAL"}, {"Email", "EMAIL"}};
    cbRemetente = ui::make<ui::ComboBox>(this, "cbRemetente", this);
    cbRemetente->Style = ui::csDropDownList;
    cbRemetente->TabStop = true;
    edAssunto = ui::make<ui::Edit>(this, "edAssunto", this);
    edAssunto->TabStop = true;
    mmMensagem = ui::make<ui::Memo>(this, "mmMensagem", this);
    mmMensagem->TabStop = true;
    pnlAnexos = ui::make<ui::Panel>(this, "pnlAnexos", this);
    lvAnexos = ui::make<ui::ListView>(this, "lvAnexos", pnlAnexos);
    lvAnexos->Columns = {{"Arquivo", 200}, {"Tamanho", 80}};
    // Opens the file from the path it was attached from. The list item carries only the name, so
    // the attachment is looked up by caption, which works because adicionarAnexo refuses a second
    // file of the same name.
    lvAnexos->OnDblClick = [this](ui::Component*) {
        if (ui::ListItem* i = lvAnexos->Selected())
            for (const auto& [nome, a] : listaAnexos)
                if (nome == i->Caption) sys::shell().execute({"open", a->caminhoArquivo.AsString(), "", sys::ShowWindow::Normal});
    };
    auto botao = [this](ui::Control* pai, const char* nome, const char* caption, const char* hint) {
        return BotaoBarra(this, pai, nome, caption, hint);
    };
    B_Enviar = botao(ToolBar1, "B_Enviar", "&Enviar", "Enviar as notificações");
    B_Enviar->OnClick = [this](ui::Component* s) { B_EnviarClick(s); };
    B_Anexar = botao(pnlAnexos, "B_Anexar", "Anexar", "Anexar um arquivo");
    B_Anexar->OnClick = [this](ui::Component* s) { B_AnexarClick(s); };
    B_RemoveAnexo = botao(pnlAnexos, "B_RemoveAnexo", "Remover", "Remover o anexo");
    B_RemoveAnexo->OnClick = [this](ui::Component*) {
        if (ui::ListItem* i = lvAnexos->Selected()) removerAnexo(i->Caption);
    };
    B_Assunto = botao(this, "B_Assunto", "Assunto", "Textos automáticos");
    B_Assunto->OnClick = [this](ui::Component* s) { B_AssuntoClick(s); };
    B_AdicionaEmail = botao(this, "B_AdicionaEmail", "Email", "Adicionar outro email da entidade");
    B_AdicionaEmail->OnClick = [this](ui::Component* s) { B_AdicionaEmailClick(s); };
    B_SelecionaTodos = botao(this, "B_SelecionaTodos", "Todos", "Selecionar Todos");
    B_SelecionaTodos->OnClick = [this](ui::Component*) { MarcaDestinatarios(1); };
    B_LimpaTodos = botao(this, "B_LimpaTodos", "Nenhum", "Desmarcar Todos");
    B_LimpaTodos->OnClick = [this](ui::Component*) { MarcaDestinatarios(0); };
    B_InverteSelecao = botao(this, "B_InverteSelecao", "Inverter", "Inverter Seleção");
    B_InverteSelecao->OnClick = [this](ui::Component*) { MarcaDestinatarios(2); };
    // Attachments may be added by code before the window appears, so the visible list is rebuilt
    // when it is shown.
    OnShow = [this](ui::Component*) { preencheAnexos(); };
}

// Replaces each tag in turn, ignoring case. With "<NOME>" set to "Ana", "Oi <nome>!" is matched at
// position 3, saida becomes "Oi Ana", ini moves to 9 and the remaining "!" is appended. Text put
// in by one tag is not searched again for that same tag, but the tags later in the list do see it,
// so their order can matter.
std::string TF_Notify::SubstituiVariavelMensagem(const ListaNomeada<TTag>& ListaTags, const std::string& mensagemOriginal) {
    std::string r = mensagemOriginal;
    for (const auto& [nome, tag] : ListaTags) {
        const std::string variavel = tag->variavel.AsString();
        // An empty search text would match at every position without moving ini forward, and the
        // loop below would never end.
        if (variavel.empty()) continue;
        // A tag with a null value is removed from the message rather than left visible.
        const std::string valor = tag->valor.IsNull() ? "" : tag->valor.AsString();
        const std::string alvo = Maiusculas(variavel);
        std::string saida;
        size_t ini = 0;
        while (true) {
            // The position is found in an upper-case copy but used to cut the original text, so
            // Maiusculas must keep the length of the string unchanged.
            const size_t p = Maiusculas(r.substr(ini)).find(alvo);
            if (p == std::string::npos) break;
            saida += r.substr(ini, p) + valor;
            ini += p + variavel.size();
        }
        r = saida + r.substr(ini);
    }
    return r;
}

// Returns -1 when the size cannot be read; the error_code overload is used so that a missing file
// does not throw.
std::int64_t TF_Notify::TamanhoArquivoBytes(const std::string& arquivo) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(arquivo, ec);
    return ec ? -1 : std::int64_t(n);
}

std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& Caminho) {
    const double s = double(static_cast<std::int32_t>(TamanhoArquivoBytes(Caminho)));
    // The comparisons are strict, so a size exactly on a limit takes the smaller unit: 1048576 is
    // shown as 1024 Kb and 1024 as bytes, while 1536 becomes 1.5 Kb.
    if (s > 1073741824.0) return data::FormatFloat("#.## Gb", s / 1073741824.0);
    if (s > 1048576.0) return data::FormatFloat("#.## Mb", s / 1048576.0);
    if (s <= 1024.0) return data::FormatFloat("#.## bytes", s);
    return data::FormatFloat("#.## Kb", s / 1024.0);
}

// Every notification is tried; one failure makes the whole result False, so a caller never reports
// success for a queue that lost a row.
bool TF_Notify::notificar(const ListaNotificacoes& pListaNotificacoes) {
    // Both flags are needed for the result: an empty list sets neither and returns false without
    // any message.
    bool algum = false, falhou = false;
    db::Session& banco = db::database("Data_Base");
    for (const auto& n : pListaNotificacoes) {
        algum = true;
        // The number is drawn before the insert because the attachment rows below refer to the
        // same notification id.
        const double id = ProximoSequencial("KORVA.SQ_NOTIFICACAO");
        std::vector<std::shared_ptr<TAnexo>> anexos;
        std::string nomes;
        // An attachment with a null or zero entity goes to every notification; another one goes
        // only to the notification of that entity. With files marked 0, 7 and 9, the notification
        // for entity 7 gets the first two.
        for (const auto& [nome, a] : n->ListaAnexos) {
            const bool todos = a->idEntidade.IsNull() || a->idEntidade.AsFloat() == 0;
            if (!todos && !(n->Entidade && !n->Entidade->idEntidade.IsNull() &&
                            a->idEntidade.AsFloat() == n->Entidade->idEntidade.AsFloat()))
                continue;
            anexos.push_back(a);
            nomes += (nomes.empty() ? "" : "; ") + a->nomeArquivo.AsString();
        }
        ListaNomeada<TTag> vazia;
        const ListaNomeada<TTag>& tags = n->Entidade ? n->Entidade->ListaTags : vazia;
        // Must happen before the texts are substituted, so that the tag expands to the names
        // chosen just above, such as "a.pdf; b.pdf". The value is written into the entity's own
        // tag, and only if the entity has that tag.
        if (n->Entidade)
            if (TTag* t = n->Entidade->tag("<LISTA_ANEXO>")) t->valor = nomes;
        try {
            // Subject and message are stored with their tags already replaced. A null one is
            // treated as empty text here, while the other optional columns keep their nulls.
            banco.execute(kInsereNotificacao,
                          {{"ID_NOTIFICACAO", db::Value(id)},
                           {"ID_PROCESSO_NOTIFICACAO", valorBanco(n->idProcesso)},
                           {"TIPO", db::Value(std::string("E"))},
                           {"REMETENTE", texto(n->remetente)},
                           {"DESTINATARIO", texto(n->destinatario)},
                           {"ASSUNTO", db::Value(SubstituiVariavelMensagem(tags, n->assunto.IsNull() ? "" : n->assunto.AsString()))},
                           {"MENSAGEM", db::Value(SubstituiVariavelMensagem(tags, n->mensagem.IsNull() ? "" : n->mensagem.AsString()))},
                           {"TABELA", texto(n->tabela)},
                           {"CHAVE", texto(n->chave)},
                           {"CODIGO_EMPRESA", valorBanco(n->codigoEmpresa)}});
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            ui::MessageDlg(std::string("Erro ao gerar Notificação. Erro: ") + e.what(), ui::mtError, {ui::mbOK});
            falhou = true;
            // Without its notification row there is nothing for the attachments to belong to, so
            // they are skipped and the next notification is tried.
            continue;
        }
        for (const auto& a : anexos) {
            // Each attachment has its own handler, so one unreadable file or failed insert does
            // not stop the remaining ones, but it still turns the final result false.
            try {
                banco.execute(
                    "INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                    " VALUES (KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)",
                    {{"ID_NOTIFICACAO", db::Value(id)},
                     {"ANEXO", db::Value::blob(leArquivo(a->caminhoArquivo.AsString()))},
                     {"NOME_ARQUIVO", texto(a->nomeArquivo)}});
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                ui::MessageDlg(std::string("Erro ao gerar Anexo Notificação. Erro: ") + e.what(), ui::mtError, {ui::mbOK});
                falhou = true;
            }
        }
    }
    return algum && !falhou;
}

// Stops at the first problem and shows only that one, so the user meets them one at a time. An
// empty list passes; B_EnviarClick checks for a selection beforehand.
bool TF_Notify::validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes) {
    for (const auto& n : pListaNotificacoes) {
        const std::string quem = n->chave.AsString() + " - " + n->nome.AsString() + "!";
        // Text made only of blanks counts as missing, the same as null.
        auto vazio = [](const data::Variant& v) { return v.IsNull() || Trim(v.AsString()).empty(); };
        std::string erro;
        if (vazio(n->mensagem))
            erro = "É Necessário Informar uma Mensagem para a Entidade: " + quem;
        else if (vazio(n->remetente))
            erro = "É Necessário Informar o Remetente para a Entidade: " + quem;
        else if (vazio(n->assunto))
            erro = "É Necessário Informar o Assunto para a Entidade: " + quem;
        else if (vazio(n->destinatario))
            erro = "É Necessário informar o Email para a Entidade: " + quem;
        else
            for (const std::string& e : pedacos(Trim(n->destinatario.AsString()), ';'))
                if (!EmailValido(e)) {
                    erro = "Email Inválido para a Entidade: " + quem;
                    break;
                }
        if (!erro.empty()) {
            ui::MessageDlg(erro, ui::mtWarning, {ui::mbOK});
            return false;
        }
    }
    return true;
}

// Chooses the address type for the process: 1 uses "FI", 2 uses "CP" and the others use "PE". The
// same type selects the addresses loaded into the grid, marks the ones saved on sending and is
// left out of the extra addresses offered.
std::string TF_Notify::tipoEmail() const {
    return idProcesso == 1 ? "FI" : idProcesso == 2 ? "CP" : "PE";
}

// Prepares the screen for one process. Attachments already in listaAnexos are left alone, so they
// can be added before this call.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                                      const ListaNomeada<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos) {
    // Has to be set before the grid is filled, because tipoEmail derives the address type from it.
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexos->SetVisible(vExibiListaAnexos);
    // The message box grows from 248 to 378 when the attachment panel is hidden, taking up its
    // space.
    mmMensagem->Height = vExibiListaAnexos ? 248 : 378;
    Q_Remetente.Close();
    Q_Remetente.SQL().Clear();
    // ORDEM puts the default sender of the process ahead of the addresses of the logged-on
    // employee. It is also part of what UNION compares, so an address found in both halves is
    // listed twice.
    for (const char* l : {"SELECT T.* FROM (",
                          "  SELECT P.REMETENTE_DEFAULT EMAIL, 1 ORDEM FROM KORVA.PROCESSO_NOTIFICACAO P",
                          "   WHERE P.ID_PROCESSO_NOTIFICACAO = :PROCESSO",
                          "  UNION",
                          "  SELECT E.EMAIL, 2 ORDEM FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE_EMAIL E",
                          "   WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND TRIM(F.USERNAME) = :USUARIO",
                          ") T ORDER BY T.ORDEM"})
        Q_Remetente.SQL().Add(l);
    Q_Remetente.ParamByName("PROCESSO").SetAsFloat(idTipoProcesso);
    Q_Remetente.ParamByName("USUARIO").SetAsString(Trim(UsuarioBanco()));
    Q_Remetente.Open();
    cbRemetente->Items.clear();
    for (Q_Remetente.First(); !Q_Remetente.Eof(); Q_Remetente.Next())
        if (!Q_Remetente.Fields(0).IsNull()) cbRemetente->Items.push_back(Q_Remetente.Fields(0).AsString());
    // The first item is the default sender of the process when it has one, since null addresses
    // were skipped; -1 leaves the box without a choice.
    cbRemetente->SetItemIndex(cbRemetente->Items.empty() ? -1 : 0);
    alimentarGridDestinatario(ListaEntidade);
    ListaEntidades = ListaEntidade;
}

// Rebuilds the grid with one ticked row per entity. Addresses without a type count as "PE", and
// several are joined in id order, so "a" and "b" become "a;b". An entity not found in the table
// still gets a row, with code and name left unset.
void TF_Notify::alimentarGridDestinatario(const ListaNomeada<TEntidade>& ListaEntidade) {
    Q_Destinatario.Close();
    Q_Destinatario.CreateDataSet();
    db::Session& banco = db::database("Data_Base");
    const std::string tipo = tipoEmail();
    for (const auto& [id, entidade] : ListaEntidade) {
        const db::Params p{{"ID", db::Value(id)}, {"TIPO", db::Value(tipo)}};
        auto linha = banco.query(
            "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID",
            {{"ID", db::Value(id)}});
        auto emails = banco.query(
            "SELECT EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND NVL(TIPO_MAIL, 'PE') = :TIPO"
            " ORDER BY ID_ENTIDADE_EMAIL",
            p);
        std::string lista;
        for (const auto& r : emails.rows) lista += (lista.empty() ? "" : ";") + r[0].asString();
        Q_Destinatario.Append();
        Q_Destinatario.FieldByName("SELECIONADO").SetAsInteger(1);
        if (!linha.empty()) {
            // A null code is kept as null, so that the grid does not show it as 0.
            Q_Destinatario.FieldByName("CODIGO_CLIENTE").SetValue(linha.rows[0][0].isNull() ? data::Variant() : data::Variant(linha.rows[0][0].asDouble()));
            Q_Destinatario.FieldByName("RAZAO_SOCIAL").SetAsString(linha.rows[0][1].asString());
        }
        Q_Destinatario.FieldByName("ID_ENTIDADE").SetAsString(id);
        Q_Destinatario.FieldByName("EMAIL").SetAsString(lista);
        Q_Destinatario.Post();
    }
    Q_Destinatario.First();
}

void TF_Notify::MarcaDestinatarios(int modo) {
    if (!Q_Destinatario.Active()) return;
    const auto atual = Q_Destinatario.GetBookmark();
    for (Q_Destinatario.First(); !Q_Destinatario.Eof(); Q_Destinatario.Next()) {
        data::Field& f = Q_Destinatario.FieldByName("SELECIONADO");
        // Modes 0 and 1 are themselves the value to store; mode 2 turns 1 into 0 and anything else
        // into 1.
        const int novo = modo == 2 ? (f.AsInteger() == 1 ? 0 : 1) : modo;
        Q_Destinatario.Edit();
        f.SetAsInteger(novo);
        Q_Destinatario.Post();
    }
    // The loop ends past the last row, so the user's position is restored if its bookmark still
    // holds.
    if (Q_Destinatario.BookmarkValid(atual)) Q_Destinatario.GotoBookmark(atual);
}

// Names must be unique because the visible list, the double click and the removal all find an
// attachment by name. The comparison is exact and ignores folder and entity, so the same file name
// from another folder is refused and the list stays unchanged.
bool TF_Notify::adicionarAnexo(std::shared_ptr<TAnexo> anexo, double idEntidade) {
    const std::string nome = anexo->nomeArquivo.AsString();
    for (const auto& [n, a] : listaAnexos)
        if (n == nome) {
            ui::MessageDlg("ATENÇÃO: O Arquivo \" " + nome + "\" já foi anexado. Por favor verifique.", ui::mtWarning,
                           {ui::mbOK});
            return false;
        }
    anexo->idEntidade = idEntidade;
    // nome is a copy taken earlier, so it stays usable although the attachment pointer is moved
    // here.
    listaAnexos.emplace_back(nome, std::move(anexo));
    preencheAnexos();
    return true;
}

void TF_Notify::removerAnexo(const std::string& arquivo) {
    std::erase_if(listaAnexos, [&](const auto& p) { return p.first == arquivo; });
    preencheAnexos();
}

// The caption must stay the plain name, since it is the key by which the selected item is found
// again in listaAnexos.
void TF_Notify::preencheAnexos() {
    lvAnexos->Items.clear();
    for (const auto& [nome, a] : listaAnexos) lvAnexos->Add(nome).SubItems.push_back(a->tamanhoArquivo.AsString());
}

void TF_Notify::B_AnexarClick(ui::Component*) {
    ui::OpenDialog dlg(nullptr);
    dlg.Filter = "*.*";
    if (!dlg.Execute() || !std::filesystem::exists(dlg.FileName)) return;
    auto a = std::make_shared<TAnexo>();
    a->nomeArquivo = std::filesystem::path(dlg.FileName).filename().string();
    // Only the path is kept; the content is read when notificar runs, so the file must still be
    // there at sending time.
    a->caminhoArquivo = dlg.FileName;
    a->tamanhoArquivo = getTamanhoArquivoFormatado(dlg.FileName);
    // Entity 0 makes the file go to every recipient.
    adicionarAnexo(a, 0);
}

// Fills the texts from a stored template of the current process. The chosen subject replaces the
// one on screen, whereas the message is appended, so what the user has already typed is kept.
void TF_Notify::B_AssuntoClick(ui::Component*) {
    if (!F_PesquisaGlobal2) return;
    const std::string sql = "SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\""
                            " FROM KORVA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = " +
                            data::FormatFloat("0", idProcesso);
    const data::Variant codigo = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);
    if (codigo.IsNull()) return;
    auto r = db::database("Data_Base").query("SELECT ASSUNTO, MENSAGEM FROM KORVA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID",
                                             {{"ID", db::Value(codigo.AsFloat())}});
    if (r.empty()) return;
    edAssunto->SetText(r.rows[0][0].asString());
    mmMensagem->SetText(mmMensagem->Text() + r.rows[0][1].asString());
}

// Offers the addresses of the current row's entity that have a different type from the ones loaded
// into the grid. The choice changes only the grid row; on sending, gravaEnderecos also stores it
// under the type of this process.
void TF_Notify::B_AdicionaEmailClick(ui::Component*) {
    if (!F_PesquisaGlobal2 || !Q_Destinatario.Active() || Q_Destinatario.IsEmpty()) return;
    const std::string sql =
        "SELECT EMAIL \"Email\", DECODE(NVL(TIPO_MAIL, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO',"
        " 'Comercial', 'EX', 'Exportação', 'PE', 'Pessoal', 'CP', 'Compras', 'Transferencia de Arquivos')"
        " \"Tipo de Email\" FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = " +
        data::FormatFloat("0", Q_Destinatario.FieldByName("ID_ENTIDADE").AsFloat()) + " AND NVL(TIPO_MAIL, 'PE') <> '" +
        tipoEmail() + "'";
    const data::Variant email = F_PesquisaGlobal2->Open(sql, 1, 1, 1, pgWordSearch);
    if (email.IsNull()) return;
    Q_Destinatario.Edit();
    data::Field& f = Q_Destinatario.FieldByName("EMAIL");
    // The separator is added only after an existing address, so an empty cell does not end up
    // starting with ";".
    f.SetAsString(f.AsString().empty() ? email.AsString() : f.AsString() + ";" + email.AsString());
    Q_Destinatario.Post();
}

void TF_Notify::alimentarListaNotificacoes() {
    // The list is rebuilt from the grid on each send, so nothing remains from an earlier attempt.
    listaNotificacoes.clear();
    for (Q_Destinatario.First(); !Q_Destinatario.Eof(); Q_Destinatario.Next()) {
        if (Q_Destinatario.FieldByName("SELECIONADO").AsInteger() != 1) continue;
        auto n = std::make_shared<TNotificacoes>();
        // Written as a whole number because it is compared as text with the keys of
        // ListaEntidades: 57 must become "57", and a key such as "057" would not match.
        const std::string id = data::FormatFloat("0", Q_Destinatario.FieldByName("ID_ENTIDADE").AsFloat());
        n->assunto = edAssunto->Text();
        n->mensagem = mmMensagem->Text();
        n->remetente = cbRemetente->Text();
        n->destinatario = Q_Destinatario.FieldByName("EMAIL").AsString();
        n->tabela = vTabela;
        n->chave = id;
        n->nome = Q_Destinatario.FieldByName("RAZAO_SOCIAL").AsString();
        n->idProcesso = idProcesso;
        n->codigoEmpresa = codigoEmpresa;
        // Each notification receives the full list; notificar picks the files that concern its
        // entity.
        n->ListaAnexos = listaAnexos;
        // Without a match no entity is attached, and notificar then replaces no tags and includes
        // only the files meant for everyone.
        for (const auto& [chave, e] : ListaEntidades)
            if (chave == id) n->Entidade = e;
        listaNotificacoes.push_back(n);
    }
}

// Remembers addresses typed or added in the grid, so that they are loaded the next time. They are
// trimmed and stored in lower case, and the count query compares in lower case too, so an address
// differing only in case is not stored twice for the same entity and type.
void TF_Notify::gravaEnderecos() {
    db::Session& banco = db::database("Data_Base");
    const std::string tipo = tipoEmail();
    for (const auto& n : listaNotificacoes)
        for (const std::string& e : pedacos(n->destinatario.AsString(), ';')) {
            const std::string email = Minusculas(Trim(e));
            if (email.empty()) continue;
            // Each address is handled on its own: one that cannot be stored is passed over without
            // a message, and the others and the notifications still go ahead.
            try {
                const db::Params p{{"ID", db::Value(n->chave.AsString())}, {"TIPO", db::Value(tipo)}, {"EMAIL", db::Value(email)}};
                if (banco.scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND"
                                 " NVL(TIPO_MAIL, 'PE') = :TIPO AND LOWER(EMAIL) = :EMAIL",
                                 p)
                        .asInt() > 0)
                    continue;
                banco.execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                              " VALUES (KORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID, :EMAIL, :TIPO)",
                              p);
                if (banco.inTransaction()) banco.commit();
            } catch (const std::exception&) {
            }
        }
}

void TF_Notify::B_EnviarClick(ui::Component*) {
    if (ui::MessageDlg("Deseja Enviar as Notificações?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    bool algum = false;
    // Checked before anything is built, because an empty list would pass validation and then make
    // notificar return false without explaining why.
    for (Q_Destinatario.First(); !Q_Destinatario.Eof(); Q_Destinatario.Next())
        if (Q_Destinatario.FieldByName("SELECIONADO").AsInteger() == 1) algum = true;
    if (!algum) {
        ui::MessageDlg("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.", ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    try {
        alimentarListaNotificacoes();
        if (validarListaDeEmail(listaNotificacoes)) {
            // Runs after validation, so that only addresses accepted by EmailValido reach the
            // entity's address table.
            gravaEnderecos();
            if (notificar(listaNotificacoes))
                ui::MessageDlg("Notificações Geradas com Sucesso!", ui::mtInformation, {ui::mbOK});
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Erro: ") + e.what(), ui::mtError, {ui::mbOK});
        return;
    }
    Close();
}

}  // namespace shell::forms
