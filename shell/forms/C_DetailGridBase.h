#pragma once
// What the two record-form bases share: the tool bar and menus, the rights, the save and delete
// protocols on the caller's cached-updates query, the close question, the read-only mode and the
// Enter key. The twins differ only where their table of differences says so.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

struct TSavedObject {
    ui::Component* SavedObject = nullptr;
    std::string SavedClass;
    bool Enabled = true;
    bool ReadOnly = false;
    ui::NotifyEvent OnShow, OnEnter, OnExit;
    ui::KeyEvent OnKeyDown;
};
// The states a read-only run keeps: room for 513 (the form first), made at the first such run.
constexpr std::size_t kSavedObjectsMax = 513;
using TSavedObjects = std::vector<TSavedObject>;

class DetailGridBase : public ui::Form, public BarraBranca {
public:
    void NovoRegistro(data::Query& MTable);
    void AlteraRegistro(data::Query& MTable);
    void ConsultaRegistro(data::Query& MTable);

    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    void B_NovoClick(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void B_SairClick(ui::Component* sender);
    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormActivate(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void FormKeyPress(ui::Component* sender, char& key);

    data::Query* MainTable = nullptr;
    ui::Control* FirstTabField = nullptr;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    std::function<void(bool excluindo)> OnCommit;

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Novo1, *Grava1, *N1, *Sair1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem *Adiciona1, *Modifica1, *Exclui1;

    int SavedCount() const { return SavedObjectsCount; }

protected:
    DetailGridBase(ui::Component* owner, std::string className, bool versao5);
    // The delete protocol once the question was answered with Yes.
    void ExcluiConfirmado(data::Query& MTable);
    // The cached-update transaction: the change, apply, the commit hook, commit; on an error roll
    // back, give every cache emptied inside it its pending changes back, undo, raise again; after
    // the commit the cache is emptied.
    void Transacao(const std::function<void()>& muda, bool excluindo, const std::function<void()>& desfaz);
    std::string TextoExcluir() const;
    std::string TextoGravar() const;
    ui::LangTable siLang;

private:
    void LerDireitos();
    void EntraSomenteLeitura();
    void DesfazSomenteLeitura();
    void CancelaPendente();
    bool versao5_;
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};

}  // namespace shell::forms
