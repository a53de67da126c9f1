#include "math/SPM/TNode.h"

namespace SPM
{

TNode::TNode(const TNode& other) : local_(other.local_), world_(other.world_), ignoreParent_(other.ignoreParent_) {}

TNode& TNode::operator=(const TNode& other)
{
    if (this != &other)
    {
        local_ = other.local_;
        world_ = other.world_;
        ignoreParent_ = other.ignoreParent_;
        Invalidate();
    }
    return *this;
}

TNode::~TNode()
{
    DetachAll();
}

void TNode::DetachAll()
{
    while (firstChild_)
        RemoveChild(firstChild_);
    if (parent_)
        parent_->RemoveChild(this);
}

void TNode::SetLocalMatrix(const Mtx4& m)
{
    local_ = m;
    Invalidate();
}

const Mtx4& TNode::GetWorldMatrix()
{
    if (dirty_)
        UpdateWorldMatrix();
    return world_;
}

void TNode::UpdateWorldMatrix()
{
    dirty_ = false;
    if (parent_ && !ignoreParent_)
    {
        if (parent_->dirty_)
            parent_->UpdateWorldMatrix();
        world_.Multiply(local_, parent_->world_);
    }
    else
    {
        world_ = local_;
    }
}

void TNode::SetParent(TNode* parent)
{
    if (parent_)
        parent_->RemoveChild(this);
    parent_ = parent;
    nextSibling_ = parent->firstChild_;
    parent->firstChild_ = this;
    Invalidate();
}

void TNode::RemoveChild(TNode* child)
{
    if (firstChild_ == child)
    {
        firstChild_ = child->nextSibling_;
    }
    else
    {
        for (TNode* previous = firstChild_; previous && previous->nextSibling_; previous = previous->nextSibling_)
        {
            if (previous->nextSibling_ != child)
                continue;
            // A damaged list that loops back is cut rather than kept.
            const bool cycle = child->nextSibling_ == child || child->nextSibling_ == firstChild_;
            previous->nextSibling_ = cycle ? nullptr : child->nextSibling_;
            break;
        }
    }
    child->parent_ = nullptr;
    child->nextSibling_ = nullptr;
    child->Invalidate();
}

void TNode::SetIgnoreParent(bool ignore)
{
    ignoreParent_ = ignore;
    Invalidate();
}

void TNode::Invalidate()
{
    // A dirty node's subtree is dirty already: a node is only cleaned after its parent, and
    // every link or unlink dirties the child. Stopping here keeps a frame that moves many
    // nodes of one subtree from walking it once per node.
    if (dirty_)
        return;
    dirty_ = true;
    for (TNode* child = firstChild_; child; child = child->nextSibling_)
        child->Invalidate();
}

bool TNode::Reset()
{
    DetachAll();
    SetLocalMatrix(Mtx4::GetIdentity());
    return true;
}

} // namespace SPM
