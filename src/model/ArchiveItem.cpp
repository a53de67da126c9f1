/*
 * Walks an item and the items it refers to depth first, calling pre before each item's references
 * and post after them.
 */
#include "model/ArchiveItem.h"

namespace MDL
{

void ArchiveItem::Visit(const Visitor& pre, const Visitor& post)
{
    if (pre)
        pre(this);
    VisitReferences(pre, post);
    if (post)
        post(this);
}

int ArchiveItem::CountDependencies()
{
    int count = 0;
    Visit([&count](ArchiveItem*) { ++count; }, Visitor());
    return count;
}

} // namespace MDL
