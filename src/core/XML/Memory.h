#pragma once

#include "core/SYS/Singleton.h"

#include <xercesc/framework/MemoryManager.hpp>

namespace XML::Memory
{
// Every parser, DOM node and transformer allocates here. Blocks come from the
// collector but are never reclaimed by it: Xerces and Xalan free what they
// allocate, and Xalan keeps pointers where the collector does not look, so a
// block must not go while they still use it.
class GCMemoryManager : public xercesc::MemoryManager, public SYS::Singleton<GCMemoryManager>
{
public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
    void* allocate(XMLSize_t size) override;
    void deallocate(void* block) override;
};

// The same for the transcoded strings, which hold no pointers.
class GCAtomicMemoryManager : public xercesc::MemoryManager, public SYS::Singleton<GCAtomicMemoryManager>
{
public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
    void* allocate(XMLSize_t size) override;
    void deallocate(void* block) override;
};
} // namespace XML::Memory
