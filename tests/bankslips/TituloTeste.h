#pragma once
// Titles of a given bank for the tests, with the registry filled as the module fills it at load.
#include <memory>
#include <string>

#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/engine/Modelo.h"
#include "bankslips/engine/RegistroBancos.h"
#include "shell/Rotinas.h"

namespace bankslips::teste {

inline std::unique_ptr<TgbTitulo> Titulo(const std::string& banco) {
    RegistraBancos();
    auto t = std::make_unique<TgbTitulo>();
    t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
    return t;
}

inline TDateTime Data(int ano, int mes, int dia) { return shell::CodificaDataHora(ano, mes, dia); }

inline Currency Reais(double v) { return Currency::DeDouble(v); }

// Positions 20 on of the bar code: the bank's free field as the title's bar code carries it.
inline std::string CampoLivre(TgbTitulo& t) { return t.CodigoBarra()->Codigo.substr(19); }

// The typeable line without its separators, as a payer keys it.
inline std::string SoDigitos(const std::string& texto) {
    std::string s;
    for (char c : texto)
        if (c >= '0' && c <= '9') s += c;
    return s;
}

}  // namespace bankslips::teste
