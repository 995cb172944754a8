/*
 * Keeps references to the reception context and services it is given, so both objects must outlive
 * the writer.
 */
#include "reception/item_writer.h"

namespace kovra::reception {

ItemWriter::ItemWriter(ReceptionContext& contexto, ReceptionServices& servicos)
    : contexto_(contexto), servicos_(servicos)
{
}

ItemWriteOutcome ItemWriter::GravaItemRecepcao(const ItemRecepcao&)
{
    ItemWriteOutcome r;
    r.mensagem = "not written yet";
    return r;
}

} // namespace kovra::reception
