#pragma once

#include <string>

namespace LSD
{
template <class Traits> class AbstractModel;

// How elements of a kind look: each element asks its definition's model definition for a model
// of its own. Definitions live as long as the process.
template <class Traits> class AbstractModelDef
{
public:
    virtual ~AbstractModelDef() = default;
    // A new model owned by the caller, or null when none can be made.
    virtual AbstractModel<Traits>* CreateModel() = 0;
    virtual const std::string& GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
};
} // namespace LSD
