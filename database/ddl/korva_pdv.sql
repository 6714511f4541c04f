-- Schema KORVA_PDV: tables arrive with the screens that use them.
-- Technical-note validity dates
-- The date from which a technical note's fields are sent, per note, company, document model, layout
-- version and environment ("P" production, "H" homologation); a row without company holds for every
-- company that has none of its own.
CREATE TABLE KORVA_PDV.VIGENCIA_NOTA_TECNICA (
  CODIGO_NOTA_TECNICA VARCHAR2(20),
  CODIGO_EMPRESA NUMBER(5),
  MODELO_DOCUMENTO VARCHAR2(3),
  VERSAO NUMBER(6,2),
  AMBIENTE VARCHAR2(1),
  DATA_VIGENCIA DATE);

-- Point-of-sale coupons and their fiscal document models (the NFC-e text names the coupon's model)
CREATE TABLE KORVA_PDV.MODELO_DOCUMENTO_EFD (
  ID_MODELO_DOCUMENTO_EFD NUMBER(10) PRIMARY KEY,
  CODIGO VARCHAR2(3),
  DESCRICAO VARCHAR2(100));
CREATE TABLE KORVA_PDV.CUPOM (
  ID_CUPOM NUMBER(15) PRIMARY KEY,
  CODIGO_EMPRESA NUMBER(5),
  ID_MODELO_DOCUMENTO_EFD NUMBER(10),
  SITUACAO VARCHAR2(1));
