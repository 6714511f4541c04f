#pragma once
// The e-mail notification queue: each notification becomes a row of KORVA.NOTIFICACAO (type "E", not
// sent) with its attachments in KORVA.NOTIFICACAO_ANEXO, for the outside sender; and the screen on
// which a user picks recipients, sender, subject, message and attachments.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "shell/forms/C_Form5.h"
#include "shell/forms/Notificacoes.h"

namespace shell::forms {

class TF_Notify : public TF_Single_Form5 {
public:
    explicit TF_Notify(ui::Component* owner, std::string className = "TF_Notify");

    // Writes every notification; True only when every notification and attachment was written.
    bool notificar(const ListaNotificacoes& pListaNotificacoes);
    static std::string SubstituiVariavelMensagem(const ListaNomeada<TTag>& ListaTags, const std::string& mensagemOriginal);
    static std::string getTamanhoArquivoFormatado(const std::string& Caminho);
    static std::int64_t TamanhoArquivoBytes(const std::string& arquivo);
    bool validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes);

    // The screen: ListaEntidade maps entity ids (as text) to their entities.
    void gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela, const ListaNomeada<TEntidade>& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    bool adicionarAnexo(std::shared_ptr<TAnexo> anexo, double idEntidade);
    void removerAnexo(const std::string& arquivo);
    void alimentarGridDestinatario(const ListaNomeada<TEntidade>& ListaEntidade);
    // One notification per selected recipient row.
    void alimentarListaNotificacoes();
    void B_EnviarClick(ui::Component* sender);
    void B_AnexarClick(ui::Component* sender);
    void B_AssuntoClick(ui::Component* sender);
    void B_AdicionaEmailClick(ui::Component* sender);
    void MarcaDestinatarios(int modo);  // 1 all, 0 none, 2 invert

    double idProcesso = 0, codigoEmpresa = 0;
    std::string vTabela;
    ListaNotificacoes listaNotificacoes;
    ListaNomeada<TAnexo> listaAnexos;
    ListaNomeada<TEntidade> ListaEntidades;
    std::shared_ptr<TNotificacoes> notificacoes;

    data::MemTable Q_Destinatario{"Q_Destinatario"};
    data::DataSource DS_Destinatario{"DS_Destinatario"};
    data::Query Q_Remetente{"Q_Remetente"};
    ui::DBGrid* cxGridDestinatario;
    ui::ComboBox* cbRemetente;
    ui::Edit* edAssunto;
    ui::Memo* mmMensagem;
    ui::Panel* pnlAnexos;
    ui::ListView* lvAnexos;
    ui::SpeedButton *B_Enviar, *B_Anexar, *B_RemoveAnexo, *B_Assunto, *B_AdicionaEmail, *B_SelecionaTodos,
        *B_LimpaTodos, *B_InverteSelecao;

private:
    std::string tipoEmail() const;
    void gravaEnderecos();
    void preencheAnexos();
};

}  // namespace shell::forms
