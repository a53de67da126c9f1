#pragma once

#include "math/SPM/Mtx4.h"

namespace SPM
{

// Node of a transform hierarchy. World transforms are pulled: changes only mark the subtree dirty,
// and world = local * parent's world is formed when somebody asks for it.
// A node owns neither its parent nor its children; destroying it only unlinks it.
class TNode
{
public:
    TNode() = default;
    // A copy takes the transforms but none of the links: it starts as a root without children.
    TNode(const TNode& other);
    // Keeps this node's place in its hierarchy and takes the other's transforms.
    TNode& operator=(const TNode& other);
    ~TNode();

    const Mtx4& GetLocalMatrix() const { return local_; }
    void SetLocalMatrix(const Mtx4& m);
    const Mtx4& GetWorldMatrix();
    void UpdateWorldMatrix();

    // The parent must not be null; a node is detached through RemoveChild.
    void SetParent(TNode* parent);
    void RemoveChild(TNode* child);
    void SetIgnoreParent(bool ignore);
    void Invalidate();
    bool Reset();
    // Lets go of the children and the parent.
    void DetachAll();

    TNode* GetParent() const { return parent_; }
    TNode* GetFirstChild() const { return firstChild_; }
    TNode* GetNextSibling() const { return nextSibling_; }
    bool IsDirty() const { return dirty_; }
    bool IgnoresParent() const { return ignoreParent_; }

private:

    TNode* parent_ = nullptr;
    TNode* firstChild_ = nullptr;
    TNode* nextSibling_ = nullptr;
    Mtx4 local_ = Mtx4::GetIdentity();
    Mtx4 world_;
    bool dirty_ = true;
    bool ignoreParent_ = false;
};

} // namespace SPM
