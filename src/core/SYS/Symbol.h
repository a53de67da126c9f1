#pragma once

#include "core/SYS/Singleton.h"

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SYS
{
// The one table of interned texts. Index i names the i-th distinct text interned
// since start-up; 0 is the empty text. Texts are never removed nor moved, so
// references to them stay valid. Main thread only.
class SymbolManager : public Singleton<SymbolManager>
{
public:
    SymbolManager();

    // The index of the text, appending it when it is new (case-sensitive).
    uint32_t Intern(std::string_view text);

    const std::string& GetString(uint32_t index) const { return texts_[index]; }
    uint32_t Count() const { return static_cast<uint32_t>(texts_.size()); }

    // The manager, created on first use; only the creation takes a reference.
    static SymbolManager& Get();

private:
    // A key views a stored text and carries its hash, so that a new text is hashed once for the
    // lookup and its insertion.
    struct HashedText
    {
        std::string_view text;
        std::size_t hash;
        bool operator==(const HashedText& other) const { return hash == other.hash && text == other.text; }
    };
    struct KeepHash
    {
        std::size_t operator()(const HashedText& key) const noexcept { return key.hash; }
    };

    std::unordered_map<HashedText, uint32_t, KeepHash> indexOfText_;
    std::deque<std::string> texts_;
};

// An interned name: equal texts give equal symbols, and symbols compare and order
// by index, that is in the order their texts were first interned.
class Symbol
{
public:
    Symbol() = default;
    explicit Symbol(const char* text) : index_(SymbolManager::Get().Intern(text)) {}
    explicit Symbol(const std::string& text) : index_(SymbolManager::Get().Intern(text)) {}
    explicit Symbol(std::string_view text) : index_(SymbolManager::Get().Intern(text)) {}

    uint32_t Index() const { return index_; }
    const std::string& GetString() const { return SymbolManager::Get().GetString(index_); }

    bool operator==(Symbol other) const { return index_ == other.index_; }
    bool operator!=(Symbol other) const { return index_ != other.index_; }
    bool operator<(Symbol other) const { return index_ < other.index_; }

    // Archived as its text, so a reader interns it under its own index.
    template <class Archive> void save(Archive& archive, unsigned /*version*/) const
    {
        const std::string text = GetString();
        archive << boost::serialization::make_nvp("Symbol", text);
    }
    template <class Archive> void load(Archive& archive, unsigned /*version*/)
    {
        std::string text;
        archive >> boost::serialization::make_nvp("Symbol", text);
        index_ = SymbolManager::Get().Intern(text);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    uint32_t index_ = 0;
};

// The symbol of the text when the list holds it, else the empty symbol; the text is
// interned either way.
Symbol FindSymbol(const std::vector<Symbol>& symbols, const std::string& text);
} // namespace SYS
