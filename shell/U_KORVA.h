#pragma once
// The common routine unit every screen calls, in one include. Each part has its own header:
// text and access key, controls, queries and look-ups, IN-list staging, audit log, rights, files,
// grid export, system names and folders, and the item ICMS computation.
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_Auditoria.h"
#include "shell/U_KORVA_ChaveAcesso.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"
#include "shell/U_KORVA_Embaralha.h"
#include "shell/U_KORVA_ExportaGrid.h"
#include "shell/U_KORVA_Icms.h"
#include "shell/U_KORVA_IcmsBanco.h"
#include "shell/U_KORVA_Macros.h"
#include "shell/U_KORVA_Permissoes.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/U_KORVA_Sistema.h"
#include "shell/U_KORVA_Texto.h"
