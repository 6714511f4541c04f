#pragma once
// The cancellation dialog as a test answers it (confirmed or left, with its data, counting how often
// it was cleared, shown and released), for the NF-e and CT-e cancellation scenarios.
#include <memory>
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/Types.h"

namespace edoctest {

// Answers as a scripted agent and notes, for each box, whether the session had a write open.
class VigiaTransacao : public ui::ScriptedAgent {
public:
    explicit VigiaTransacao(db::Session& s) : s_(s) {}
    int message(const ui::MessageRequest& r) override {
        emTransacao.push_back(s_.inTransaction());
        return ui::ScriptedAgent::message(r);
    }
    std::vector<bool> emTransacao;

private:
    db::Session& s_;
};

struct RespostaCancelamento {
    bool confirma = true;
    std::string justificativa, motivo;
    int reimprime = 0, recepcao = 0, pedido = 0;
    bool varios = false;
    int criados = 0, limpos = 0, mostrados = 0, liberados = 0;
};

class DialogoCancelamentoFalso : public edoc::cancel::DialogoCancelamento {
public:
    DialogoCancelamentoFalso(edoc::manager::TF_eDoc& f, RespostaCancelamento& r) : f_(f), r_(r) { ++r_.criados; }
    ~DialogoCancelamentoFalso() override { ++r_.liberados; }
    void limparJustificativa() override { ++r_.limpos; }
    int ShowModal() override {
        ++r_.mostrados;
        f_.dadosCancelamento(r_.justificativa, r_.motivo, r_.reimprime, r_.recepcao, r_.pedido, r_.confirma);
        return r_.confirma ? ui::mrOk : ui::mrCancel;
    }
    bool vVariosDocumentosComLeitor() const override { return r_.varios; }

private:
    edoc::manager::TF_eDoc& f_;
    RespostaCancelamento& r_;
};

inline void instalaDialogoFalso(RespostaCancelamento& r) {
    edoc::cancel::passosCancelamento().dialogoCancelamento = [&r](edoc::manager::TF_eDoc& f) {
        return std::make_shared<DialogoCancelamentoFalso>(f, r);
    };
}

}  // namespace edoctest
