#pragma once
// The four slip layouts: A4 band reports built from the description table boletos.tsv, one
// instance per print, preview, PDF or picture.
#include <memory>
#include <string>

#include "platform/print/Report.h"

namespace bankslips {

enum class TipoLayout { TBoleto, TBoletoSemRegistro, TBoleto104, TBoleto021 };

std::string NomeLayout(TipoLayout Tipo);

// One layout instance with the printer it prints on; counted, so that a test can tell every path
// released it.
class LayoutBoleto {
public:
    explicit LayoutBoleto(TipoLayout Tipo);
    ~LayoutBoleto();
    LayoutBoleto(const LayoutBoleto&) = delete;
    LayoutBoleto& operator=(const LayoutBoleto&) = delete;

    TipoLayout Tipo;
    print::Report Relatorio;
    // The catalogue's default printer until someone chooses another.
    std::string Impressora;

    // The named component; raises naming it when the layout has none.
    print::Element& Componente(const std::string& Nome);
    print::Element* Procura(const std::string& Nome) { return Relatorio.Find(Nome); }
    print::Band& Banda(const std::string& Nome);

    static int Vivos();
};

// A fresh instance: the description table is read once per process, every instance is a copy.
std::unique_ptr<LayoutBoleto> CriaLayout(TipoLayout Tipo);

// The bar picture of a compensation slip: the narrow/wide pattern kept in the element's text,
// stretched so that the 405 units of the pattern fill the element's width.
void PintaCodigoBarras(print::Element& Barras);

// The neutral stand-in for a bank's logo: its code in a plain box (PNG).
std::string LogoNeutro(const std::string& CodigoBanco, double Largura, double Altura);

}  // namespace bankslips
