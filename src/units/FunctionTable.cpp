#include "units/FunctionTable.h"

#include <wpx.h>

void CFunctionTable::Resolve(void* module)
{
    for (CFunctionEntry* entry : m_entries)
        entry->m_address = WPX_GetDsoSym(module, entry->m_name);
}

void CFunctionTable::Clear()
{
    for (CFunctionEntry* entry : m_entries)
        entry->m_address = nullptr;
}
