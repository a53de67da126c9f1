/*
 * Parses option-file text into a map of sections of key-value maps and writes such a map back as
 * text. A TokenReader over the lexer lets the parser push tokens back; ReadStatements loops over
 * headers and "key = value" entries, with ReadSectionHeader and ReadValue consuming the tokens of
 * each, and ParseOptionText turns a failure into a line number. Parsing adds to the caller's map
 * without clearing it, and a repeated key keeps its last value.
 */
#include "core/SYS/OptionFormat.h"

#include "core/SYS/OptionLexer.h"

#include <algorithm>
#include <cctype>
#include <deque>

namespace SYS
{
namespace
{
// The lexer with room to look two tokens ahead.
class TokenReader
{
public:
    TokenReader(const char* begin, const char* end) : lexer_(begin, end, "=") {}

    bool Next(OptionLexer::Token& token)
    {
        if (pending_.empty())
            return lexer_.Next(token);
        token = std::move(pending_.front());
        pending_.pop_front();
        return true;
    }
    // Tokens put back come out last-in first-out, so a caller puts back the later token first.
    void PutBack(OptionLexer::Token token) { pending_.push_front(std::move(token)); }
    const char* Position() const { return lexer_.Position(); }

private:
    OptionLexer lexer_;
    std::deque<OptionLexer::Token> pending_;
};

bool EndsWithBracket(const std::string& text)
{
    return !text.empty() && text.back() == ']';
}

// Three shapes are accepted: a single "[name]" token; an opening followed by a "name]" token; or a
// name followed by one more token as its close, which fails only when tokens run out.
bool ReadSectionHeader(TokenReader& reader, const std::string& opening, std::string& name)
{
    if (opening.size() >= 2 && EndsWithBracket(opening))
    {
        name = opening.substr(1, opening.size() - 2);
        return true;
    }
    OptionLexer::Token token;
    if (!reader.Next(token))
        return false;
    if (EndsWithBracket(token.text))
    {
        name = token.text.substr(0, token.text.size() - 1);
        return true;
    }
    name = token.text;
    OptionLexer::Token closing;
    return reader.Next(closing);
}

enum class ValueResult
{
    Stored,
    Ignored,
    Failed,
};

// Joins tokens with single spaces until a section header, the next key or the end: in "a = 1 2 b =
// 3" the value of a is "1 2", because "b" followed by "=" is put back as the next key. Nothing
// before the end gives Ignored; nothing before a header or key, or a token starting with ']',
// gives Failed.
ValueResult ReadValue(TokenReader& reader, std::string& value)
{
    value.clear();
    bool any = false;
    OptionLexer::Token token;
    bool have = reader.Next(token);
    while (have)
    {
        if (!token.text.empty() && token.text[0] == '[')
        {
            reader.PutBack(std::move(token));
            break;
        }
        if (!token.text.empty() && token.text[0] == ']')
            return ValueResult::Failed;
        OptionLexer::Token next;
        have = reader.Next(next);
        if (have && next.delimiter)
        {
            // token is the next entry's key.
            reader.PutBack(std::move(next));
            reader.PutBack(std::move(token));
            if (!any)
                return ValueResult::Failed;
            break;
        }
        if (!token.text.empty())
            value += (value.empty() ? "" : " ") + token.text;
        any = true;
        token = std::move(next);
    }
    if (!any)
        return have ? ValueResult::Failed : ValueResult::Ignored;
    return ValueResult::Stored;
}

bool ReadStatements(TokenReader& reader, OptionSections& sections, std::string& lastValue)
{
    // The unnamed section is entered even when the text has no keys.
    OptionSection* section = &sections[std::string()];
    OptionLexer::Token token;
    while (reader.Next(token) && !token.text.empty())
    {
        if (token.text[0] == '[')
        {
            std::string name;
            if (!ReadSectionHeader(reader, token.text, name))
                return false;
            section = &sections[name];
            continue;
        }
        OptionLexer::Token separator;
        if (!reader.Next(separator))
            return true; // a key as the very last token
        if (separator.text.empty())
            return false;
        std::string value;
        switch (ReadValue(reader, value))
        {
        case ValueResult::Failed:
            return false;
        case ValueResult::Ignored:
            return true;
        case ValueResult::Stored:
            (*section)[token.text] = value;
            lastValue = value;
            break;
        }
    }
    return true;
}
} // namespace

bool ParseOptionText(const char* begin, const char* end, OptionSections& sections, std::string& lastValue,
                     size_t* stopLine)
{
    TokenReader reader(begin, end);
    if (ReadStatements(reader, sections, lastValue))
        return true;
    if (stopLine)
    {
        // The line of the last token read, not of the blank lines after it.
        const char* stop = reader.Position();
        while (stop > begin && std::isspace(static_cast<unsigned char>(stop[-1])))
            --stop;
        *stopLine = 1 + static_cast<size_t>(std::count(begin, stop, '\n'));
    }
    return false;
}

// Escapes '"' and '\' with a backslash and quotes the whole value when it holds a space, a control
// byte, a byte from 128 up, '=', '"' or '\': a b becomes "a b", while ab stays as it is.
std::string QuoteOptionValue(const std::string& value)
{
    if (value.empty())
        return "\"\"";
    std::string escaped;
    bool quote = false;
    for (const char c : value)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
        quote = quote || byte <= 32 || byte >= 128 || c == '=' || c == '"' || c == '\\';
    }
    return quote ? "\"" + escaped + "\"" : escaped;
}

std::string WriteOptionText(const OptionSections& sections)
{
    std::string text;
    const auto writeKeys = [&text](const OptionSection& keys)
    {
        for (const auto& [key, value] : keys)
            text += key + " = " + QuoteOptionValue(value) + "\r\n";
        // A blank line follows only a section that has keys.
        if (!keys.empty())
            text += "\r\n";
    };
    if (const auto unnamed = sections.find(std::string()); unnamed != sections.end())
        writeKeys(unnamed->second);
    for (const auto& [name, keys] : sections)
    {
        if (name.empty())
            continue;
        text += "[" + name + "]\r\n";
        writeKeys(keys);
    }
    return text;
}
} // namespace SYS
