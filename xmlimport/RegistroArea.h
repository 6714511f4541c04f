#pragma once
// What the XML-import area offers the module: the mapping screens the incoming-invoice list drives,
// installed into the list's seam. The module runs it at load, after the invoice area; running it
// again changes nothing.
namespace xmlimport {

void RegistraArea();

}  // namespace xmlimport
