/*
 * Declares the fixed names that modules compare against, built once as one shared object. A single
 * X-macro list of attribute names is expanded twice. Here it declares one const Symbol member per
 * name. In the constructor it initialises each member from the text of its own name. Because
 * members are constructed in declaration order, the list order and the positions of Building,
 * Root, Default and Stand fix the order in which the symbols are made.
 */
#pragma once

#include "core/SYS/Symbol.h"

#include <string>

// The element attribute names, in the order in which they are interned.
#define ZEPH_ELEMENT_ATTRIBUTE_NAMES(X)                                                                                \
    X(CanWalk)                                                                                                         \
    X(CanBeWalkedTo)                                                                                                   \
    X(CanBeWalkedToDirectly)                                                                                           \
    X(CanBePointed)                                                                                                    \
    X(NoPicking)                                                                                                       \
    X(AnimCounterDone)                                                                                                 \
    X(IsStatic)                                                                                                        \
    X(IsWalking)                                                                                                       \
    X(IsWalkingForward)                                                                                                \
    X(IsWalkingBackward)                                                                                               \
    X(IsRotatingRight)                                                                                                 \
    X(IsRotatingLeft)                                                                                                  \
    X(CurrentSpeed)                                                                                                    \
    X(WalkSpeed)                                                                                                       \
    X(RunSpeed)                                                                                                        \
    X(RotationSpeed)                                                                                                   \
    X(StartAutomoveCamera)                                                                                             \
    X(OccupationRadius)                                                                                                \
    X(CanPassThrough)                                                                                                  \
    X(IsClicked)                                                                                                       \
    X(NbrUser)                                                                                                         \
    X(NbrMaxUser)                                                                                                      \
    X(NbrUserMovingTo)                                                                                                 \
    X(IsHuman)                                                                                                         \
    X(IsWomen)                                                                                                         \
    X(IsMen)                                                                                                           \
    X(MustBeDeleted)                                                                                                   \
    X(CanHaveAI)                                                                                                       \
    X(IsExcludedForAI)                                                                                                 \
    X(IsPlayer)                                                                                                        \
    X(IsBuilding)                                                                                                      \
    X(IsFloor)                                                                                                         \
    X(IsOccupied)                                                                                                      \
    X(IsClassRoom)                                                                                                     \
    X(IsFallen)                                                                                                        \
    X(IsFalling)                                                                                                       \
    X(IsHighlighted)                                                                                                   \
    X(IsWall)                                                                                                          \
    X(CanSeeThrough)                                                                                                   \
    X(IsInvisible)                                                                                                     \
    X(IsTransparent)                                                                                                   \
    X(ClearContactsOnCollision)                                                                                        \
    X(UseOutline)                                                                                                      \
    X(CastNoShadow)                                                                                                    \
    X(ReceiveNoShadow)                                                                                                 \
    X(CanHaveLOD)                                                                                                      \
    X(CurrentLOD)                                                                                                      \
    X(CurrentLODR32)                                                                                                   \
    X(ActionToleranceRadius)                                                                                           \
    X(CancelTasksOnNewOne)                                                                                             \
    X(ClearOnReload)                                                                                                   \
    X(DoNotAutoCenterTaskMenu)                                                                                         \
    X(StickToGround)                                                                                                   \
    X(IsTarget)                                                                                                        \
    X(UpdateModelFromLUA)                                                                                              \
    X(ModelBlendingFactor)                                                                                             \
    X(AnimSpeed)                                                                                                       \
    X(IsLand)                                                                                                          \
    X(IsVirtual)

namespace SYS
{
// Names that modules compare against while the game runs, made once before
// anything else interns a text, so that the symbols have the same small indices in
// every run and order before every later name. Members are made in declaration
// order, which is the interning order.
struct LoadNames
{
    // ZEPH_MAKE_NAME turns CanWalk into CanWalk("CanWalk"), so every attribute symbol's text
    // equals its member name, including its case. The members outside the list are given explicit
    // texts, such as "ROOT" for Root and "default" for Default. The initialiser list is written in
    // declaration order, which is the order the members are constructed in anyway.
    LoadNames();

    // Prefix of the object definitions that are buildings.
    const Symbol Building;
// For example, CanWalk expands to "const Symbol CanWalk;". The const members cannot change after
// construction, which also makes the struct non-assignable.
#define ZEPH_DECLARE_NAME(name) const Symbol name;
    // Inserts every attribute member between Building and Root. A name added anywhere in the list
    // moves every symbol made after it, including Root, Default and Stand. The macro is undefined
    // right after, so the constructor can define its own expansion under the same list.
    ZEPH_ELEMENT_ATTRIBUTE_NAMES(ZEPH_DECLARE_NAME)
#undef ZEPH_DECLARE_NAME
    // A model's own root node.
    const Symbol Root;
    // Tags of the model index file.
    const std::string Assets;
    // Entry and the other tags are plain strings, not Symbols, so their place among the members
    // does not change the order in which symbols are made.
    const std::string Entry;
    const std::string Key;
    const std::string Archive;
    // Defaults of a model definition: its geometry and its clip.
    const Symbol Default;
    // Unlike Default, whose text is lowercase, Stand's text is its own name, "Stand".
    const Symbol Stand;
};

// Makes the names; called once, at the start of main, before anything interns.
void MakeLoadNames();
// The names; MakeLoadNames must have run.
const LoadNames& Names();
} // namespace SYS
