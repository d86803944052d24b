#pragma once

#include <atomic>
#include <utility>
#include <vector>

class CFunctionEntry;

// The functions that a unit resolves from its library, in the order declared:
//
//     struct HostmarkApi : CFunctionTable
//     {
//         UNIT_FUNCTION(HD_GetHDSign);
//     };
//
// A caller tests an entry before it calls it; an empty one is a function that the library lacks.
class CFunctionTable
{
public:
    CFunctionTable() = default;
    CFunctionTable(const CFunctionTable&) = delete;
    CFunctionTable& operator=(const CFunctionTable&) = delete;

    void Resolve(void* module);
    void Clear();

private:
    friend class CFunctionEntry;
    std::vector<CFunctionEntry*> m_entries;
};

class CFunctionEntry
{
public:
    CFunctionEntry(CFunctionTable* table, const char* name) : m_name(name)
    {
        table->m_entries.push_back(this);
    }

    explicit operator bool() const { return m_address != nullptr; }
    const char* Name() const { return m_name; }

protected:
    friend class CFunctionTable;
    const char* const m_name;
    std::atomic<void*> m_address = nullptr;
};

template <class Signature>
class CUnitFunction;

template <class Result, class... Parameters>
class CUnitFunction<Result(Parameters...)> : public CFunctionEntry
{
public:
    using Pointer = Result (*)(Parameters...);
    using CFunctionEntry::CFunctionEntry;

    Pointer Get() const { return reinterpret_cast<Pointer>(m_address.load()); }
    void Set(Pointer function) { m_address = reinterpret_cast<void*>(function); }

    Result operator()(Parameters... arguments) const { return Get()(std::forward<Parameters>(arguments)...); }
};

// Declares the entry of a function, with the name and the signature that its platform header gives it.
#define UNIT_FUNCTION(name)                                                                                  \
    CUnitFunction<decltype(::name)> name                                                                     \
    {                                                                                                        \
        this, #name                                                                                          \
    }
