#include "platform/gpu/EffectParser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace GPU
{
namespace
{
// A token holds a copy of its text and the half-open range [begin, end) of source offsets it came
// from; later passes use these offsets to cut stretches of the source or to read raw text around a
// token.
struct Token
{
    enum Kind
    {
        Identifier,
        Number,
        String,
        Punctuation,
        End,
    } kind = End;
    std::string text;
    size_t begin = 0, end = 0;
};

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Comments and preprocessor lines (the #line marks of the preprocessor) are skipped.
std::vector<Token> Tokenize(const std::string& text)
{
    // The scan works on raw characters and decides the token kind from the first character only.
    std::vector<Token> tokens;
    size_t i = 0;
    // Whitespace does not clear this flag, so an indented "#" still starts a directive; only the
    // first visible character of a line clears it.
    bool lineStart = true;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '\n')
        {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        // The directive runs up to, but not including, its newline, so the next loop turn sees
        // that newline and sets lineStart again.
        if (lineStart && c == '#')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        // From here on, a '#' on this line is an ordinary punctuation token.
        lineStart = false;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            // An unterminated block comment swallows the rest of the text.
            const size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 2;
            continue;
        }
        Token token;
        token.begin = i;
        if (IsIdentifierStart(c))
        {
            token.kind = Token::Identifier;
            while (i < text.size() && IsIdentifierChar(text[i]))
                ++i;
        }
        else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
        {
            token.kind = Token::Number;
            // Identifier characters, dots and a sign right after an e or E all belong to the
            // number, so "1.5e-3f" and "0x1F" each make one token. The sign test reads text[i - 1]
            // only after at least one character was taken, because the first character is a digit
            // or a dot and so passes one of the earlier tests.
            while (i < text.size() && (IsIdentifierChar(text[i]) || text[i] == '.' ||
                                       ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
        }
        else if (c == '"')
        {
            token.kind = Token::String;
            ++i;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string; a newline ends an unterminated string.
            while (i < text.size() && text[i] != '"' && text[i] != '\n')
                i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
            // This steps over the closing quote but never past the end of the text.
            i = std::min(text.size(), i + 1);
        }
        else
        {
            // Each punctuation token is a single character, so "<=" or "::" come out as two
            // tokens.
            token.kind = Token::Punctuation;
            ++i;
        }
        token.end = i;
        token.text = text.substr(token.begin, token.end - token.begin);
        tokens.push_back(std::move(token));
    }
    // The End token has empty text and sits at the end offset; Peek clamps to it, so every look
    // past the last real token returns it.
    Token end;
    end.begin = end.end = text.size();
    tokens.push_back(end);
    return tokens;
}

// A replacement of a stretch of the source; the newlines of the stretch are kept.
struct Edit
{
    // A half-open range [begin, end) of offsets into the source text.
    size_t begin, end;
    std::string replacement;
};

// Example: for "1.5e2f" the kept characters are "1.5e2" (the f is skipped because the second kept
// character is not an x), giving mantissa 15 and scale 10, so 1.5, and then the exponent 2 makes
// 150. For "0x10" the hex branch returns 16.
float ParseNumber(const std::string& text)
{
    // Read by hand: the text always uses '.', whatever the locale.
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' ||
            c == 'x' || c == 'X' || (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() > 1 &&
                                     (digits[1] == 'x' || digits[1] == 'X')))
            digits += c;
    // A hex number is one whose second character is x or X; strtoul with base 16 accepts the "0x"
    // prefix.
    if (digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X'))
        return float(std::strtoul(digits.c_str(), nullptr, 16));
    size_t dot = digits.find('.');
    double mantissa = 0.0, scale = 1.0;
    size_t i = 0;
    for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i)
    {
        if (digits[i] == '.')
            continue;
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            break;
        mantissa = mantissa * 10.0 + (digits[i] - '0');
        // Each digit after the dot multiplies the divisor by ten: "2.25" gives mantissa 225 and
        // scale 100.
        if (dot != std::string::npos && i > dot)
            scale *= 10.0;
    }
    double value = mantissa / scale;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E'))
    {
        const int exponent = std::atoi(digits.c_str() + i + 1);
        // At most 60 steps of ten are applied whatever the exponent's size, which bounds the loop
        // for large exponents.
        for (int e = 0; e < std::min(std::abs(exponent), 60); ++e)
            value = exponent > 0 ? value * 10.0 : value / 10.0;
    }
    return float(value);
}

// The shape of a numeric HLSL type: a scalar is 1x1, a vector has one row, and a matrix has rows
// by columns, each from 1 to 4.
struct NumericType
{
    ParameterType type = PT_FLOAT;
    uint32_t rows = 1, columns = 1;
    bool matrix = false, vector = false;
};

// float, float3, float4x3, half2, int, bool4, matrix, vector ...
bool ReadNumericTypeName(const std::string& name, NumericType& out)
{
    // The first entry whose name is a prefix of the type decides; the suffix must then be empty,
    // one size digit or "RxC", or the name is rejected without trying later entries. For example
    // "boolean" matches "bool" and is then rejected because of "ean".
    static const std::pair<const char*, ParameterType> bases[] = {
        {"float", PT_FLOAT}, {"half", PT_FLOAT}, {"double", PT_FLOAT}, {"int", PT_INT},
        {"uint", PT_INT},    {"dword", PT_INT},  {"bool", PT_BOOL},
    };
    if (name == "matrix")
    {
        out = NumericType{PT_FLOAT, 4, 4, true, false};
        return true;
    }
    if (name == "vector")
    {
        out = NumericType{PT_FLOAT, 1, 4, false, true};
        return true;
    }
    for (const auto& base : bases)
    {
        // Example: "float4x3" leaves the rest "4x3", so rows is 4, columns is 3 and the type is a
        // float matrix; "half2" is a float vector of 2.
        const size_t length = std::char_traits<char>::length(base.first);
        if (name.compare(0, length, base.first) != 0)
            continue;
        const std::string rest = name.substr(length);
        out = NumericType{base.second, 1, 1, false, false};
        if (rest.empty())
            return true;
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4')
        {
            out.columns = uint32_t(rest[0] - '0');
            out.vector = true;
            return true;
        }
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' && rest[2] <= '4')
        {
            out.rows = uint32_t(rest[0] - '0');
            out.columns = uint32_t(rest[2] - '0');
            out.matrix = true;
            return true;
        }
        return false;
    }
    return false;
}

bool IsTextureType(const std::string& name)
{
    static const char* const names[] = {"texture", "Texture", "texture1D", "texture2D", "texture3D", "textureCUBE",
                                        "Texture1D", "Texture2D", "Texture3D", "TextureCube", "TextureCUBE"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// "3D" is tested before "2D" and cube names before "2D"; "texture1D" and plain "texture" both fall
// through to PT_TEXTURE.
ParameterType TextureTypeOf(const std::string& name)
{
    if (name.find("3D") != std::string::npos)
        return PT_TEXTURE3D;
    if (name.find("CUBE") != std::string::npos || name.find("Cube") != std::string::npos)
        return PT_TEXTURECUBE;
    if (name.find("2D") != std::string::npos)
        return PT_TEXTURE2D;
    return PT_TEXTURE;
}

bool IsSamplerType(const std::string& name)
{
    return name == "sampler" || name == "sampler1D" || name == "sampler2D" || name == "sampler3D" ||
           name == "samplerCUBE" || name == "sampler_state" || name == "SamplerState";
}

// The comparison ignores case, so "VertexShader" and "vertexshader" are both shader objects.
bool IsShaderObjectType(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "vertexshader" || lower == "pixelshader";
}

// A single pass over the token list of one text. Declarations fill description_ and shaderObjects_
// while positions to cut are gathered in edits_; Run then finishes the samplers and passes and
// builds the HLSL. text_ is a reference, so the text must outlive the parser.
class Parser
{
public:
    Parser(const std::string& text, EffectDescription& description)
        : text_(text), tokens_(Tokenize(text)), description_(description)
    {
    }

    bool Run(std::string& error);

private:
    // Looking ahead past the end returns the End token instead of indexing out of range.
    const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(position_ + ahead, tokens_.size() - 1)]; }
    // Next never moves past the End token, so loops that call it at the end stop on AtEnd rather
    // than run off the vector.
    const Token& Next()
    {
        const Token& token = tokens_[position_];
        if (position_ + 1 < tokens_.size())
            ++position_;
        return token;
    }
    // The End token never matches, even against text that equals its own empty text.
    bool Is(const char* text, size_t ahead = 0) const { return Peek(ahead).kind != Token::End && Peek(ahead).text == text; }
    bool AtEnd() const { return Peek().kind == Token::End; }
    bool Fail(const std::string& message)
    {
        if (error_.empty())
        {
            const size_t at = Peek().begin;
            const long line = 1 + std::count(text_.begin(), text_.begin() + long(std::min(at, text_.size())), '\n');
            error_ = "line " + std::to_string(line) + ": " + message;
        }
        return false;
    }
    bool Expect(const char* text)
    {
        if (!Is(text))
            return Fail(std::string("'") + text + "' expected");
        Next();
        return true;
    }
    // Skips a balanced group from an opening token to its closing one.
    bool SkipGroup(char open, char close);
    // The end offset of the last consumed token, or 0 before any token is consumed.
    size_t PreviousEnd() const { return position_ ? tokens_[position_ - 1].end : 0; }
    // The edit is only recorded here; Assemble applies it.
    void Remove(size_t begin, size_t end, std::string replacement = {})
    {
        edits_.push_back(Edit{begin, end, std::move(replacement)});
    }

    bool ParseTopLevel();
    bool ParseTechnique();
    bool ParsePass(EffectPass& pass);
    bool ParseStates(std::vector<StateAssignment>& states);
    bool ParseStateValue(StateValue& value);
    bool ParseFragment();
    bool ParseDeclaration();
    bool ParseFunction(const std::string& returnType);
    bool ParseAnnotations();
    bool ParseInitialValues(std::vector<float>& values);
    bool SkipBodyRemovingAsm();
    void RetypeBareSamplers();
    void ResolveShaderObjects();
    std::string Assemble() const;

    const std::string& text_;
    std::vector<Token> tokens_;
    EffectDescription& description_;
    size_t position_ = 0;
    std::vector<Edit> edits_;
    std::string error_;
    std::map<std::string, StateValue> shaderObjects_;
    // Bare "sampler" declarations, by sampler index.
    std::vector<size_t> bareSamplers_;
};

// The current token must be the opening character, and only that kind of bracket is counted, so
// other brackets inside are ignored. Example: "< int a = 1; >" raises the depth to 1 and the '>'
// brings it back to 0, leaving the position just after the '>'.
bool Parser::SkipGroup(char open, char close)
{
    if (Peek().text.size() != 1 || Peek().text[0] != open)
        return Fail(std::string("'") + open + "' expected");
    int depth = 0;
    while (!AtEnd())
    {
        const Token& token = Next();
        if (token.kind != Token::Punctuation)
            continue;
        if (token.text[0] == open)
            ++depth;
        else if (token.text[0] == close && --depth == 0)
            return true;
    }
    return Fail(std::string("unbalanced '") + open + "'");
}

// Annotations are optional; when present, the whole "< ... >" group is consumed and cut from the
// assembled text.
bool Parser::ParseAnnotations()
{
    if (!Is("<"))
        return true;
    const size_t begin = Peek().begin;
    if (!SkipGroup('<', '>'))
        return false;
    Remove(begin, PreviousEnd());
    return true;
}

// The final steps run only after the whole text is parsed: the sampler retyping scans every token
// for lookups, shader objects may be declared after the technique that names them, and Assemble
// needs every edit. error is written only on failure.
bool Parser::Run(std::string& error)
{
    while (!AtEnd())
        if (!ParseTopLevel())
        {
            error = error_;
            return false;
        }
    RetypeBareSamplers();
    ResolveShaderObjects();
    description_.hlsl = Assemble();
    return true;
}

bool Parser::ParseTopLevel()
{
    const Token& token = Peek();
    // A lone ';' is skipped; it is what remains after a struct's closing brace, since the struct
    // branch stops at the '}'.
    if (token.text == ";")
    {
        Next();
        return true;
    }
    if (token.text == "technique" || token.text == "technique9")
        return ParseTechnique();
    if (token.text == "vertexfragment" || token.text == "pixelfragment")
        return ParseFragment();
    // Structs and buffers are only stepped over and their text stays in the HLSL untouched.
    if (token.text == "struct" || token.text == "cbuffer" || token.text == "tbuffer")
    {
        Next();
        while (!AtEnd() && !Is("{") && !Is(";"))
            Next();
        if (Is("{") && !SkipGroup('{', '}'))
            return false;
        return true;
    }
    if (token.text == "typedef")
    {
        while (!AtEnd() && !Is(";"))
            Next();
        return Expect(";");
    }
    if (token.kind != Token::Identifier)
        return Fail("unexpected '" + token.text + "'");
    return ParseDeclaration();
}

// begin is the offset of the technique keyword, so the cut covers the keyword, name, annotations
// and every pass.
bool Parser::ParseTechnique()
{
    const size_t begin = Next().begin;
    EffectTechnique technique;
    if (Peek().kind == Token::Identifier)
        technique.name = Next().text;
    // The technique name is optional and stays empty when the next token is not an identifier.
    if (!ParseAnnotations() || !Expect("{"))
        return false;
    while (!Is("}"))
    {
        if (AtEnd())
            return Fail("unterminated technique");
        if (!Is("pass"))
            return Fail("'pass' expected");
        Next();
        EffectPass pass;
        if (Peek().kind == Token::Identifier)
            pass.name = Next().text;
        if (!ParseAnnotations() || !ParsePass(pass))
            return false;
        technique.passes.push_back(std::move(pass));
    }
    // This consumes the closing brace of the technique before the cut is recorded.
    Next();
    Remove(begin, PreviousEnd());
    description_.techniques.push_back(std::move(technique));
    return true;
}

bool Parser::ParsePass(EffectPass& pass)
{
    if (!Expect("{"))
        return false;
    if (!ParseStates(pass.states))
        return false;
    return Expect("}");
}

bool Parser::ParseStates(std::vector<StateAssignment>& states)
{
    while (!Is("}"))
    {
        if (AtEnd() || Peek().kind != Token::Identifier)
            return Fail("state name expected");
        StateAssignment state;
        state.name = Next().text;
        if (Is("["))
        {
            Next();
            if (Peek().kind != Token::Number)
                return Fail("state index expected");
            // The index must be a number token and is capped at 65535; for example "Texture[1] =
            // ..." gives index 1.
            state.index = uint32_t(std::min(ParseNumber(Next().text), 65535.0f));
            if (!Expect("]"))
                return false;
        }
        if (!Expect("=") || !ParseStateValue(state.value) || !Expect(";"))
            return false;
        states.push_back(std::move(state));
    }
    return true;
}

bool Parser::ParseStateValue(StateValue& value)
{
    // Example: "compile vs_2_0 main(1, float2(1, 2))" gives profile "vs_2_0", function and text
    // "main", and the arguments "1" and "float2 ( 1 , 2 )": commas inside nested parentheses stay
    // in the argument, whose tokens are joined with single spaces.
    if (Is("compile") || Is("compile_fragment"))
    {
        Next();
        if (Peek().kind != Token::Identifier)
            return Fail("profile expected");
        value.profile = Next().text;
        if (Peek().kind != Token::Identifier)
            return Fail("function expected");
        value.function = Next().text;
        value.text = value.function;
        if (!Expect("("))
            return false;
        std::string argument;
        int depth = 0;
        while (!(depth == 0 && Is(")")))
        {
            if (AtEnd() || Is(";"))
                return Fail("unterminated argument list");
            const Token& token = Next();
            if (depth == 0 && token.text == ",")
            {
                value.arguments.push_back(argument);
                argument.clear();
                continue;
            }
            depth += token.text == "(" ? 1 : token.text == ")" ? -1 : 0;
            argument += (argument.empty() ? "" : " ") + token.text;
        }
        Next();
        if (!argument.empty())
            value.arguments.push_back(argument);
        return true;
    }
    // An assembly block is recorded only as the text "asm"; its body is skipped.
    if (Is("asm"))
    {
        Next();
        value.text = "asm";
        return SkipGroup('{', '}');
    }
    // Any other value is taken as raw source text up to the ';' at bracket depth 0; a '}' at depth
    // 0 first means the ';' is missing.
    const size_t begin = Peek().begin;
    int depth = 0;
    while (!(depth == 0 && Is(";")))
    {
        if (AtEnd() || (depth == 0 && Is("}")))
            return Fail("';' expected after state value");
        const Token& token = Next();
        depth += token.text == "(" || token.text == "{" ? 1 : token.text == ")" || token.text == "}" ? -1 : 0;
    }
    std::string text = text_.substr(begin, PreviousEnd() - begin);
    // One pair of enclosing angle brackets or parentheses is stripped and the rest trimmed, so
    // "(vsObject)" becomes "vsObject", the key that ResolveShaderObjects looks up.
    if (text.size() >= 2 && ((text.front() == '<' && text.back() == '>') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, text.size() - 2);
    const size_t first = text.find_first_not_of(" \t\r\n"), last = text.find_last_not_of(" \t\r\n");
    value.text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    return true;
}

bool Parser::ParseFragment()
{
    const size_t begin = Peek().begin;
    EffectFragment fragment;
    // The keyword decides the stage: "vertexfragment" is a vertex fragment and "pixelfragment" a
    // pixel one.
    fragment.vertex = Next().text == "vertexfragment";
    if (Peek().kind != Token::Identifier)
        return Fail("fragment name expected");
    fragment.name = Next().text;
    if (!ParseAnnotations() || !Expect("=") || !ParseStateValue(fragment.value) || !Expect(";"))
        return false;
    // A fragment must be a compile expression; the asm and raw-text forms are rejected.
    if (!fragment.value.IsCompile())
        return Fail("fragment " + fragment.name + " is not compiled");
    Remove(begin, PreviousEnd());
    description_.fragments.push_back(std::move(fragment));
    return true;
}

bool Parser::ParseInitialValues(std::vector<float>& values)
{
    // Every number of the initialiser in order: { 1, 2 }, float2(1, 2) and 0.5 alike.
    int depth = 0;
    // The ',' or ';' that ends the initialiser is left for the caller, which decides whether
    // another declarator follows.
    bool negative = false;
    while (!(depth == 0 && (Is(";") || Is(","))))
    {
        if (AtEnd())
            return Fail("';' expected after initialiser");
        const Token& token = Next();
        if (token.text == "(" || token.text == "{")
            ++depth;
        else if (token.text == ")" || token.text == "}")
            --depth;
        if (depth < 0)
            return Fail("unbalanced initialiser");
        if (token.kind == Token::Number)
            values.push_back(negative ? -ParseNumber(token.text) : ParseNumber(token.text));
        else if (token.text == "true" || token.text == "false")
            values.push_back(token.text == "true" ? 1.0f : 0.0f);
        // A '-' token negates only the number right after it, because the flag is reset on every
        // token: "{ -1, 2 }" gives -1 and 2.
        negative = token.text == "-";
    }
    return true;
}

bool Parser::ParseDeclaration()
{
    // begin includes the modifiers, so the final cut removes them together with the declaration.
    const size_t begin = Peek().begin;
    bool isStatic = false, rowMajor = false, columnMajor = false;
    static const char* const modifiers[] = {"static", "const", "uniform", "extern", "shared", "volatile",
                                            "inline", "row_major", "column_major", "precise", "groupshared"};
    while (Peek().kind == Token::Identifier &&
           std::find(std::begin(modifiers), std::end(modifiers), Peek().text) != std::end(modifiers))
    {
        const std::string& word = Next().text;
        // "const" counts as static here, so a const numeric declaration keeps its text instead of
        // becoming a parameter.
        isStatic = isStatic || word == "static" || word == "const";
        rowMajor = rowMajor || word == "row_major";
        columnMajor = columnMajor || word == "column_major";
    }
    if (Peek().kind != Token::Identifier)
        return Fail("type expected");
    // The function return type is taken from here, so it leaves out the modifiers.
    const size_t typeTokenBegin = Peek().begin;
    std::string typeName = Next().text;
    NumericType numeric;
    // "matrix" and "vector" are numeric here already, with 4x4 and 4 as their sizes; the template
    // form below only changes them.
    bool isNumeric = ReadNumericTypeName(typeName, numeric);
    if ((typeName == "matrix" || typeName == "vector") && Is("<"))
    {
        // matrix<float, 4, 3> and vector<float, 3>.
        Next();
        std::vector<std::string> parts;
        while (!Is(">"))
        {
            if (AtEnd())
                return Fail("'>' expected");
            const Token& token = Next();
            if (token.text != ",")
                parts.push_back(token.text);
        }
        Next();
        NumericType base;
        // The first template argument must be a scalar type name; "matrix<float4, 2, 2>" fails.
        if (parts.empty() || !ReadNumericTypeName(parts[0], base) || base.vector || base.matrix)
            return Fail("bad template type");
        numeric.type = base.type;
        if (typeName == "matrix" && parts.size() == 3)
        {
            // Sizes are clamped to 1 to 4; with the wrong count of arguments the defaults from
            // "matrix" or "vector" stay.
            numeric.rows = uint32_t(std::clamp(ParseNumber(parts[1]), 1.0f, 4.0f));
            numeric.columns = uint32_t(std::clamp(ParseNumber(parts[2]), 1.0f, 4.0f));
        }
        else if (typeName == "vector" && parts.size() == 2)
            numeric.columns = uint32_t(std::clamp(ParseNumber(parts[1]), 1.0f, 4.0f));
    }
    const size_t typeEnd = PreviousEnd();
    if (Is("("))
        return Fail("declaration name expected");
    if (Peek().kind != Token::Identifier)
        return Fail("name expected after " + typeName);
    // A name followed by "(" makes this a function, whatever the type.
    if (Is("(", 1))
        return ParseFunction(text_.substr(typeTokenBegin, typeEnd - typeTokenBegin));

    const bool isTexture = IsTextureType(typeName), isSampler = IsSamplerType(typeName);
    const bool isShader = IsShaderObjectType(typeName), isString = typeName == "string";
    // The type text with its modifiers is shared by every declarator of the statement, and
    // newlines are flattened because the declarations are later written on a single line.
    std::string typeText = text_.substr(begin, typeEnd - begin);
    std::replace(typeText.begin(), typeText.end(), '\n', ' ');
    std::string inPlace;
    while (true)
    {
        if (Peek().kind != Token::Identifier)
            return Fail("name expected");
        const std::string name = Next().text;
        // elements stays 0 when there are no brackets or when the size is not a number token, as
        // in "[COUNT]".
        uint32_t elements = 0;
        std::string arrayText;
        if (Is("["))
        {
            const size_t arrayBegin = Peek().begin;
            Next();
            if (Peek().kind == Token::Number)
                elements = uint32_t(std::clamp(ParseNumber(Peek().text), 0.0f, 65536.0f));
            while (!Is("]"))
            {
                if (AtEnd())
                    return Fail("']' expected");
                Next();
            }
            Next();
            // On one line: declarations move to the globals' line or stand in for their statement.
            arrayText = text_.substr(arrayBegin, PreviousEnd() - arrayBegin);
            std::replace(arrayText.begin(), arrayText.end(), '\n', ' ');
        }
        std::string semantic;
        int32_t explicitRegister = -1;
        // Several ":" parts may follow a name, as in ": POSITION : register(c4)"; each is either a
        // register or a semantic.
        while (Is(":"))
        {
            Next();
            if (Is("register"))
            {
                Next();
                if (!Expect("("))
                    return false;
                while (!Is(")"))
                {
                    if (AtEnd())
                        return Fail("')' expected");
                    const std::string& word = Next().text;
                    // A register word is one of the letters c, b, i or s in either case followed
                    // only by digits, so "c4" gives 4 and "s0" gives 0; the number is capped at
                    // 65535.
                    if (word.size() > 1 && std::string("cbisCBIS").find(word[0]) != std::string::npos &&
                        std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                        explicitRegister = std::min(std::atoi(word.c_str() + 1), 65535);
                }
                Next();
            }
            else if (Peek().kind == Token::Identifier)
                semantic = Next().text;
            else
                return Fail("semantic expected");
        }
        if (!ParseAnnotations())
            return false;
        std::vector<float> initial;
        std::vector<StateAssignment> samplerStates;
        StateValue shaderValue;
        if (Is("="))
        {
            Next();
            // Only a sampler can take a sampler_state block, whose state list is parsed the way a
            // pass's is.
            if (isSampler && Is("sampler_state"))
            {
                Next();
                if (!Expect("{") || !ParseStates(samplerStates) || !Expect("}"))
                    return false;
            }
            else if (isShader)
            {
                if (!ParseStateValue(shaderValue))
                    return false;
            }
            else if (!ParseInitialValues(initial))
                return false;
        }
        // A shader object is only recorded for ResolveShaderObjects; its declaration is still cut,
        // and a second object of the same name replaces the first.
        if (isShader)
            shaderObjects_[name] = shaderValue;
        else if (isTexture)
        {
            EffectParameter parameter;
            parameter.name = name;
            parameter.semantic = semantic;
            parameter.kind = PC_OBJECT;
            parameter.type = TextureTypeOf(typeName);
            parameter.elements = elements;
            description_.parameters.push_back(parameter);
        }
        else if (isSampler)
        {
            EffectSampler sampler;
            sampler.name = name;
            sampler.explicitRegister = explicitRegister;
            sampler.states = std::move(samplerStates);
            // sampler1D and bare sampler types start as 2D samplers; RetypeBareSamplers may change
            // the bare ones.
            sampler.type = typeName == "samplerCUBE" ? PT_SAMPLERCUBE
                           : typeName == "sampler3D" ? PT_SAMPLER3D
                                                     : PT_SAMPLER2D;
            if (typeName == "sampler" || typeName == "sampler_state" || typeName == "SamplerState")
            {
                // The type is known once every lookup has been seen: a mark holds its place.
                bareSamplers_.push_back(description_.samplers.size());
                // The first character is a placeholder that RetypeBareSamplers replaces with the
                // sampler keyword once the lookups are known.
                sampler.declaration = "\x01" + name + arrayText + ";";
            }
            else
                sampler.declaration = typeName + " " + name + arrayText + ";";
            description_.samplers.push_back(std::move(sampler));
        }
        else if (isNumeric && !isStatic)
        {
            EffectParameter parameter;
            parameter.name = name;
            parameter.semantic = semantic;
            parameter.type = numeric.type;
            parameter.rows = numeric.rows;
            parameter.columns = numeric.columns;
            // A matrix is column-major unless row_major is given without column_major; for example
            // "row_major float4x3 m" is PC_MATRIX_ROWS.
            parameter.kind = !numeric.matrix ? (numeric.vector ? PC_VECTOR : PC_SCALAR)
                             : rowMajor && !columnMajor ? PC_MATRIX_ROWS
                                                        : PC_MATRIX_COLUMNS;
            parameter.rowMajor = parameter.kind == PC_MATRIX_ROWS;
            parameter.elements = elements;
            parameter.explicitRegister = explicitRegister;
            parameter.initial = std::move(initial);
            // Direct3D 9 keeps bools and ints in registers of their own: a block apiece keeps
            // them out of the float array.
            if (numeric.type == PT_FLOAT)
                parameter.declaration = typeText + " " + name + arrayText + ";";
            else
                parameter.declaration = "cbuffer " + std::string(numeric.type == PT_BOOL ? "zb_" : "zi_") + name +
                                        " { " + typeText + " " + name + arrayText + "; }";
            // An array sized by a name of the text stays where that name is known.
            if (!arrayText.empty() && elements == 0)
            {
                // The declaration becomes the replacement text of this statement's cut, and it is
                // cleared so that Source does not write it a second time among the globals.
                inPlace += parameter.declaration;
                parameter.declaration.clear();
            }
            description_.parameters.push_back(parameter);
        }
        else if (!isString)
        {
            // Statics and constants keep their text; glslang reads them.
            while (!Is(";"))
            {
                // The branch depends only on the type, so it is taken at the first declarator and
                // the whole statement, initialisers included, stays in the text without a cut.
                if (AtEnd())
                    return Fail("';' expected");
                Next();
            }
            Next();
            return true;
        }
        // A string declaration reaches this point without being recorded, so it is only cut from
        // the text.
        if (Is(","))
        {
            Next();
            continue;
        }
        if (!Expect(";"))
            return false;
        break;
    }
    // The cut runs from the first modifier to the ';', and inPlace is usually empty.
    Remove(begin, PreviousEnd(), inPlace);
    return true;
}

bool Parser::ParseFunction(const std::string& returnType)
{
    EffectFunction function;
    function.returnType = returnType;
    // The name token was only peeked by ParseDeclaration, so it is consumed here.
    function.name = Next().text;
    if (!Expect("("))
        return false;
    while (!Is(")"))
    {
        if (AtEnd())
            return Fail("')' expected");
        FunctionParameter parameter;
        const size_t begin = Peek().begin;
        std::vector<std::string> words;
        int depth = 0;
        while (!(depth == 0 && (Is(",") || Is(")"))))
        {
            if (AtEnd())
                return Fail("')' expected");
            const Token& token = Next();
            depth += token.text == "(" ? 1 : token.text == ")" ? -1 : 0;
            // The ':' is consumed, but the semantic token is only peeked; because semantic is now
            // set, it and the words after it are left out of the type and name.
            if (token.text == ":" && depth == 0)
            {
                if (Peek().kind == Token::Identifier)
                    parameter.semantic = Peek().text;
                continue;
            }
            if (token.kind == Token::Identifier && parameter.semantic.empty())
                words.push_back(token.text);
        }
        // The raw declaration includes qualifiers, semantic and any default value.
        parameter.declaration = text_.substr(begin, PreviousEnd() - begin);
        for (const std::string& word : words)
        {
            parameter.isUniform = parameter.isUniform || word == "uniform";
            parameter.isOut = parameter.isOut || word == "out" || word == "inout";
        }
        static const char* const qualifiers[] = {"uniform", "in", "out", "inout", "const", "row_major", "column_major"};
        std::vector<std::string> plain;
        for (const std::string& word : words)
            if (std::find(std::begin(qualifiers), std::end(qualifiers), word) == std::end(qualifiers))
                plain.push_back(word);
        // The last two plain words are the type and the name: "in float4 pos : POSITION" gives
        // type "float4" and name "pos". With fewer than two words, both stay empty.
        if (plain.size() >= 2)
        {
            parameter.type = plain[plain.size() - 2];
            parameter.name = plain.back();
        }
        function.parameters.push_back(std::move(parameter));
        if (Is(","))
            Next();
    }
    Next();
    if (Is(":"))
    {
        Next();
        if (Peek().kind == Token::Identifier)
            function.semantic = Next().text;
    }
    // A prototype ending in ';' is consumed but not recorded; only functions with a body are
    // listed.
    if (Is(";"))
    {
        Next();
        return true;
    }
    if (!SkipBodyRemovingAsm())
        return false;
    description_.functions.push_back(std::move(function));
    return true;
}

bool Parser::SkipBodyRemovingAsm()
{
    if (!Is("{"))
        return Fail("function body expected");
    int depth = 0;
    while (!AtEnd())
    {
        // An asm block is cut here, and its braces are skipped by SkipGroup, so they do not count
        // towards the body's depth.
        if (Is("asm") && Is("{", 1))
        {
            const size_t begin = Next().begin;
            if (!SkipGroup('{', '}'))
                return false;
            Remove(begin, PreviousEnd());
            continue;
        }
        const Token& token = Next();
        if (token.text == "{")
            ++depth;
        else if (token.text == "}" && --depth == 0)
            return true;
    }
    return Fail("unterminated function body");
}

// A bare sampler takes the type of its lookups: texCUBE makes it a cube sampler.
void Parser::RetypeBareSamplers()
{
    for (size_t bare : bareSamplers_)
    {
        EffectSampler& sampler = description_.samplers[bare];
        // The first lookup that names the sampler decides: any identifier starting with "tex",
        // then '(' and the sampler's name as a whole word, so "envSampler2" does not match
        // "envSampler". Example: "texCUBE( env, dir )" makes env a cube sampler; "tex2Dlod(env,
        // uv)" leaves it 2D.
        for (const Token& token : tokens_)
        {
            if (token.kind != Token::Identifier || token.text.compare(0, 3, "tex") != 0)
                continue;
            const size_t open = text_.find_first_not_of(" \t\r\n", token.end);
            if (open == std::string::npos || text_[open] != '(')
                continue;
            const size_t name = text_.find_first_not_of(" \t\r\n", open + 1);
            if (name == std::string::npos || text_.compare(name, sampler.name.size(), sampler.name) != 0 ||
                (name + sampler.name.size() < text_.size() && IsIdentifierChar(text_[name + sampler.name.size()])))
                continue;
            if (token.text.compare(0, 7, "texCUBE") == 0)
                sampler.type = PT_SAMPLERCUBE;
            else if (token.text.compare(0, 5, "tex3D") == 0)
                sampler.type = PT_SAMPLER3D;
            break;
        }
    }
    for (size_t bare : bareSamplers_)
    {
        EffectSampler& sampler = description_.samplers[bare];
        const ParameterType type = sampler.type;
        // The one-character placeholder becomes the keyword and a space, for example "samplerCUBE
        // env;".
        sampler.declaration.replace(0, 1, type == PT_SAMPLERCUBE ? "samplerCUBE "
                                          : type == PT_SAMPLER3D ? "sampler3D "
                                                                 : "sampler2D ");
    }
}

// "VertexShader = (vsObject);" takes the compilation the object was made with.
void Parser::ResolveShaderObjects()
{
    // A value that names no shader object, or a value that is already a compile, stays as it is;
    // an object declared without an initialiser gives an empty value.
    for (EffectTechnique& technique : description_.techniques)
        for (EffectPass& pass : technique.passes)
            for (StateAssignment& state : pass.states)
            {
                if (state.value.IsCompile())
                    continue;
                const auto found = shaderObjects_.find(state.value.text);
                if (found != shaderObjects_.end())
                    state.value = found->second;
            }
}

std::string Parser::Assemble() const
{
    std::vector<Edit> edits = edits_;
    // Edits are applied in the order of their start offsets.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    size_t at = 0;
    for (const Edit& edit : edits)
    {
        // An edit starting inside an earlier cut is skipped; an annotation cut inside a technique
        // falls within the technique's cut.
        if (edit.begin < at)
            continue;
        out.append(text_, at, edit.begin - at);
        out += edit.replacement;
        // The removed stretch is replaced by its text and then one newline for each newline it
        // held, so every later line keeps its line number.
        out.append(size_t(std::count(text_.begin() + long(edit.begin), text_.begin() + long(edit.end), '\n')), '\n');
        at = edit.end;
    }
    out.append(text_, at, std::string::npos);
    return out;
}
} // namespace

std::vector<float> EffectParameter::InitialRegisters() const
{
    // Each register holds four floats, and every value not given stays 0.
    std::vector<float> registers(size_t(RegisterCount()) * 4, 0.0f);
    const size_t perElement = size_t(rows) * columns;
    for (size_t i = 0; i < initial.size(); ++i)
    {
        // The values run row by row through each element. Example for a column-major float4x3 (4
        // rows, 3 columns): value 5 is row 1, column 2, so it goes to register 2, component 1, at
        // index 9; for a row-major matrix it goes to register 1, component 2, at index 6. A vector
        // or scalar uses the row as its register and the column as its component.
        const size_t element = i / perElement, within = i % perElement;
        const size_t row = within / columns, column = within % columns;
        const size_t reg = element * RegistersPerElement() + (kind == PC_MATRIX_COLUMNS ? column : row);
        const size_t component = kind == PC_MATRIX_COLUMNS ? row : column;
        // Values beyond the registers are dropped rather than written out of range.
        if (reg * 4 + component < registers.size())
            registers[reg * 4 + component] = initial[i];
    }
    return registers;
}

std::string EffectDescription::Source() const
{
    // The globals first, on one line, so that the text keeps its line numbers.
    std::string source;
    for (const EffectParameter& parameter : parameters)
        source += parameter.declaration;
    for (const EffectSampler& sampler : samplers)
        source += sampler.declaration;
    return source + "\n#line 1\n" + hlsl;
}

EffectDescription EffectDescription::Merge(const std::vector<const EffectDescription*>& parts)
{
    EffectDescription merged;
    std::vector<const EffectDescription*> seen;
    for (const EffectDescription* part : parts)
    {
        // A description passed twice is merged once.
        if (std::find(seen.begin(), seen.end(), part) != seen.end())
            continue;
        seen.push_back(part);
        // The first parameter or sampler of a given name wins, while every function is appended,
        // duplicates included. Only parameters, samplers, functions and the text are gathered.
        for (const EffectParameter& parameter : part->parameters)
            if (!merged.FindParameter(parameter.name))
                merged.parameters.push_back(parameter);
        for (const EffectSampler& sampler : part->samplers)
            if (std::none_of(merged.samplers.begin(), merged.samplers.end(),
                             [&](const EffectSampler& s) { return s.name == sampler.name; }))
                merged.samplers.push_back(sampler);
        merged.functions.insert(merged.functions.end(), part->functions.begin(), part->functions.end());
        merged.hlsl += "#line 1\n" + part->hlsl + "\n";
    }
    return merged;
}

// A linear search by name; the first match is returned, or null when there is none.
const EffectFunction* EffectDescription::FindFunction(const std::string& name) const
{
    for (const EffectFunction& function : functions)
        if (function.name == name)
            return &function;
    return nullptr;
}

const EffectParameter* EffectDescription::FindParameter(const std::string& name) const
{
    for (const EffectParameter& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

bool ParseEffect(const std::string& text, EffectDescription& description, std::string& error)
{
    // The description is reset first; after a failure it keeps whatever was parsed before the
    // error.
    description = EffectDescription();
    Parser parser(text, description);
    return parser.Run(error);
}

bool IsShaderProfile(const std::string& profile)
{
    // Exactly six characters of the form "vs_N_?" or "ps_N_?": "vs_2_0" and "ps_3_0" pass, the
    // last character is not checked, so "ps_2_b" passes too, and "vs_4_0_level" fails on its
    // length.
    return profile.size() == 6 && (profile[0] == 'v' || profile[0] == 'p') && profile[1] == 's' && profile[2] == '_' &&
           std::isdigit(static_cast<unsigned char>(profile[3])) && profile[4] == '_';
}

bool IsVertexProfile(const std::string& profile) { return IsShaderProfile(profile) && profile[0] == 'v'; }
} // namespace GPU
