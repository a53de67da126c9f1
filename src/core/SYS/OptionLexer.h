#pragma once

#include <cstddef>
#include <string>

namespace SYS
{
// Splits option text into tokens: white space separates, "//" and "/* */" are
// comments, each delimiter character is a token of its own, double quotes make a
// quoted token with "\"" and "\\" escapes. Tokens hold at most kMaxToken characters;
// a longer run goes on as new tokens. The text ends at its first zero byte.
class OptionLexer
{
public:
    static constexpr size_t kMaxToken = 511;

    struct Token
    {
        std::string text;
        bool delimiter = false;
    };

    OptionLexer(const char* begin, const char* end, const char* delimiters);

    // False when nothing is left. White space or a comment at the very end yields
    // one final empty token first.
    bool Next(Token& token);
    // Where the next token would start.
    const char* Position() const { return current_; }

private:
    bool AtEnd() const { return current_ == end_; }
    bool IsDelimiter(char c) const;
    bool AtLineComment() const { return end_ - current_ >= 2 && current_[0] == '/' && current_[1] == '/'; }
    // Skips white space and comments; true when any was skipped.
    bool SkipSeparators();
    // Skips a block comment at the position, if there is one.
    bool SkipBlockComment();
    void ReadQuoted(Token& token);
    void ReadRun(Token& token);

    const char* current_;
    const char* end_;
    const char* delimiters_;
};
} // namespace SYS
