#pragma once
// The model of an e-mail notification: its addressee entity with substitution tags, and its
// attachments. Attachments and entities are shared: one attachment chosen on the screen goes with
// every notification built from it, and lives as long as the last one that holds it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Variant.h"

namespace shell::forms {

// A list of named objects, as the original's string lists with objects.
template <class T>
using ListaNomeada = std::vector<std::pair<std::string, std::shared_ptr<T>>>;

class TTag {
public:
    TTag() = default;
    TTag(data::Variant v, data::Variant val) : variavel(std::move(v)), valor(std::move(val)) {}
    data::Variant variavel;  // the placeholder, "<LISTA_ANEXO>"
    data::Variant valor;
};

class TAnexo {
public:
    data::Variant nomeArquivo;
    data::Variant caminhoArquivo;
    data::Variant tamanhoArquivo;
    data::Variant idEntidade = 0;  // 0: with every addressee
};

class TEntidade {
public:
    data::Variant idEntidade;
    ListaNomeada<TTag> ListaTags;
    bool adicionarTag(std::shared_ptr<TTag> tag);
    bool adicionarTag(const data::Variant& variavel, const data::Variant& valor);
    // The tag with that placeholder, any case; nullptr when none.
    TTag* tag(const std::string& variavel) const;
};

class TNotificacoes {
public:
    TNotificacoes() : Entidade(std::make_shared<TEntidade>()) {}
    data::Variant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
    ListaNomeada<TAnexo> ListaAnexos;
    std::shared_ptr<TEntidade> Entidade;
};

using ListaNotificacoes = std::vector<std::shared_ptr<TNotificacoes>>;

// The address check of the notification screen.
bool EmailValido(const std::string& email);

}  // namespace shell::forms
