/*
 * Builds a form whose controls are created in its constructor and whose events append one word
 * each to a shared list, in the order they fire. A test drives the controls through the public
 * pointers and then reads events to check the sequence.
 */
#pragma once
// A small screen used across the tests: two edits, an OK and a Cancel button, a page control with two
// tabs, and a record of the events it saw.
#include <string>
#include <vector>

#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace uitest {

struct TestForm : ui::Form {
    explicit TestForm(ui::Component* owner) : ui::Form(owner, "TF_Teste") {
        SetName("F_Teste");
        SetCaption("Cadastro de teste");
        panel = ui::make<ui::Panel>(this, "Panel1", this);
        nome = ui::make<ui::Edit>(this, "E_Nome", panel);
        cidade = ui::make<ui::Edit>(this, "E_Cidade", panel);
        pages = ui::make<ui::PageControl>(this, "PageControl1", this);
        tabGeral = ui::make<ui::TabSheet>(this, "TS_Geral", pages);
        tabGeral->SetCaption("&Geral");
        tabObs = ui::make<ui::TabSheet>(this, "TS_Obs", pages);
        tabObs->SetCaption("&Observações");
        // Sits on the second page, so typing here is refused until that tab has been chosen; the
        // console tests rely on both cases.
        obs = ui::make<ui::Edit>(this, "E_Obs", tabObs);
        ok = ui::make<ui::Button>(this, "B_OK", this);
        ok->SetCaption("&OK");
        ok->ModalResult = ui::mrOk;
        cancela = ui::make<ui::Button>(this, "B_Cancela", this);
        cancela->SetCaption("&Cancela");
        cancela->ModalResult = ui::mrCancel;
        popup = ui::make<ui::PopupMenu>(this, "PopupMenu1");
        PopupMenu = popup;
        // Makes one handler per event name. The handler keeps the bare pointer, which stays valid
        // because only string literals are passed in.
        auto log = [this](const char* what) { return [this, what](ui::Component*) { events.push_back(what); }; };
        OnCreate = log("create");
        OnShow = log("show");
        OnActivate = log("activate");
        OnDeactivate = log("deactivate");
        OnDestroy = log("destroy");
        // Hands back whatever closeAction holds at that moment, so a test picks the outcome by
        // setting the field before it closes the form; caHide applies otherwise.
        OnClose = [this](ui::Component*, ui::CloseAction& a) {
            events.push_back("close");
            a = closeAction;
        };
    }
    ui::Panel* panel;
    ui::Edit *nome, *cidade, *obs;
    ui::PageControl* pages;
    ui::TabSheet *tabGeral, *tabObs;
    ui::Button *ok, *cancela;
    ui::PopupMenu* popup;
    ui::CloseAction closeAction = ui::caHide;
    std::vector<std::string> events;
};

}  // namespace uitest
