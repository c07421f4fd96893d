/*
 * Keeps the links of an ownership tree consistent from both ends: construction enters a component
 * in its owner's list, and destruction deletes what it owns, then leaves that list.
 */
#include "Component.h"

#include "Exceptions.h"

#include <algorithm>

TComponent::TComponent(TComponent* Owner) : FOwner(Owner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    // The newest component goes first, so later components may still rely on earlier ones.
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        // With no owner set, Last's destructor skips RemoveComponent; it has already left the
        // list.
        Last->FOwner = nullptr;
        delete Last;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FComponents[static_cast<size_t>(Index)];
}

void TComponent::RemoveComponent(TComponent* Component)
{
    auto It = std::find(FComponents.begin(), FComponents.end(), Component);
    if (It != FComponents.end())
        FComponents.erase(It);
}
