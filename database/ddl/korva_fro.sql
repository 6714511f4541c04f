-- Schema KORVA_FRO: tables arrive with the screens that use them.

-- The fuel group and family of a company's fleet
CREATE TABLE KORVA_FRO.PARAMETRO_EMPRESA (
  CODIGO_EMPRESA NUMBER(5) PRIMARY KEY,
  CODIGO_GRUPO_COMBUSTIVEL NUMBER(10),
  CODIGO_FAMILIA_COMBUSTIVEL NUMBER(10));

-- Document texts: the state of a fleet vehicle's plate
CREATE TABLE KORVA_FRO.EQUIPAMENTO (
  ID_EQUIPAMENTO NUMBER(10) PRIMARY KEY,
  PLACA VARCHAR2(8),
  UF_PLACA VARCHAR2(2));
