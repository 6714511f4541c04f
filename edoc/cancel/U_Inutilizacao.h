#pragma once
// The number-range voiding forms the manager shows modally: TF_Inutilizacao_eDoc ("Inutilização",
// NF-e or NFS-e by the kind set before showing, history in KORVA_MAT.INUTILIZACAO_NFE) and
// TF_Inutilizacao_CTe ("Inutilização CTe", per issuing carrier, history in KORVA_FIS.CTE_INUTILIZACAO).
// Each edits one new row in a cached insert; "&Inutilizar" checks it, posts the range to the document
// server and, only when the server accepted it, stores the row with the server's protocol.
#include <functional>
#include <optional>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/net/HttpOptions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace edoc::cancel {

// The unit-level texts of the last accepted voiding (one pair per form kind).
struct UltimaInutilizacao {
    std::string protocolo, retorno;
};

// What both forms share: the edit row, the history, the reply rules and the request's transport.
class InutilizacaoBase : public shell::forms::TF_DetailGrid5 {
public:
    // The server accepts only a reply with "|102|" and neither "EXCEPTION" nor "REJEICAO" (any case);
    // otherwise raises the reply without its first two comma-ended parts.
    static void validaException(const std::string& retorno);
    // Protocol and message of an accepted reply; skipTo is ',' (NF-e) or ' ' (CT-e).
    static UltimaInutilizacao separaRetorno(const std::string& retorno, char skipTo);
    // The cookie value of the document server; a value holding CR, LF, ";" or "&" is refused by name.
    static std::string cookie(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                              const std::string& senha);
    // Transport settings of every request (tests shorten the time-outs); nullopt restores the default.
    static void defineOpcoesHttp(std::optional<net::HttpOptions> opcoes);
    // Saving is voiding: a row reaches the table only after the server accepted its range.
    virtual void inutiliza() = 0;
    void Grava() override { inutiliza(); }
    // Closing discards the typed row without asking.
    void FormClose(ui::Component* sender, ui::CloseAction& action);

    data::Query* Q_Edicao = nullptr;
    data::Query Q_Historico{"Q_Historico"};
    data::DataSource DS_Historico{"DS_Historico"};
    data::DataSource DS_Edicao{"DS_Edicao"};
    data::UpdateSQL UPD_Edicao{"UPD_Edicao"};
    ui::DBEdit* edtSerie;
    ui::DBEdit* edtFaixaInicial;
    ui::DBEdit* edtFaixaFinal;
    ui::DBEdit* edtMotivo;
    ui::DBGrid* grdHistorico;

protected:
    InutilizacaoBase(ui::Component* owner, std::string className);
    void montaCampos(data::Query& edicao);
    // The checks of "&Inutilizar" shared by both forms, in order; false after a box.
    bool confereFaixa(bool exigeEmitente, bool temEmitente);
    // POST and reply check; returns the reply text.
    std::string posta(const std::string& url, const std::string& cookieValor, const std::string& corpo);
    // Stores the accepted row (protocol, post, apply, commit) and shows the reply message.
    void gravaAceita(const UltimaInutilizacao& u);
    // Voids `faixa` (`envia` posts it and returns the reply, which must be an acceptance) and stores it
    // (`grava`); a failure ends in the error box. A reply whose row failed to store is kept for that
    // range: the next attempt on the same range stores it without sending it again, and the box says so.
    void enviaEGrava(const std::string& faixa, const std::function<std::string()>& envia,
                     const std::function<void(const std::string&)>& grava, char skipTo);
    std::string campo(const char* nome) const;
    static net::HttpOptions opcoesHttp();

private:
    void enviaEGravaFaixa(const std::string& faixa, const std::function<std::string()>& envia,
                          const std::function<void(const std::string&)>& grava, char skipTo);
    std::string faixaEmGravacao_;  // the range whose accepted reply gravaAceita stores
};

class TF_Inutilizacao_eDoc : public InutilizacaoBase {
public:
    explicit TF_Inutilizacao_eDoc(ui::Component* owner);
    // 1 NFS-e, 0 NF-e.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    double tipoInutilizacao() const;

    void FormShow(ui::Component* sender);
    void inutiliza() override;
    void EnviaInutilizacao(const std::string& faixaInicial, const std::string& faixaFinal, const std::string& empresa,
                           const std::string& serie, const std::string& motivo);
    void validaRetornoInutilizacao(const std::string& retorno);
    void setarProtocolo(const std::string& p);
    void setarRetorno(const std::string& r);
    static const UltimaInutilizacao& ultima();
    void abreHistorico();
    void abreEdicao();

    data::Query Q_inutilizacaoEdoc{"Q_inutilizacaoEdoc"};
    ui::ComboBox* cmbOperacao;
};

class TF_Inutilizacao_CTe : public InutilizacaoBase {
public:
    explicit TF_Inutilizacao_CTe(ui::Component* owner);

    void FormShow(ui::Component* sender);
    void inutiliza() override;
    void EnviaInutilizacao(const std::string& faixaInicial, const std::string& faixaFinal, const std::string& empresa,
                           const std::string& serie, const std::string& motivo);
    void validaRetornoInutilizacao(const std::string& retorno);
    void setarProtocolo(const std::string& p);
    void setarRetorno(const std::string& r);
    static const UltimaInutilizacao& ultima();
    void setarEmitenteDefault();
    void atualizaGrid();
    void edtEmitenteExit(ui::Component* sender);
    void sbEmitenteClick(ui::Component* sender);
    // The chosen company ("Empresa" of the combo).
    int empresaEscolhida() const;
    void escolheEmpresa(int codigo);
    double emitenteDefault() const { return emitenteDefault_; }

    data::Query Q_inutilizacaoCTe{"Q_inutilizacaoCTe"};
    data::Query Q_Empresas{"Q_Empresas"};
    ui::ComboBox* DBLookupComboBox1;
    ui::Edit* edtEmitente;
    ui::SpeedButton* sbEmitente;
    ui::Label* lblEmitente;

private:
    std::vector<int> empresas_;
    double emitenteDefault_ = 0;
};

}  // namespace edoc::cancel
