#pragma once
// The memory tables and the item grid of each profile, generated from xmlimport/engine/campos/*.tsv
// (scripts/gen/memtables.py asserts the stated counts). Handlers are names: the screen binds each to
// the hook registered under it.
#include <utility>
#include <vector>

#include "platform/data/FieldType.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

struct EventoNomeado {
    const char* evento;    // "OnValidate", "AfterOpen", ...
    const char* tratador;  // "RxMemoryDataCfopParaValidate"
};

struct CampoMemoria {
    const char* nome;
    data::FieldType tipo;
    int tamanho;          // texts: characters
    const char* formato;  // display format, "" for none
    bool calculado;
    std::vector<EventoNomeado> eventos;
};

struct TabelaMemoria {
    const char* nome;
    std::vector<CampoMemoria> campos;
    std::vector<EventoNomeado> eventos;
};

struct ColunaGrade {
    const char* banda;
    const char* titulo;
    const char* campo;
    bool somenteLeitura;
    bool botao;   // a look-up button in the cell
    bool marca;   // a check box
    bool lista;   // a drop-down list over Q_FormatoST
    bool memo;
};

struct GradeMapeamento {
    const char* nome;
    std::vector<const char*> bandas;
    std::vector<ColunaGrade> colunas;
    std::vector<std::pair<const char*, const char*>> rodape;  // field, format of a footer sum
};

struct CamposPerfil {
    std::vector<TabelaMemoria> tabelas;
    GradeMapeamento grade;
};

const CamposPerfil& CamposDoPerfil(Perfil perfil);

}  // namespace xmlimport::engine
