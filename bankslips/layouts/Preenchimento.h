#pragma once
// The four fill operations: a title's data copied into a freshly created layout of its kind.
#include "bankslips/engine/Modelo.h"
#include "bankslips/layouts/Layouts.h"

namespace bankslips {

void PreencherBoleto(TgbTitulo& Titulo, LayoutBoleto& Layout);
void PreencherBoletoSemRegistro(TgbTitulo& Titulo, LayoutBoleto& Layout);
void PreencherBoleto104(TgbTitulo& Titulo, LayoutBoleto& Layout);
void PreencherBoleto021(TgbTitulo& Titulo, LayoutBoleto& Layout);

// The operation that belongs to the layout's kind.
void Preencher(TgbTitulo& Titulo, LayoutBoleto& Layout);

}  // namespace bankslips
