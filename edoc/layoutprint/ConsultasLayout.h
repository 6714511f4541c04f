#pragma once
// The SQL of the manager's layout-print queries: Q_NotaFiscal and Q_ItemNota (param id_nota_fiscal),
// read through the pipelines "RBpp_NotaFiscal" and "RBpp_ItemNota", and ppQ_Reports (param
// ID_LAYOUT_NOTA_FISCAL), the template storage of the category's layout.
namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::layoutprint {

void montaConsultasLayout(manager::TF_eDoc& f);

}  // namespace edoc::layoutprint
