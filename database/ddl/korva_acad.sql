-- Schema KORVA_ACAD: tables arrive with the screens that use them.
-- Payable titles: enrolments, their series and courses (the company of an academic title).
CREATE TABLE KORVA_ACAD.CURSO (
  ID_CURSO NUMBER(10) PRIMARY KEY,
  CODIGO_EMPRESA NUMBER(5));
CREATE TABLE KORVA_ACAD.SERIE (
  ID_SERIE NUMBER(10) PRIMARY KEY,
  ID_CURSO NUMBER(10));
CREATE TABLE KORVA_ACAD.MATRICULA (
  ID_MATRICULA NUMBER(10) PRIMARY KEY,
  ID_SERIE NUMBER(10),
  ID_PESSOA NUMBER(10));
