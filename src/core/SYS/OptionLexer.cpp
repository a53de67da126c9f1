/*
 * Walks a byte range one token at a time, looking no further ahead than the current position. The
 * constructor fixes the end at the first zero byte. Next first skips white space and both comment
 * forms, then reads one delimiter character, a quoted token or an unquoted run. Each of these
 * leaves current_ just past what it consumed.
 */
#include "core/SYS/OptionLexer.h"

#include <cstring>

namespace SYS
{
namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

OptionLexer::OptionLexer(const char* begin, const char* end, const char* delimiters)
    : current_(begin), end_(static_cast<const char*>(std::memchr(begin, 0, end - begin))), delimiters_(delimiters)
{
    if (!end_)
        end_ = end;
}

bool OptionLexer::IsDelimiter(char c) const
{
    // The zero check matters because strchr also finds the delimiter string's own terminator.
    return c != 0 && std::strchr(delimiters_, c) != nullptr;
}

bool OptionLexer::SkipBlockComment()
{
    if (end_ - current_ < 2 || current_[0] != '/' || current_[1] != '*')
        return false;
    const char* close = current_ + 2;
    while (close < end_ && !(close[0] == '*' && close + 1 < end_ && close[1] == '/'))
        ++close;
    current_ = close < end_ ? close + 2 : end_;
    return true;
}

bool OptionLexer::SkipSeparators()
{
    const char* start = current_;
    // Loops because comments and white space can alternate, as in a line comment followed by a
    // block comment.
    while (!AtEnd())
    {
        if (IsSpace(*current_))
            ++current_;
        else if (AtLineComment())
        {
            while (!AtEnd() && *current_ != '\r' && *current_ != '\n')
                ++current_;
        }
        else if (!SkipBlockComment())
            break;
    }
    return current_ != start;
}

bool OptionLexer::Next(Token& token)
{
    token = Token();
    if (AtEnd())
        return false;
    // Separators that run up to the end yield the empty final token, and the next call then
    // returns false.
    if (SkipSeparators() && AtEnd())
        return true;
    if (IsDelimiter(*current_))
    {
        token.text.assign(1, *current_++);
        token.delimiter = true;
    }
    else if (*current_ == '"')
        ReadQuoted(token);
    else
        ReadRun(token);
    return true;
}

void OptionLexer::ReadQuoted(Token& token)
{
    ++current_;
    while (!AtEnd() && *current_ != '"')
    {
        // At the limit the quoted token stops. The remaining characters are lexed by later calls,
        // no longer inside the quotes.
        if (token.text.size() == kMaxToken)
            return;
        // An escaped quote or backslash stands for itself; before anything else the
        // backslash is dropped.
        if (*current_ == '\\' && end_ - current_ >= 2)
            ++current_;
        token.text += *current_++;
    }
    // An unterminated quote runs to the end of the text.
    if (!AtEnd())
        ++current_;
}

void OptionLexer::ReadRun(Token& token)
{
    while (!AtEnd())
    {
        const char c = *current_;
        // A line comment ends the run at once, with no space needed before it: "ab//c" gives "ab".
        if (IsSpace(c) || IsDelimiter(c) || c == '"' || AtLineComment())
            return;
        // A block comment inside a run joins its two halves.
        if (SkipBlockComment())
            continue;
        if (token.text.size() == kMaxToken)
            return;
        token.text += c;
        ++current_;
    }
}
} // namespace SYS
