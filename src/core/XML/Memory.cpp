/*
 * Hands Xerces and Xalan allocations to the collector's uncollectable heap, and throws the
 * library's out-of-memory exception when the collector returns null.
 */
#include "core/XML/Memory.h"

#include <gc/gc.h>
#include <xercesc/util/OutOfMemoryException.hpp>

namespace XML::Memory
{
namespace
{
void* Checked(void* block)
{
    if (!block)
        throw xercesc::OutOfMemoryException();
    return block;
}
} // namespace

void* GCMemoryManager::allocate(XMLSize_t size)
{
    // Zero is raised to one byte, so a null block can only mean failure.
    return Checked(GC_MALLOC_UNCOLLECTABLE(size ? size : 1));
}

void GCMemoryManager::deallocate(void* block)
{
    GC_FREE(block);
}

void* GCAtomicMemoryManager::allocate(XMLSize_t size)
{
    return Checked(GC_MALLOC_ATOMIC_UNCOLLECTABLE(size ? size : 1));
}

void GCAtomicMemoryManager::deallocate(void* block)
{
    GC_FREE(block);
}
} // namespace XML::Memory
