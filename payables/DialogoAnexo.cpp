/*
 * Builds the attachment dialog over the caller's dataset and carries a chosen file from the file
 * picker to the save. B_AnexoClick keeps the full path in arquivoAnexado and writes the bare file
 * name into the row. FormShow installs the commit hook that later hands that path to gravaArquivo,
 * and Grava forgets the path after the base save returns. An owner therefore has to set
 * gravaArquivo before the form is shown.
 */
#include "payables/DialogoAnexo.h"

#include <filesystem>

#include "payables/AuxiliaresTitulo.h"

namespace payables {

TF_DialogoAnexo::TF_DialogoAnexo(ui::Component* owner, const std::string& classe, data::DataSource* ds, data::Query& anexos,
                                 const Nomes& nomes)
    : TF_DetailGrid5(owner, classe), anexos_(anexos) {
    SetCaption(nomes.caption);
    auto* rotuloArquivo = ui::make<ui::Label>(this, nomes.rotuloArquivo, this);
    rotuloArquivo->SetCaption("Arquivo");
    edtArquivo = ui::make<ui::DBEdit>(this, "edtArquivo", this);
    edtArquivo->SetDataSource(ds);
    edtArquivo->SetDataField("NOME_ARQUIVO");
    edtArquivo->ReadOnly = true;
    edtArquivo->TabStop = nomes.arquivoNaTabulacao;
    edtArquivo->Color_ = ui::clMenu;
    B_Anexo = ui::make<ui::SpeedButton>(this, "B_Anexo", this);
    OpenDialogAnexo = ui::make<ui::OpenDialog>(this, nomes.dialogoArquivo);
    OpenDialogAnexo->Filter = "*.*";
    auto* rotuloDescricao = ui::make<ui::Label>(this, nomes.rotuloDescricao, this);
    rotuloDescricao->SetCaption("Descrição");
    edtDescricao = ui::make<ui::DBMemo>(this, "edtDescricao", this);
    edtDescricao->SetDataSource(ds);
    edtDescricao->SetDataField("DESCRICAO");
    edtDescricao->MaxLength = 250;
    // Each label names the field beside it, so the clerk finds the field by its caption.
    rotuloArquivo->FocusControl = edtArquivo;
    rotuloDescricao->FocusControl = edtDescricao;
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Anexo->OnClick = [this](ui::Component* s) { B_AnexoClick(s); };
    edtArquivo->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { edtArquivoKeyDown(s, k, sh); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
}

void TF_DialogoAnexo::FormShow(ui::Component* Sender) {
    // A path left by an earlier showing that was never saved must not reach the row opened now.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    TF_DetailGrid5::FormShow(Sender);
    // The chosen file goes into the row inside the save's transaction: a file that cannot be read
    // leaves no row behind, and a save without a new file keeps the stored bytes.
    if (gravaArquivo)
        OnCommit = [this](bool excluindo) {
            // The hook reads the path when the commit runs, so a file picked after the form was
            // shown is the one stored; a deletion stores nothing.
            if (excluindo || arquivoAnexado.empty()) return;
            gravaArquivo(anexos_, arquivoAnexado);
        };
    focaSePuder(edtArquivo);
}

void TF_DialogoAnexo::Grava() {
    TF_DetailGrid5::Grava();
    arquivoAnexado.clear();
}

void TF_DialogoAnexo::B_AnexoClick(ui::Component*) {
    // Cancelling leaves the row and an earlier choice as they were.
    if (!OpenDialogAnexo->Execute()) return;
    arquivoAnexado = OpenDialogAnexo->FileName;
    if (!emEdicao(anexos_)) anexos_.Edit();
    // Only the last path component goes into the row: "/tmp/nota.pdf" is stored as "nota.pdf".
    anexos_.FieldByName("NOME_ARQUIVO").SetAsString(std::filesystem::path(arquivoAnexado).filename().string());
    focaSePuder(edtDescricao);
}

void TF_DialogoAnexo::edtArquivoKeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == 114) B_Anexo->Click();
}

void TF_DialogoAnexo::B_NovoClick(ui::Component* Sender) {
    focaSePuder(edtArquivo);
    TF_DetailGrid5::B_NovoClick(Sender);
}

}  // namespace payables
